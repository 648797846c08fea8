/*
 * Lets the user assign a macro or one of the numbered shortcut functions to one key of a profile.
 * RunCustomKeyDialog constructs the dialog with a key code, profile and mode, shows it modally and
 * destroys it, returning true only for IDOK. InitUI builds and places every control from
 * kDialogRows, titles the dialog by mode, shows the key's label and fills the value list. Apply
 * reads the selected value, refuses macros that IsMacroAssignable rejects, writes the row through
 * AssignKey and closes with IDOK; Close and Escape cancel.
 */
#include "app/ui/dialogs/CustomKeyDlg.h"

#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/base/UITextIds.h"
#include "app/keys/KeyAssignments.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/dialogs/DefaultNames.h"
#include "app/ui/layout/MainLayout.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MText.h"
#include "toolkit/platform/Messages.h"

#include <memory>

namespace Quillon {

using namespace VellumUI;

namespace {

// The dialog's blue, 0x00BBGGRR: red 12, green 80, blue 120.
constexpr std::uint32_t kDialogColour = 0x78500C;
// These transparencies apply to the full-size background area and to the key band; they are passed
// through the last field of each row.
constexpr std::uint8_t kBackTransparency = 50;
constexpr std::uint8_t kBandTransparency = 30;
constexpr int kTitleFont = 20;
constexpr int kKeyLabelFont = 18;

// Short aliases for the two roles, so each row in kDialogRows stays compact.
constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;

// clang-format off
constexpr ControlSpec kDialogRows[] = {
    // id, class, role, parent, skin, frames, text, tip, literal, colour, group, place, visible, centred, transparency
    {CustomKeyDlg::kBackId, L"CArea", P, 0, nullptr, 0, 0, 0, nullptr, kDialogColour, nullptr,
     At(Near(0), Near(0), Far(0), Far(0)), true, false, kBackTransparency},
    {CustomKeyDlg::kTitleId, L"MText", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(60), Near(10), Far(-60), Near(50)), true, true},
    {CustomKeyDlg::kCloseId, L"CImageButton", I, 0, L"main_sysbtn_close.png", 4, 0, kTextCloseTip,
     nullptr, kNoColour, nullptr, Box(Far(-45), Near(15), 30, 30)},
    {CustomKeyDlg::kKeyBandId, L"CArea", P, 0, nullptr, 0, 0, 0, nullptr, kDialogColour, nullptr,
     At(Near(30), Near(65), Far(-30), Near(125)), true, false, kBandTransparency},
    {CustomKeyDlg::kKeyLabelId, L"MText", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(30), Near(65), Far(-30), Near(125)), true, true},
    {CustomKeyDlg::kKindLabelId, L"MText", P, 0, nullptr, 0, kTextFunctionType, 0, nullptr,
     kNoColour, nullptr, At(Near(60), Near(150), Near(220), Near(185))},
    {CustomKeyDlg::kKindId, L"MComboBox", I, 0, L"img_combobox.png", 4, 0, 0, nullptr, kNoColour,
     nullptr, At(Near(230), Near(150), Near(460), Near(185))},
    {CustomKeyDlg::kValueId, L"MComboBox", I, 0, L"img_combobox.png", 4, 0, 0, nullptr, kNoColour,
     nullptr, At(Near(230), Near(200), Far(-60), Near(235))},
    // The text, modifier and browse controls serve kinds this dialog does
    // not edit; they exist hidden.
    {CustomKeyDlg::kTextEditId, L"MEdit", I, 0, L"img_edit.png", 4, 0, 0, nullptr, kNoColour,
     nullptr, At(Near(230), Near(200), Far(-100), Near(235)), false},
    {CustomKeyDlg::kShiftId, L"CCheckButton", I, 0, L"btn_checkbox.png", 8, 0, 0, L"Shift",
     kNoColour, nullptr, At(Near(230), Near(250), Near(310), Near(280)), false},
    {CustomKeyDlg::kCtrlId, L"CCheckButton", I, 0, L"btn_checkbox.png", 8, 0, 0, L"Ctrl",
     kNoColour, nullptr, At(Near(320), Near(250), Near(400), Near(280)), false},
    {CustomKeyDlg::kWinId, L"CCheckButton", I, 0, L"btn_checkbox.png", 8, 0, 0, L"Win",
     kNoColour, nullptr, At(Near(410), Near(250), Near(490), Near(280)), false},
    {CustomKeyDlg::kAltId, L"CCheckButton", I, 0, L"btn_checkbox.png", 8, 0, 0, L"Alt",
     kNoColour, nullptr, At(Near(500), Near(250), Near(580), Near(280)), false},
    {CustomKeyDlg::kBrowseId, L"CImageButton", I, 0, L"btn_openfile.png", 4, 0, kTextBrowse,
     nullptr, kNoColour, nullptr, Box(Far(-90), Near(203), 30, 30), false},
    {CustomKeyDlg::kApplyId, L"MButton", I, 0, L"btn_apply.png", 4, kTextApply, 0, nullptr,
     kNoColour, nullptr, At(Far(-170), Far(-60), Far(-60), Far(-25))},
};
// clang-format on

template <typename T> T* As(const MDialog& dialog, unsigned id) {
    // dynamic_cast gives null when the control is not a T, so every caller checks the pointer
    // before using it.
    return dynamic_cast<T*>(dialog.GetControl(id));
}

} // namespace

// Key, profile and mode stay fixed for the dialog's life; m_mode picks macro or shortcut behaviour
// in each later step.
CustomKeyDlg::CustomKeyDlg(int keyCode, int profile, int mode)
    : m_keyCode(keyCode), m_profile(profile), m_mode(mode) {}

// Resolves a row's placement against the fixed kWidth by kHeight rather than the live client size.
// An id not found in the table gives a default Rect.
Rect CustomKeyDlg::GetControlRect(unsigned id) {
    for (const ControlSpec& row : kDialogRows) {
        if (row.id == id) {
            return row.place.Resolve(kWidth, kHeight);
        }
    }
    return {};
}

unsigned CustomKeyDlg::ShowCustomKeyDialog(HWND parent) {
    if (Create(parent, kTitle, kStyle, 0, {0, 0, kWidth, kHeight}) == kNoWindow) {
        // A creation failure answers IDCANCEL, so RunCustomKeyDialog reports false.
        return IDCANCEL;
    }
    CenterWindow(parent);
    return ShowModal(SW_SHOW);
}

void CustomKeyDlg::InitUI(const Rect& client) {
    // Controls are created and then positioned from the same table; the lookups below need both
    // steps done.
    BuildControls(*this, kDialogRows);
    PlaceControls(*this, kDialogRows, client.Width(), client.Height());

    // The same text serves as the title and as the only item in the kind box, whose item data is
    // the mode.
    const int kindText = m_mode == kModeMacro ? kTextMacro : kTextShortcut;
    if (auto* title = As<MText>(*this, kTitleId)) {
        title->SetFontWidth(kTitleFont);
        title->SetTitle(LoadUIText(kindText));
    }
    if (auto* label = As<MText>(*this, kKeyLabelId)) {
        label->SetFontWidth(kKeyLabelFont);
        label->SetTitle(KeyLabel(m_keyCode));
    }
    if (auto* kind = As<MComboBox>(*this, kKindId)) {
        kind->AddItem(LoadUIText(kindText), static_cast<std::uint32_t>(m_mode));
        kind->SetCurSel(0);
    }
    FillValues();
}

void CustomKeyDlg::FillValues() {
    auto* values = As<MComboBox>(*this, kValueId);
    if (!values) {
        return;
    }
    // The list is cleared first so that calling this again does not duplicate items.
    values->DelAllItems();
    if (m_mode == kModeMacro) {
        std::vector<MacroInfo> macros;
        KeyboardDB::Instance().GetMacros(macros);
        const std::wstring macroWord = LoadUIText(kTextMacroWord);
        for (const MacroInfo& macro : macros) {
            // Each item's data is the macro id and its text is the localised macro name.
            values->AddItem(LocalisedMacroName(macro.name, GetCurrentLanguage(), macroWord),
                            static_cast<std::uint32_t>(macro.macro_id));
        }
    } else {
        // Shortcuts are numbered from 1 up to kShortcutCount, and each text id is
        // kTextShortcutBase plus the number; shortcut 1 reads text kTextShortcutBase + 1.
        for (int shortcut = 1; shortcut <= kShortcutCount; ++shortcut) {
            values->AddItem(LoadUIText(kTextShortcutBase + shortcut),
                            static_cast<std::uint32_t>(shortcut));
        }
    }
    // With no macros there is no selection, and Apply then reads -1 from GetCurSel.
    if (values->GetItemCount() > 0) {
        values->SetCurSel(0);
    }
}

bool CustomKeyDlg::Apply() {
    auto* values = As<MComboBox>(*this, kValueId);
    // No selection, or a missing list, gives value 0 and empty text. In macro mode that 0 is what
    // IsMacroAssignable checks.
    const int selected = values ? values->GetCurSel() : -1;
    const int value = selected >= 0 ? static_cast<int>(values->GetItemData(selected)) : 0;
    const std::wstring text = selected >= 0 ? values->GetItemText(selected) : std::wstring{};
    KeyboardDB& database = KeyboardDB::Instance();
    // A refused macro shows the notice and returns without DoOK, so the dialog stays open for
    // another choice.
    if (m_mode == kModeMacro && !IsMacroAssignable(database, value)) {
        ShowMessageBox(LoadUIText(kTextEmptyMacro), GetSafeHwnd(), LoadUIText(kTextMacro),
                       kMessageBoxOk);
        return false;
    }
    const KeyMacroInfo row =
        m_mode == kModeMacro ? MacroAssignment(value, text) : ShortcutAssignment(value, text);
    // A database that refuses the row leaves the key at its default; the
    // key page shows what the database holds once the dialog is closed.
    AssignKey(database, m_profile, 0, m_keyCode, row);
    DoOK();
    return true;
}

LRESULT CustomKeyDlg::OnMessage(unsigned id, unsigned code, WPARAM, LPARAM) {
    if (code != kNotifyClick) {
        return 0;
    }
    if (id == kApplyId) {
        // Apply's result is not used here; on a refused macro the dialog simply stays open.
        Apply();
    } else if (id == kCloseId) {
        DoCancel();
    }
    return 0;
}

LRESULT CustomKeyDlg::OnKeyDown(WPARAM key, LPARAM) {
    if (key == VK_ESCAPE) {
        DoCancel();
    }
    return 0;
}

bool RunCustomKeyDialog(HWND parent, int keyCode, int profile, int mode) {
    auto dialog = std::make_unique<CustomKeyDlg>(keyCode, profile, mode);
    const unsigned result = dialog->ShowCustomKeyDialog(parent);
    // The window is destroyed once the modal loop returns; the unique_ptr frees the object at
    // return.
    dialog->DestroyWindow();
    return result == IDOK;
}

} // namespace Quillon

// The macro page.
#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/ui/DefaultNames.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainPages.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/device/DListBox.h"

namespace Quillon {

using namespace VellumUI;

namespace {

constexpr unsigned kMacroListId = 207;
constexpr unsigned kMacroKindId = 209;
constexpr int kTextDefaultMacro = 331;
constexpr unsigned kPlayModeId = 215;
// These are the first radios of the event group and of the delay group. Build checks both so each
// group starts with a choice.
constexpr unsigned kFirstEventRadio = 210;
constexpr unsigned kFirstDelayRadio = 225;
constexpr unsigned kCapturedKeyId = 213;
constexpr unsigned kDelayId = 228;
// RefreshTexts renames with fixed counts of 2 and 3, which must match the sizes of these two
// tables.
constexpr int kMacroKindTexts[] = {302, 303};
constexpr int kPlayModeTexts[] = {307, 308, 309};

// The page's edit boxes: digits only or not, length limit, first text.
struct EditSetup {
    unsigned id;
    bool digits;
    int limit;
    const wchar_t* text;
};
// For example, delay edit 228 takes up to four digits and starts at 10, while the captured key
// edit takes up to 60 characters of any kind.
constexpr EditSetup kEdits[] = {
    {kCapturedKeyId, false, 60, L""},
    {214, true, 4, L""},
    {223, true, 2, L"1"}, // play times
    {kDelayId, true, 4, L"10"},
};

} // namespace

void MacroPage::Build() {
    for (const EditSetup& setup : kEdits) {
        if (auto* edit = ControlAs<MEdit>(setup.id)) {
            edit->SetNumberOnly(setup.digits);
            edit->SetLimitText(setup.limit);
            edit->SetEditText(setup.text);
        }
    }
    // The captured key field shows the key the recorder caught; typing is
    // discarded.
    if (auto* edit = ControlAs<MEdit>(kCapturedKeyId)) {
        edit->EnableCharMessage(false);
    }
    if (auto* kind = ControlAs<MComboBox>(kMacroKindId)) {
        // Macro kinds carry data 0 and 1, equal to their indices.
        std::uint32_t data = 0;
        for (int text : kMacroKindTexts) {
            kind->AddItem(LoadUIText(text), data++);
        }
        kind->SetCurSel(0);
    }
    if (auto* mode = ControlAs<MComboBox>(kPlayModeId)) {
        // Play modes carry data 1 to 3, one more than their indices.
        std::uint32_t data = 1;
        for (int text : kPlayModeTexts) {
            mode->AddItem(LoadUIText(text), data++);
        }
        mode->SetCurSel(0);
    }
    for (unsigned id : {kFirstEventRadio, kFirstDelayRadio}) {
        if (auto* radio = ControlAs<CRadioButton>(id)) {
            radio->SetCheck(true);
        }
    }
}

void MacroPage::RefreshTexts() {
    if (auto* macros = ControlAs<DListBox>(kMacroListId)) {
        // Passes true where the key page passes false for its profile list.
        LocaliseListNames(*macros, true, GetCurrentLanguage(), LoadUIText(kTextDefaultMacro));
    }
    if (auto* kind = ControlAs<MComboBox>(kMacroKindId)) {
        // Items are renamed by index, so Build must have added them in table order.
        for (int index = 0; index < 2; ++index) {
            kind->SetItemText(index, LoadUIText(kMacroKindTexts[index]));
        }
    }
    if (auto* mode = ControlAs<MComboBox>(kPlayModeId)) {
        for (int index = 0; index < 3; ++index) {
            mode->SetItemText(index, LoadUIText(kPlayModeTexts[index]));
        }
    }
}

void MacroPage::Reload() {}

// The macro list, the recorder and the steps belong to the macro work.
LRESULT MacroPage::OnMacroList(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnMacroEvent(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnCaptureKey(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnMacroCommand(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnPlayTimes(const ControlEvent&) {
    return Handled();
}

// Only this handler and OnDelayRecorded change whether the delay edit is enabled; Build leaves it
// enabled.
LRESULT MacroPage::OnDelayFixed(const ControlEvent&) {
    if (MControl* delay = Control(kDelayId)) {
        delay->SetEnabled(false);
    }
    return Handled();
}

// This turns back on the delay edit that OnDelayFixed disabled.
LRESULT MacroPage::OnDelayRecorded(const ControlEvent&) {
    if (MControl* delay = Control(kDelayId)) {
        delay->SetEnabled(true);
    }
    return Handled();
}

LRESULT MacroPage::OnRecordStart(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnRecordStop(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnStepButton(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnStepList(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnMacroSave(const ControlEvent&) {
    return Handled();
}

} // namespace Quillon

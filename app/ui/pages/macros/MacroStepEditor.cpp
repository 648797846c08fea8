/*
 * Runs the macro page's single-step editor. ShowInputOf shows the input of the chosen radio,
 * empties it and hides the other two. OnWindowKey catches presses into m_caughtKey while the key
 * field has the focus. GetRequest reads the checked radio, the caught key or typed delay, and the
 * place list into a Request, which stays Kind::None for the mouse radio, no caught key or an empty
 * delay field.
 */
#include "app/ui/pages/macros/MacroStepEditor.h"

#include "app/base/AppSettings.h"
#include "app/keys/MacroRecorder.h"
#include "app/ui/layout/MacroPageIds.h"
#include "app/ui/window/KeyboardDlg.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>

namespace Quillon {

using namespace VellumUI;

namespace {

namespace Id = MacroPageId;

// Longest delay the delay field's four digits give.
constexpr int kMaxDelayMs = 9999;

// Pairs each radio with the input it reveals; ShowInputOf walks all three pairs.
struct Input {
    unsigned radio;
    unsigned field;
};
constexpr Input kInputs[] = {{Id::kKeyRadio, Id::kKeyField},
                             {Id::kMouseRadio, Id::kMouseButtonList},
                             {Id::kDelayRadio, Id::kDelayField}};

} // namespace

void MacroStepEditor::ShowInputOf(unsigned radioId) {
    for (const Input& input : kInputs) {
        MControl* field = m_dlg.GetControl(input.field);
        if (!field) {
            continue;
        }
        const bool shown = input.radio == radioId;
        field->SetControlVisible(shown);
        if (!shown) {
            continue;
        }
        // The revealed input starts fresh: edit boxes lose their text and the mouse button list
        // returns to its first item.
        if (auto* edit = dynamic_cast<MEdit*>(field)) {
            edit->SetControlTitle(L"");
        } else if (auto* list = dynamic_cast<MComboBox*>(field)) {
            list->SetCurSel(0);
        }
    }
    // Only choosing Keyboard forgets the caught key; GetRequest ignores a leftover key unless
    // Keyboard is checked.
    if (radioId == Id::kKeyRadio) {
        m_caughtKey = 0;
    }
}

bool MacroStepEditor::OnWindowKey(UINT msg, WPARAM virtualKey, LPARAM keyData) {
    MControl* field = m_dlg.GetControl(Id::kKeyField);
    // False lets the window handle the key as usual when the key field is hidden or unfocused.
    if (!field || !field->IsVisible() || m_dlg.GetManager().GetFocusControl() != field) {
        return false;
    }
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) {
        return true; // its release belongs to the caught press
    }
    MacroKeyEvent event;
    // Presses that fail to convert, and media keys, are swallowed and leave the caught key
    // unchanged.
    if (!MacroKeyEventFromWindow(static_cast<int>(msg), static_cast<int>(virtualKey),
                                 static_cast<int>(KeyScanFromData(keyData)),
                                 IsExtendedKeyData(keyData), event) ||
        IsMediaVirtualKey(event.virtual_key)) {
        return true;
    }
    m_caughtKey = event.virtual_key;
    if (auto* edit = dynamic_cast<MEdit*>(field)) {
        edit->SetControlTitle(MacroKeyName(m_caughtKey));
    }
    return true;
}

MacroStepEditor::Request MacroStepEditor::GetRequest() const {
    Request request;
    if (auto* place = dynamic_cast<MComboBox*>(m_dlg.GetControl(Id::kPlaceList))) {
        // Index 1 means after; any other index, -1 for no selection among them, inserts before.
        request.beforeSelected = place->GetCurSel() != 1;
    }
    auto checked = [this](unsigned id) {
        auto* radio = dynamic_cast<CRadioButton*>(m_dlg.GetControl(id));
        return radio && radio->GetCheck();
    };
    if (checked(Id::kKeyRadio) && m_caughtKey != 0) {
        request.kind = Request::Kind::Key;
        request.virtualKey = m_caughtKey;
        request.name = MacroKeyName(m_caughtKey);
    } else if (checked(Id::kDelayRadio)) {
        auto* edit = dynamic_cast<MEdit*>(m_dlg.GetControl(Id::kDelayField));
        if (edit && !edit->GetEditText().empty()) {
            request.kind = Request::Kind::Delay;
            // The typed value is clamped into 0..9999.
            request.delay = std::clamp(DecimalValue(edit->GetEditText()), 0, kMaxDelayMs);
        }
    }
    return request;
}

} // namespace Quillon

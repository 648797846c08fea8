// The macro page.
#include "app/base/UIText.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainPages.h"

namespace Quillon {

void MacroPage::Build() {}

void MacroPage::RefreshTexts() {}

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
LRESULT MacroPage::OnDelayFixed(const ControlEvent&) {
    return Handled();
}
LRESULT MacroPage::OnDelayRecorded(const ControlEvent&) {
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

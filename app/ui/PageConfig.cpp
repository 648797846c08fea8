// The configuration page.
#include "app/base/UIText.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainPages.h"

namespace Quillon {

// Build and the language and autorun helpers below have no body, so calling them in any order
// changes nothing on this page.
void ConfigPage::Build() {}

void ConfigPage::RefreshTexts() {}

void ConfigPage::FillLanguages() {}

void ConfigPage::ReadAutorun() {}

void ConfigPage::ApplyAutorun() {}

// Each of the six handlers only returns Handled(), whatever event its control sends.
LRESULT ConfigPage::OnLanguage(const ControlEvent&) {
    return Handled();
}
LRESULT ConfigPage::OnAutorun(const ControlEvent&) {
    return Handled();
}
LRESULT ConfigPage::OnKeyReset(const ControlEvent&) {
    return Handled();
}
LRESULT ConfigPage::OnFactoryReset(const ControlEvent&) {
    return Handled();
}
LRESULT ConfigPage::OnSoftwareUpdate(const ControlEvent&) {
    return Handled();
}
LRESULT ConfigPage::OnFirmwareUpdate(const ControlEvent&) {
    return Handled();
}

} // namespace Quillon

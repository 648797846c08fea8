// The light page.
#include "app/base/UIText.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainPages.h"

namespace Quillon {

void LightPage::Build() {}

void LightPage::RefreshTexts() {}

void LightPage::SelectLightMode() {}

LRESULT LightPage::OnLightControl(const ControlEvent&) {
    return Handled();
}
LRESULT LightPage::OnCustomColourSet(const ControlEvent&) {
    return Handled();
}
LRESULT LightPage::OnMusicLayer(const ControlEvent&) {
    return Handled();
}
LRESULT LightPage::OnMusicLevel(const ControlEvent&) {
    return Handled();
}

} // namespace Quillon

// The key assignment page.
#include "app/base/UIText.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainPages.h"

namespace Quillon {

void KeyPage::Build() {}

void KeyPage::RefreshTexts() {}

LRESULT KeyPage::OnProfileAdd(const ControlEvent&) {
    return Handled();
}
LRESULT KeyPage::OnProfileDelete(const ControlEvent&) {
    return Handled();
}
LRESULT KeyPage::OnProfileRename(const ControlEvent&) {
    return Handled();
}
LRESULT KeyPage::OnProfileImport(const ControlEvent&) {
    return Handled();
}
LRESULT KeyPage::OnProfileExport(const ControlEvent&) {
    return Handled();
}
LRESULT KeyPage::OnProfileList(const ControlEvent&) {
    return Handled();
}
LRESULT KeyPage::OnKeyView(const ControlEvent&) {
    return Handled();
}
LRESULT KeyPage::OnKeyFunction(const ControlEvent&) {
    return Handled();
}

} // namespace Quillon

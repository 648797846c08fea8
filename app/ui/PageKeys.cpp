// The key assignment page.
#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/ui/DefaultNames.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainPages.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/KeyboardCtrl.h"

namespace Quillon {

using namespace VellumUI;

namespace {

constexpr unsigned kProfileListId = 66;
constexpr unsigned kKeyViewId = 67;
// This is a UI text id, not a control id. It is loaded and passed to LocaliseListNames together
// with the profile list.
constexpr int kTextDefaultProfile = 65;
constexpr unsigned kKeyFunctionId = 69;
constexpr int kKeyViewMode = 101;

// Descriptions of the key function picker's groups: group id, text id.
struct GroupText {
    int group;
    int textId;
};
// RefreshTexts walks this table in order and calls SetItemDesc for every row; the first row gives
// picker group 249 the text 252. A picker group with no row here gets no description.
constexpr GroupText kGroupTexts[] = {
    {249, 252}, {242, 270}, {240, 271}, {232, 272}, {238, 230}, {236, 231},
    {237, 232}, {239, 233}, {234, 234}, {233, 235}, {235, 236}, {241, 273},
    {246, 274}, {245, 275}, {243, 276}, {244, 277}, {248, 278}, {247, 279},
};

} // namespace

void KeyPage::Build() {
    // Each control lookup is null-checked, so a missing or differently typed control only skips
    // its step.
    if (auto* view = ControlAs<KeyboardCtrl>(kKeyViewId)) {
        view->SetKeyboardCtrlMode(kKeyViewMode);
    }
    // Texts are set through RefreshTexts so that the first build and a later language refresh set
    // the same strings.
    RefreshTexts();
}

void KeyPage::RefreshTexts() {
    if (auto* profiles = ControlAs<DListBox>(kProfileListId)) {
        // The false flag differs from the macro page, which passes true for its own list.
        LocaliseListNames(*profiles, false, GetCurrentLanguage(), LoadUIText(kTextDefaultProfile));
    }
    if (auto* picker = ControlAs<KeyFuncControl>(kKeyFunctionId)) {
        for (const GroupText& group : kGroupTexts) {
            picker->SetItemDesc(group.group, LoadUIText(group.textId));
        }
    }
}

void KeyPage::Reload() {}

// Profiles, their exchange files, the key menu and the key functions belong
// to the profile and key assignment work.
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

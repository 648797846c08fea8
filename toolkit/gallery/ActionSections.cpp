// The gallery's controls in action, on the third page: an image button in
// its hovered look with its title in the window's bubble at its right edge
// (as the pointer over it shows it), and a multi-line edit box whose text
// wraps over several lines (typing into it opens a multi-line native edit
// where Enter adds a line).
#include "toolkit/controls/StandardControls.h"
#include "toolkit/gallery/Gallery.h"

namespace VellumUI::Gallery {

namespace {

constexpr int kTitleGap = 24;
constexpr int kCaptionHeight = 16;

void InAction(Builder& b) {
    const Rect& a = b.Area();
    const int top = a.top + kTitleGap;
    b.Caption(L"hovered: the title in the window's bubble",
              {a.left, top, a.left + 300, top + kCaptionHeight});
    if (auto* button = b.Make<CImageButton>(
            L"CImageButton", {a.left, top + 24, a.left + 30, top + 54}, L"Add a profile")) {
        button->SetImage(L"imgbtn_add.png", 4);
        button->SetAlrBladderMode(AIRBLADDER_RIGHT);
        b.WhilePageShown(
            [button](bool shown) { button->SetVisualState(shown ? kStateHover : kStateNormal); });
    }
    const int editTop = top + 90;
    b.Caption(L"multi-line edit box", {a.left, editTop, a.left + 300, editTop + kCaptionHeight});
    if (auto* edit = b.Make<MEdit>(L"MEdit", {a.left, editTop + 20, a.left + 260, editTop + 110},
                                   L"Notes")) {
        edit->SetImage(L"img_edit.png", 4);
        edit->EnableMultLine(true);
        edit->SetEditText(L"A first line\nand a second one, long enough to wrap onto a third");
    }
}

const SectionRegistrar kActionSections[] = {
    SectionRegistrar({L"In action", 330, {400, 330, 1000, 560}, InAction, kPickerPage}),
};

} // namespace

} // namespace VellumUI::Gallery

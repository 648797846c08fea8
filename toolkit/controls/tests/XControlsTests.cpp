// The controls on a real X server (a private Xvfb) driven by xdotool: a
// combo box's drop-down opened and an item picked, a slider dragged, and
// non-ASCII text typed into an edit box and read back. Skipped (77)
// without Xvfb or xdotool.
#include "toolkit/controls/tests/XServer.h"

#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/MenuWnd.h"
#include "toolkit/core/tests/TestControls.h"

namespace VellumUI::Testing {
namespace {

const Rect kWindow{60, 60, 560, 460};
// The window message a test menu posts its choice with.
constexpr UINT kMenuMessage = WM_USER + 7;

class XControls {
public:
    void Start() {
        ASSERT_NO_FATAL_FAILURE(X::StartGtk(gtk));
        RegisterStandardControls();
        dialog = std::make_unique<TestDialog>();
        ASSERT_NE(dialog->Create(kNoWindow, L"Controls", 0, 0, kWindow), kNoWindow);
    }
    void Show() {
        dialog->ShowWindow(SW_SHOW);
        gtk->SetForegroundWindow(dialog->GetSafeHwnd());
        X::Loop(*gtk, *dialog, 500);
        origin = {dialog->GetWindowRect().left, dialog->GetWindowRect().top};
    }
    void Stop() {
        dialog.reset();
        Platform::Install(nullptr);
    }
    // xdotool with window-relative points turned into screen ones.
    void Pointer(const char* action, Point p) {
        X::Tool(*gtk, *dialog,
                {"mousemove", std::to_string(origin.x + p.x), std::to_string(origin.y + p.y)});
        if (action[0] != '\0') {
            X::Tool(*gtk, *dialog, {action, "1"});
        }
    }

    GtkPlatform* gtk = nullptr;
    std::unique_ptr<TestDialog> dialog;
    Point origin;
};

TEST(XControls, ComboDropDownOpensAndAnItemIsPicked) {
    XControls x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    auto* combo = static_cast<MComboBox*>(
        x.dialog->CreateControl(L"MComboBox", 5, {20, 20, 220, 58}, L"", 1, 1));
    ASSERT_NE(combo, nullptr);
    combo->SetImage(L"img_combobox.png", 4);
    for (const wchar_t* item : {L"English", L"Português", L"Deutsch"}) {
        combo->AddItem(item);
    }
    x.Show();
    x.Pointer("click", {60, 40});
    X::Loop(*x.gtk, *x.dialog, 1000, [&] { return combo->IsPopupOpen(); });
    ASSERT_TRUE(combo->IsPopupOpen());
    CComboBoxWnd* popup = combo->GetPopup();
    ASSERT_NE(popup, nullptr);
    const Rect at = popup->GetWindowRect();
    EXPECT_EQ(at.Height(), 3 * CComboBoxList::kRowHeight + MComboBox::kPopupExtra);
    const Rect list = popup->GetList()->GetRect();
    // The middle of the third row, on the screen.
    const int sx = at.left + list.left + 30;
    const int sy = at.top + list.top + 2 * CComboBoxList::kRowHeight + 15;
    X::Tool(*x.gtk, *x.dialog, {"mousemove", std::to_string(sx), std::to_string(sy)});
    X::Tool(*x.gtk, *x.dialog, {"click", "1"});
    X::Loop(*x.gtk, *x.dialog, 2000, [&] { return !x.dialog->With(kNotifyClick).empty(); });
    ASSERT_EQ(x.dialog->With(kNotifyClick).size(), 1u);
    EXPECT_EQ(x.dialog->With(kNotifyClick)[0].wParam, 2u);
    EXPECT_EQ(combo->GetTitle(), L"Deutsch");
    X::Loop(*x.gtk, *x.dialog, 300);
    EXPECT_FALSE(combo->IsPopupOpen());

    // A menu opened by a right-click after the drop-down closed stays open:
    // without a window manager X takes its focus away and gives it back
    // around the capture, which once closed it at once.
    MenuWnd* menu = MenuWnd::New(x.dialog.get());
    ASSERT_TRUE(
        menu->Create(x.dialog->GetSafeHwnd(), {x.origin.x + 100, x.origin.y + 100}, kMenuMessage));
    menu->AddMenu(L"Restore default", 1, -1);
    const HWND menuHwnd = menu->GetSafeHwnd();
    x.Pointer("", {110, 110});
    X::Tool(*x.gtk, *x.dialog, {"mousedown", "3"});
    menu->ShowWindow(SW_SHOW);
    X::Loop(*x.gtk, *x.dialog, 300);
    X::Tool(*x.gtk, *x.dialog, {"mouseup", "3"});
    X::Loop(*x.gtk, *x.dialog, 1000);
    EXPECT_TRUE(x.gtk->IsWindowVisible(menuHwnd)) << "the menu closed by itself";
    x.Pointer("click", {400, 300}); // a press elsewhere still closes it
    X::Loop(*x.gtk, *x.dialog, 1000, [&] { return !x.gtk->IsWindow(menuHwnd); });
    EXPECT_FALSE(x.gtk->IsWindow(menuHwnd));
    x.Stop();
}

TEST(XControls, SliderFollowsADrag) {
    XControls x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    // 236 pixels of span with the default thumb: 11 values over 0 … 10.
    auto* slider = static_cast<MSlider*>(
        x.dialog->CreateControl(L"MSlider", 6, {20, 100, 20 + 272, 160}, L"", 1, 1));
    ASSERT_NE(slider, nullptr);
    x.Show();
    x.Pointer("mousedown", {30, 110});   // on the thumb at 0
    for (int px : {80, 140, 200, 400}) { // the last one beyond the slider
        x.Pointer("", {px, 115});
    }
    x.Pointer("mouseup", {400, 115});
    EXPECT_EQ(slider->GetProgress(), 10);
    const auto moves = x.dialog->With(kNotifyScrollPos);
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves.back().wParam, 10u);
    EXPECT_EQ(x.dialog->With(kNotifyClick).size(), 1u);
    x.Stop();
}

TEST(XControls, NonAsciiTextTypedIntoAnEditBoxReadsBack) {
    if (!X::OnPath("setxkbmap")) {
        std::fprintf(stderr, "setxkbmap missing: skipped\n");
        std::fflush(stderr);
        _exit(X::kSkipped);
    }
    XControls x;
    ASSERT_NO_FATAL_FAILURE(x.Start());
    auto* edit = static_cast<MEdit*>(
        x.dialog->CreateControl(L"MEdit", 7, {20, 200, 320, 230}, L"Name", 1, 1));
    ASSERT_NE(edit, nullptr);
    edit->SetImage(L"img_edit.png", 4);
    x.Show();
    x.Pointer("click", {100, 215});
    X::Loop(*x.gtk, *x.dialog, 1000, [&] { return edit->IsEditFocused(); });
    ASSERT_TRUE(edit->IsEditFocused());
    // A layout that has the letters on keys: US international, with ç on
    // AltGr+comma and ã composed from the dead tilde.
    ASSERT_EQ(X::Run({"setxkbmap", "-layout", "us", "-variant", "intl"}), 0);
    X::Loop(*x.gtk, *x.dialog, 300);
    X::Tool(*x.gtk, *x.dialog, {"type", "--delay", "40", "Perfil A"});
    X::Tool(*x.gtk, *x.dialog, {"key", "--delay", "60", "ccedilla", "dead_tilde", "a", "o"}, 300);
    X::Loop(*x.gtk, *x.dialog, 3000, [&] { return edit->GetEditText() == L"Perfil Ação"; });
    EXPECT_EQ(edit->GetEditText(), L"Perfil Ação");
    EXPECT_FALSE(x.dialog->With(kNotifyEditChanged).empty());
    EXPECT_EQ(edit->GetControlTitle(), L"Perfil Ação"); // closes the entry
    EXPECT_FALSE(edit->IsEditShown());
    x.Stop();
}

} // namespace
} // namespace VellumUI::Testing

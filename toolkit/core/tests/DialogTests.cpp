// Dialogs: modal results, close requests, centring, teardown.
#include "toolkit/core/Resources.h"
#include "toolkit/core/tests/TestControls.h"

namespace VellumUI::Testing {
namespace {

using DialogTest = HeadlessTest;

// WS_POPUP only means no frame: the program's own window is managed by the
// desktop like any application window; only an owned always-on-top popup
// (the bubble) floats unmanaged.
TEST_F(DialogTest, WindowsAreMadeAsTheKindTheirStyleAndOwnerAsk) {
    // Each row pairs a style and extended style with whether the fixture's window is passed as
    // owner, and gives the kind the headless platform must report. By the table, an owner alone
    // makes a frameless popup a Tool, and topmost plus layered makes it a Popup.
    struct Case {
        const char* what;
        std::uint32_t style, exStyle;
        bool owned;
        WindowKind kind;
    } cases[] = {
        {"main window", WS_POPUP, 0, false, WindowKind::TopLevel},
        {"owned dialog", WS_POPUP, 0, true, WindowKind::Tool},
        {"menu or drop-down", WS_POPUP, WS_EX_TOOLWINDOW, true, WindowKind::Tool},
        {"message box", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_LAYERED, true, WindowKind::Tool},
        {"bubble", WS_POPUP, WS_EX_TOPMOST | WS_EX_LAYERED, true, WindowKind::Popup},
        {"framed window", 0, 0, true, WindowKind::TopLevel},
    };
    // Each row gets a fresh MDialog that is destroyed at the end of the pass, so no window from
    // one row owns or overlaps the next.
    for (const Case& c : cases) {
        MDialog window;
        // Owned rows pass the fixture's hwnd; unowned rows pass kNoWindow, which makes a window
        // with no owner.
        const HWND made =
            window.Create(c.owned ? hwnd : kNoWindow, L"Kind", c.style, c.exStyle, {0, 0, 50, 50});
        ASSERT_NE(made, kNoWindow) << c.what;
        EXPECT_EQ(headless->GetWindowKind(made), c.kind) << c.what;
        window.DestroyWindow();
    }
}

// The close request is made before ShowModal starts, so the modal loop ends at once with that
// request's code: OK 1, Cancel and Close both 2, Yes 6, No 7.
TEST_F(DialogTest, ShowModalReturnsTheCloseRequest) {
    struct Case {
        // A pointer to a member function, called through .* on each row's new dialog.
        void (MDialog::*request)();
        unsigned result;
    } cases[] = {{&MDialog::DoOK, 1},
                 {&MDialog::DoCancel, 2},
                 {&MDialog::DoClose, 2},
                 {&MDialog::DoYes, 6},
                 {&MDialog::DoNo, 7}};
    for (const auto& c : cases) {
        TestDialog modal;
        ASSERT_NE(modal.Create(hwnd, L"Modal", 0, 0, {0, 0, 200, 100}), kNoWindow);
        (modal.*c.request)();
        // By the time ShowModal returns, the window is gone and TestDialog has counted exactly one
        // close.
        EXPECT_EQ(modal.ShowModal(SW_SHOW), c.result);
        EXPECT_FALSE(modal.IsWindow());
        EXPECT_EQ(modal.closes, 1);
        // The owner is usable again.
        EXPECT_TRUE(headless->IsWindowEnabled(hwnd));
    }
}

// A system close pressed before the loop starts ends ShowModal with 0, a code that none of the
// requests above give.
TEST_F(DialogTest, SystemCloseEndsShowModalWithZero) {
    TestDialog modal;
    const HWND modalHwnd = modal.Create(hwnd, L"Modal", 0, 0, {0, 0, 200, 100});
    headless->PressCloseButton(modalHwnd);
    EXPECT_EQ(modal.ShowModal(SW_SHOW), 0u);
    EXPECT_FALSE(headless->IsWindow(modalHwnd));
}

// No window was ever created, so ShowModal returns 0xFFFFFFFF, all bits set.
TEST_F(DialogTest, ShowModalWithoutAWindowFails) {
    TestDialog never;
    EXPECT_EQ(never.ShowModal(SW_SHOW), 0xFFFFFFFFu);
}

// Looks at its owner from inside its own modal loop, then closes.
struct OwnerWatch : TestDialog {
    // Starts true, so the check after ShowModal only passes if the timer really fired inside the
    // loop and saw a disabled owner.
    bool ownerEnabledInside = true;
    // Runs inside ShowModal's loop. The timer is killed before DoOK, so it fires only once.
    LRESULT OnTimer(WPARAM) override {
        ownerEnabledInside = GetPlatform()->IsWindowEnabled(GetParentHwnd());
        KillTimer(1);
        DoOK();
        return 0;
    }
};

TEST_F(DialogTest, OwnerIsDisabledWhileTheModalLoopRuns) {
    OwnerWatch watch;
    ASSERT_NE(watch.Create(hwnd, L"Watch", 0, 0, {0, 0, 200, 100}), kNoWindow);
    // Set before ShowModal, so the 100 ms tick arrives while the modal loop is running.
    watch.SetTimer(1, 100);
    EXPECT_EQ(watch.ShowModal(SW_SHOW), 1u);
    EXPECT_FALSE(watch.ownerEnabledInside);
    EXPECT_TRUE(headless->IsWindowEnabled(hwnd));
}

// A quit is posted before the loop starts. ShowModal ends with 0, and the quit must still reach
// the outer message loop.
TEST_F(DialogTest, QuitInsideAModalLoopIsPassedOn) {
    TestDialog modal;
    modal.Create(hwnd, L"Modal", 0, 0, {0, 0, 200, 100});
    headless->PostQuitMessage(3);
    EXPECT_EQ(modal.ShowModal(SW_SHOW), 0u);
    Msg msg;
    // GetMessage returns false for the passed-on quit, and wParam carries the 3 given to
    // PostQuitMessage.
    EXPECT_FALSE(headless->GetMessage(msg));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogTest, WindowsAreFoundByClassAndTitle) {
    // The fixture's window has the class VellumClient and the title Test. A wrong title finds
    // nothing.
    EXPECT_EQ(headless->FindWindow(L"VellumClient", L"Test"), hwnd);
    EXPECT_EQ(headless->FindWindow(L"VellumClient", L"Other"), kNoWindow);
    EXPECT_EQ(dialog->GetWindowText(), L"Test");
}

// The work area is 1000×800 and the child is 200×100. With the first owner, centred at (300,250),
// the child lands at (200,200,400,300). The second owner is centred at (1100,850), which would put
// the child at (1000,800,1200,900); it is pulled back so that right is at most 1000 and bottom at
// most 800. A hidden owner is ignored, and the child centres on the work area's middle (500,400).
TEST_F(DialogTest, CentringStaysInsideTheWorkArea) {
    headless->SetWorkArea({0, 0, 1000, 800});
    struct Case {
        Rect owner;
        bool ownerVisible;
        Rect expected;
    } cases[] = {
        {{100, 100, 500, 400}, true, {200, 200, 400, 300}},    // on the owner
        {{900, 700, 1300, 1000}, true, {800, 700, 1000, 800}}, // pulled back in
        {{100, 100, 500, 400}, false, {400, 350, 600, 450}},   // hidden owner: work area
    };
    for (const auto& c : cases) {
        dialog->MoveWindow(c.owner);
        dialog->ShowWindow(c.ownerVisible ? SW_SHOW : SW_HIDE);
        TestDialog child;
        child.Create(hwnd, L"Child", 0, 0, {0, 0, 200, 100});
        child.CenterWindow();
        EXPECT_EQ(child.GetWindowRect(), c.expected);
    }
}

TEST_F(DialogTest, ResizingLaysOutAgainAndRepaints) {
    struct Sized : TestDialog {
        std::vector<Rect> sizes;
        // Records every client rect that the layout pass receives.
        void UISize(const Rect& r) override { sizes.push_back(r); }
    } sized;
    sized.Create(kNoWindow, L"Sized", 0, 0, {0, 0, 300, 200});
    sized.ShowWindow(SW_SHOW);
    // Lets the first show and layout settle before the resize is measured.
    headless->RunFor(20);
    Rect bigger{0, 0, 400, 250};
    sized.MoveWindow(bigger);
    ASSERT_FALSE(sized.sizes.empty());
    EXPECT_EQ(sized.sizes.back(), (Rect{0, 0, 400, 250}));
    // The resize must invalidate the whole new client area, not only the part it gained.
    EXPECT_EQ(headless->GetUpdateRect(sized.GetSafeHwnd()), (Rect{0, 0, 400, 250}));
}

TEST_F(DialogTest, DestroyingTheWindowReleasesTheControls) {
    TestBlock* block = AddBlock(1, {0, 0, 10, 10});
    ASSERT_NE(block, nullptr);
    // The first DestroyWindow succeeds and takes the controls with it. The second returns false
    // because no window is left, and the handle reads kNoWindow afterwards.
    EXPECT_TRUE(dialog->DestroyWindow());
    EXPECT_FALSE(dialog->IsWindow());
    EXPECT_EQ(dialog->GetControl(1), nullptr);
    EXPECT_FALSE(dialog->DestroyWindow());
    EXPECT_EQ(dialog->GetSafeHwnd(), kNoWindow);
}

TEST_F(DialogTest, IconComesFromTheProgramsResources) {
    Surface icon = Surface::CreateARGB32(16, 16);
    std::vector<std::uint8_t> png;
    // cairo hands the PNG over in pieces; the lambda appends each piece to the vector passed as
    // the closure.
    cairo_surface_write_to_png_stream(
        icon.Get(),
        [](void* out, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(out);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    // Nothing is registered under 4321 yet, so SetIcon fails. After Register it succeeds and the
    // platform window holds an icon.
    EXPECT_FALSE(dialog->SetIcon(4321));
    Resources::Register(true, 4321, L"PNG", png);
    EXPECT_TRUE(dialog->SetIcon(4321));
    EXPECT_TRUE(headless->HasIcon(hwnd));
}

// The child is created owned by the fixture window. A command or control-colour message sent to
// the parent with the child's handle in lParam must reach the child as msg + 0x2000, with wParam
// unchanged. The child's return value 0x77 must come back from SendMessage.
TEST_F(DialogTest, CommandAndControlColoursGoOnToTheChildTheyNameWithTheReflectOffset) {
    struct Child : TestDialog {
        std::vector<Msg> got;
        LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
            // Any message at or above the offset counts as reflected; smaller messages go on to
            // the normal handling.
            if (msg >= kReflectOffset) {
                got.push_back({kNoWindow, msg, wParam, lParam});
                return 0x77;
            }
            return TestDialog::OnWindowMessage(msg, wParam, lParam);
        }
    } child;
    const HWND childHwnd = child.Create(hwnd, L"Child", 0, 0, {0, 0, 50, 20});
    ASSERT_NE(childHwnd, kNoWindow);
    for (const UINT msg : {WM_COMMAND, WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC}) {
        child.got.clear();
        EXPECT_EQ(headless->SendMessage(hwnd, msg, 0x1234, static_cast<LPARAM>(childHwnd)), 0x77);
        ASSERT_EQ(child.got.size(), 1u) << msg;
        EXPECT_EQ(child.got[0].message, msg + 0x2000);
        EXPECT_EQ(child.got[0].wParam, 0x1234u);
        // No window, or no such window, in lparam: nothing goes on.
        headless->SendMessage(hwnd, msg, 1, 0);
        // An lParam of 0 and a handle that names no window both stop the passing-on, so the count
        // stays 1.
        headless->SendMessage(hwnd, msg, 1, 9999);
        EXPECT_EQ(child.got.size(), 1u) << msg;
    }
}

TEST_F(DialogTest, LayeredAttributesReachThePictureWhenTheWindowIsSized) {
    struct Layered : TestDialog {
        // As a derived dialog sets them in its constructor: applied later.
        void Keep(std::uint32_t key, int alpha) {
            // Written after Create and the show, so the values can only take effect at the next
            // sizing, which MoveWindow triggers.
            m_colourKey = key;
            m_alpha = alpha;
        }
    };
    const struct {
        std::uint32_t key;
        int alpha;
        std::uint32_t pixel; // premultiplied ARGB of the block
        bool layered;
    } cases[] = {
        {0xFFFFFF, 255, 0xFF3070C0, false},
        {0xFFFFFF, 128, 0x80183860, true}, // every channel × 128 / 255
        {0xC07030, 255, 0x00000000, true}, // the block's colour is the key
        {0x123456, 255, 0xFF3070C0, true}, // another key leaves it
    };
    for (const auto& c : cases) {
        Layered layered;
        const HWND own = layered.Create(kNoWindow, L"Layered", 0, 0, {0, 0, 100, 100});
        layered.CreateControl(L"TestBlock", 1, {10, 10, 60, 60}, L"", 1, 1);
        layered.ShowWindow(SW_SHOW);
        layered.Keep(c.key, c.alpha);
        layered.MoveWindow({0, 0, 120, 100});
        EXPECT_EQ(layered.GetManager().IsLayered(), c.layered) << c.alpha << " " << c.key;
        // The repaint happens only when the loop runs. (30,30) lies inside the block at 10..60.
        headless->RunFor(20);
        EXPECT_EQ(headless->PixelAt(own, 30, 30), c.pixel) << c.alpha << " " << c.key;
    }
}

} // namespace
} // namespace VellumUI::Testing

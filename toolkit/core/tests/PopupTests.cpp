// Drop-down windows: what closes them, what reaches their parent, and who
// owns the object.
#include "toolkit/core/MPopupWnd.h"
#include "toolkit/core/tests/TestControls.h"

namespace VellumUI::Testing {
namespace {

// A drop-down that builds one block and records what its controls report.
class TestPopup : public MPopupWnd {
public:
    using MPopupWnd::MPopupWnd;
    // Every message routed to this popup, in arrival order; tests check both the count and the
    // position.
    std::vector<Notification> notifications;
    // Counts OnDestroy calls; a second destroy of the same window would push it past 1.
    int destroyed = 0;

    void InitUI(const Rect& client) override {
        // Control 7 spans the client's width and is 20 high; the click tests press at (50, 10) to
        // land inside it.
        CreateControl(L"TestBlock", 7, {0, 0, client.Width(), 20}, L"", 1, 1);
    }
    LRESULT OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override {
        notifications.push_back({id, code, wParam, lParam});
        return 0;
    }
    LRESULT OnDestroy() override {
        ++destroyed;
        return 0;
    }
};

class PopupTest : public HeadlessTest {
protected:
    // Creates with the dialog as owner at kAt, shows, then pumps so posted messages settle. Its
    // ASSERTs only leave this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Open() {
        ASSERT_TRUE(popup.Create(hwnd, kAt));
        popup.ShowWindow(SW_SHOW);
        Pump();
        ASSERT_TRUE(popup.IsWindow());
    }
    static constexpr Rect kAt{150, 150, 250, 250};
    // One object reused for every open in a test; the tests rely on it outliving each closed
    // window.
    TestPopup popup{nullptr};
};

TEST_F(PopupTest, CreatedHiddenAsABuiltToolWindowThatHoldsTheCaptureOnceShown) {
    ASSERT_TRUE(popup.Create(hwnd, kAt));
    // Create alone leaves the window hidden; capture and foreground come only with ShowWindow.
    const HWND own = popup.GetSafeHwnd();
    EXPECT_EQ(headless->GetOwner(own), hwnd);
    EXPECT_EQ(headless->GetWindowRect(own), kAt);
    EXPECT_FALSE(headless->IsWindowVisible(own));
    EXPECT_NE(popup.GetControl(7), nullptr); // InitUI ran
    EXPECT_FALSE(popup.GetManager().IsWndDragEnabled());
    popup.ShowWindow(SW_SHOW);
    EXPECT_EQ(headless->GetCapture(), own);
    EXPECT_EQ(headless->GetForegroundWindow(), own);
}

TEST_F(PopupTest, EachWayOfClosingDestroysTheWindowButKeepsTheObject) {
    struct Case {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"deactivation", [this] { headless->SetForegroundWindow(hwnd); }},
        {"press outside", [this] { headless->Click(hwnd, 10, 10); }}, // the dialog's client
        {"close request", [this] { popup.CloseWindow(); }},
        {"WM_USERCLOSE", [this] { popup.PostMessage(WM_USERCLOSE, 0, 0); }},
    };
    // The counters are reset per case so each close is measured on its own, with the same object
    // reopened.
    for (const auto& c : cases) {
        popup.notifications.clear();
        popup.destroyed = 0;
        ASSERT_NO_FATAL_FAILURE(Open());
        c.close();
        Pump();
        EXPECT_FALSE(popup.IsWindow()) << c.name;
        EXPECT_EQ(popup.destroyed, 1) << c.name;
        // A close reports nothing, either to the popup's own handler or to the dialog's controls,
        // even when the press lands on the dialog.
        EXPECT_TRUE(popup.notifications.empty()) << c.name;
        EXPECT_TRUE(dialog->notifications.empty()) << c.name;
        EXPECT_EQ(headless->GetCapture(), kNoWindow) << c.name;
    }
}

// X11 without a window manager takes the focus from a window that has just
// been given it and hands it straight back around a pointer grab.
TEST_F(PopupTest, ALossOfActivationUndoneBeforeTheCloseComesUpKeepsItOpen) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const HWND own = popup.GetSafeHwnd();
    // Losing and regaining activation with no pump in between leaves it open and keeps the
    // capture.
    headless->SetForegroundWindow(hwnd);
    headless->SetForegroundWindow(own);
    Pump();
    EXPECT_TRUE(popup.IsWindow());
    EXPECT_EQ(headless->GetCapture(), own);
    // A loss that lasts still closes it, and an explicit request closes it
    // even while it is active.
    headless->SetForegroundWindow(hwnd);
    Pump();
    EXPECT_FALSE(popup.IsWindow());
    // Reopens the same object; the counter is not reset, so the two closes add up to 2.
    ASSERT_NO_FATAL_FAILURE(Open());
    headless->SetForegroundWindow(hwnd);
    headless->SetForegroundWindow(popup.GetSafeHwnd());
    // An explicit request closes it even though it is the foreground window when the pump runs.
    popup.CloseWindow();
    Pump();
    EXPECT_FALSE(popup.IsWindow());
    EXPECT_EQ(popup.destroyed, 2);
}

TEST_F(PopupTest, AClickInsideReachesThePopupAndKeepsItOpenAndCapturing) {
    ASSERT_NO_FATAL_FAILURE(Open());
    headless->Click(popup.GetSafeHwnd(), 50, 10);
    Pump();
    // The click yields two notifications; the second is control 7's click.
    ASSERT_EQ(popup.notifications.size(), 2u);
    EXPECT_EQ(popup.notifications[1].id, 7u);
    EXPECT_EQ(popup.notifications[1].code, kNotifyClick);
    EXPECT_TRUE(popup.IsWindow());
    EXPECT_EQ(headless->GetCapture(), popup.GetSafeHwnd());
    // The next press outside still closes it.
    headless->Click(hwnd, 5, 5);
    Pump();
    EXPECT_FALSE(popup.IsWindow());
    EXPECT_TRUE(dialog->notifications.empty());
}

TEST_F(PopupTest, ReportsToAParentControlOrObjectAsId0) {
    struct Recorder : TestBlock {
        std::vector<Notification> got;
        // Returns 5 so the test can see that SendMessageToParent hands back the parent's result.
        LRESULT OnMessage(unsigned id, unsigned code, WPARAM w, LPARAM l) override {
            got.push_back({id, code, w, l});
            return 5;
        }
    } control;
    MPopupWnd toControl(&control);
    EXPECT_EQ(toControl.SendMessageToParent(3, 4, 6), 5);
    ASSERT_EQ(control.got.size(), 1u);
    // A control parent receives id 0, with code, wParam and lParam in order.
    EXPECT_EQ(control.got[0].id, 0u);
    EXPECT_EQ(control.got[0].code, 3u);
    EXPECT_EQ(control.got[0].wParam, 4u);
    EXPECT_EQ(control.got[0].lParam, 6);

    MPopupWnd toDialog(dialog.get());
    toDialog.SendMessageToParent(9, 1, 2);
    ASSERT_EQ(dialog->notifications.size(), 1u);
    EXPECT_EQ(dialog->notifications[0].code, 9u);
    // Without a parent object the call returns 0.
    EXPECT_EQ(MPopupWnd().SendMessageToParent(1, 0, 0), 0);
}

TEST_F(PopupTest, TheCreatorsDeleteTakesAnOpenWindowWithIt) {
    auto owned = std::make_unique<TestPopup>(nullptr);
    ASSERT_TRUE(owned->Create(hwnd, kAt));
    owned->ShowWindow(SW_SHOW);
    const HWND own = owned->GetSafeHwnd();
    // Deleting the object while its window is open destroys that window and releases the capture.
    owned.reset();
    EXPECT_FALSE(headless->IsWindow(own));
    EXPECT_EQ(headless->GetCapture(), kNoWindow);
    // A second drop-down opens after the first is gone.
    ASSERT_NO_FATAL_FAILURE(Open());
}

} // namespace
} // namespace VellumUI::Testing

// The bubble: placement by mode, the dialog's refusal of points without a
// control, refitting and the hide timer.
#include "toolkit/core/MAirBladder.h"
#include "toolkit/core/tests/TestControls.h"

namespace VellumUI::Testing {
namespace {

using BubbleTest = HeadlessTest;

TEST(BubbleFit, EachModePlacesTheWindowAroundTheAnchor) {
    const Point a{500, 400};
    const struct {
        int mode;
        Size text;
        Rect expected;
    } cases[] = {
        {1, {100, 20}, {500, 380, 640, 420}}, // right, centred on the anchor
        {2, {100, 20}, {360, 373, 500, 413}}, // left
        {3, {100, 20}, {475, 400, 615, 450}}, // below
        {4, {100, 20}, {435, 360, 565, 400}}, // above, centred
        {5, {100, 60}, {500, 390, 640, 415}}, // right, three lines
        {5, {100, 20}, {}},                   // one line: nothing left
        {0, {100, 20}, {}},
        {6, {100, 20}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MAirBladder::FitRect(a, c.text, c.mode), c.expected) << c.mode;
    }
}

TEST_F(BubbleTest, TheDialogRefusesAPointWithoutAControlAndAnEmptyText) {
    const struct {
        Point at;
        std::wstring text;
    } refused[] = {{{0, 300}, L"Hi"}, {{300, 0}, L"Hi"}, {{0, 0}, L"Hi"}, {{300, 300}, L""}};
    for (const auto& r : refused) {
        EXPECT_FALSE(dialog->SetAirBladderMsg(r.text, r.at, 1)) << r.at.x << "," << r.at.y;
    }
    EXPECT_EQ(dialog->GetManager().GetAirBladder(), nullptr);

    ASSERT_TRUE(dialog->SetAirBladderMsg(L"Saved", {300, 200}, 1));
    MAirBladder* bubble = dialog->GetManager().GetAirBladder();
    ASSERT_NE(bubble, nullptr);
    const HWND own = bubble->GetSafeHwnd();
    EXPECT_EQ(headless->GetWindowText(own), L"AirBladder Window");
    EXPECT_EQ(headless->GetOwner(own), hwnd);
    EXPECT_TRUE(headless->IsWindowVisible(own));
    // Below the point by default, and the dialog keeps the focus.
    EXPECT_EQ(headless->GetWindowRect(own).top, 200);
    EXPECT_EQ(headless->GetWindowRect(own).left, 300 - 25);
    EXPECT_EQ(headless->GetForegroundWindow(), hwnd);
    EXPECT_TRUE(bubble->IsTextCentred());
    Frame();
    EXPECT_GT(headless->GetPresentCount(own), 0);
    const Rect r = headless->GetWindowRect(own);
    EXPECT_NE(headless->PixelAt(own, r.Width() / 2, r.Height() / 2) >> 24, 0u);

    dialog.reset(); // the bubble ends with its window
    EXPECT_FALSE(headless->IsWindow(own));
}

TEST_F(BubbleTest, ASecondTextRefitsTheSameWindowAndRestartsTheHideTimer) {
    PaintManager& manager = dialog->GetManager();
    ASSERT_TRUE(manager.SetAirBladderMsg(L"Short", {300, 200}, 1, 1));
    MAirBladder* bubble = manager.GetAirBladder();
    const HWND own = bubble->GetSafeHwnd();
    const Rect first = headless->GetWindowRect(own);
    Run(4000);
    ASSERT_TRUE(headless->IsWindowVisible(own));

    ASSERT_TRUE(manager.SetAirBladderMsg(L"A much longer text than before", {320, 260}, 1, 1));
    EXPECT_EQ(manager.GetAirBladder(), bubble);
    const Rect second = headless->GetWindowRect(own);
    EXPECT_EQ(second.left, 320);
    EXPECT_GT(second.Width(), first.Width());
    EXPECT_EQ(second.Height(), first.Height());
    Run(4000);
    EXPECT_TRUE(headless->IsWindowVisible(own)); // 8 s after the first text
    Run(1100);
    EXPECT_FALSE(headless->IsWindowVisible(own));

    // The same text again brings a hidden bubble back; while it shows, the
    // same text changes nothing, the timer included.
    ASSERT_TRUE(manager.SetAirBladderMsg(L"A much longer text than before", {320, 260}, 1, 1));
    EXPECT_TRUE(headless->IsWindowVisible(own));
    Run(3000);
    ASSERT_TRUE(manager.SetAirBladderMsg(L"A much longer text than before", {320, 260}, 1, 1));
    Run(2100);
    EXPECT_FALSE(headless->IsWindowVisible(own));
}

TEST_F(BubbleTest, TypeFourStaysUntilHiddenAndMultiLineTextIsNotCentred) {
    PaintManager& manager = dialog->GetManager();
    ASSERT_TRUE(manager.SetAirBladderMsg(L"First line\nSecond line", {300, 200}, 4, 3));
    MAirBladder* bubble = manager.GetAirBladder();
    EXPECT_FALSE(bubble->IsTextCentred());
    Run(6000);
    EXPECT_TRUE(headless->IsWindowVisible(bubble->GetSafeHwnd()));
    manager.ShowAirBladder(false, 4);
    EXPECT_FALSE(headless->IsWindowVisible(bubble->GetSafeHwnd()));

    // Above the anchor, any text is centred; a mode that places nothing
    // hides the bubble.
    ASSERT_TRUE(manager.SetAirBladderMsg(L"Two\nlines", {300, 200}, 1, 4));
    EXPECT_TRUE(bubble->IsTextCentred());
    EXPECT_EQ(headless->GetWindowRect(bubble->GetSafeHwnd()).bottom, 200);
    EXPECT_FALSE(manager.SetAirBladderMsg(L"One line", {300, 200}, 1, 5));
    EXPECT_FALSE(headless->IsWindowVisible(bubble->GetSafeHwnd()));
}

} // namespace
} // namespace VellumUI::Testing

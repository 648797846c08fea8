// The busy window: its pictures, and an animation that runs only while it
// shows.
#include "toolkit/core/LoadingWnd.h"
#include "toolkit/core/tests/TestControls.h"

namespace VellumUI::Testing {
namespace {

using LoadingTest = HeadlessTest;

TEST_F(LoadingTest, TheSkinsAnimationMovesOnlyWhileTheWindowShows) {
    LoadingWnd loading;
    ASSERT_TRUE(loading.CreateDlg(hwnd, {150, 150, 450, 350}));
    const HWND own = loading.GetSafeHwnd();
    EXPECT_EQ(headless->GetWindowText(own), L"Loading Window");
    EXPECT_FALSE(headless->IsWindowVisible(own));
    ASSERT_GT(loading.GetFrameCount(), 1); // the GIF's frames

    Run(500);
    EXPECT_EQ(loading.GetFrame(), 0); // hidden: no timer
    loading.ShowWindow(SW_SHOW);
    Run(200); // each frame of the skin's GIF shows for 80 ms
    EXPECT_EQ(loading.GetFrame(), 2);
    // Logo and animation drawn, the corners left clear.
    EXPECT_NE(headless->PixelAt(own, 150, 100) >> 24, 0u);
    EXPECT_EQ(headless->PixelAt(own, 1, 1) >> 24, 0u);

    loading.ShowWindow(SW_HIDE);
    const int stopped = loading.GetFrame();
    Run(1000);
    EXPECT_EQ(loading.GetFrame(), stopped);
}

TEST_F(LoadingTest, AStripShowsOneCellATickAndABadFileKeepsThePicture) {
    LoadingWnd loading;
    ASSERT_TRUE(loading.CreateDlg(hwnd, {150, 150, 450, 350}));
    EXPECT_FALSE(loading.LoadAnimateImage(L"no_such_strip.png", 8));
    EXPECT_FALSE(loading.LoadGifImage(L"no_such.gif"));
    EXPECT_GT(loading.GetFrameCount(), 1);
    ASSERT_TRUE(loading.LoadAnimateImage(L"btn_checkbox.png", 8));
    EXPECT_EQ(loading.GetFrameCount(), 8);
    loading.ShowWindow(SW_SHOW);
    const struct {
        int ms;
        int frame;
    } steps[] = {{18, 1}, {36, 3}, {18 * 4, 7}, {18, 0}};
    for (const auto& s : steps) {
        Run(s.ms);
        EXPECT_EQ(loading.GetFrame(), s.frame) << s.ms;
    }
}

} // namespace
} // namespace VellumUI::Testing

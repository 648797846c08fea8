// The quillon program driven like a user, with xdotool on a private Xvfb and
// the simulated Q400: choosing the keyboard, switching pages, the factory
// reset, the language, the close button and the tray, unplugging. What
// reaches the keyboard is read from the simulator's transfer log; what the
// window shows from screenshots (kept under the build folder as review
// material). Every step waits for the condition it expects, never for a
// fixed time, so a loaded machine only makes the tests slower. Exits 77
// (skipped) without Xvfb, xdotool or the PNG to PPM converter.
#include "app/tests/GuiFlowRig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuillonFlows;
namespace fs = std::filesystem;
TEST_F(GuiFlowTest, HomeListsTheKeyboardWithItsConnectionMode) {
    std::vector<Shot> icons;
    for (const char* mode : {"wired", "receiver"}) {
        SCOPED_TRACE(mode);
        pid_t pid = Start(mode);
        ASSERT_TRUE(ShowUp(pid));
        Whole(std::string("home-") + mode);
        EXPECT_TRUE(Grab(kDeviceRow).HasContent());
        EXPECT_TRUE(WaitFor([&] { return Grab(kModeIcon).HasContent(); }));
        icons.push_back(Grab(kModeIcon));
        kill(pid, SIGTERM);
        Ended(pid, 0);
    }
    // The cable and the receiver show different mode icons.
    EXPECT_NE(icons[0], icons[1]);
}

TEST_F(GuiFlowTest, EveryTabShowsItsOwnPage) {
    ASSERT_TRUE(ShowUp(Start()));
    const Shot home = Grab(kPageArea);
    ASSERT_TRUE(ChooseKeyboard());
    std::vector<Shot> pages = {home};
    // Key page first (the choice shows it), then macros, light, configuration
    // and back to the key page.
    for (int tab : {2, 3, 4, 1}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(ClickChanging(kTabs[static_cast<std::size_t>(tab)], kPageArea));
        pages.push_back(Grab(kPageArea));
        Whole("tab-" + std::to_string(tab));
    }
    // Five different pictures: home and each page.
    for (std::size_t i = 0; i + 1 < pages.size(); ++i)
        for (std::size_t j = i + 1; j + 1 < pages.size(); ++j)
            EXPECT_NE(pages[i], pages[j]) << i << " and " << j;
    // The home tab shows the device list again (its row now marks the
    // chosen keyboard).
    ASSERT_TRUE(ClickChanging(kTabs[0], kPageArea));
    const Shot back = Grab(kPageArea, "home-again");
    for (std::size_t i = 1; i + 1 < pages.size(); ++i)
        EXPECT_NE(back, pages[i]) << i;
    EXPECT_TRUE(Grab(kDeviceRow).HasContent());
}

TEST_F(GuiFlowTest, ConfirmedFactoryResetReachesTheKeyboard) {
    struct Case {
        const char* mode;
        const char* report; // logged bytes of the reset
    };
    const Case cases[] = {
        {"wired", " 07 f0 aa 00 00 00 00 00"},
        {"receiver", " aa aa aa aa aa aa 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        pid_t pid = Start(c.mode);
        ASSERT_TRUE(ShowUp(pid));
        ASSERT_TRUE(ChooseKeyboard());
        ASSERT_TRUE(ClickChanging(kTabs[kConfigTab], kPageArea));
        EXPECT_EQ(LogText().find(c.report), std::string::npos);
        ASSERT_TRUE(
            ClickUntil(window, kFactoryReset, [&] { return IsVisible(pid, "MessageBox"); }));
        const std::string box = WindowOf(pid, "MessageBox");
        ASSERT_FALSE(box.empty());
        Grab({0, 0, kWindowWidth, kWindowHeight}, std::string("reset-question-") + c.mode);
        // The box is 380 x 200; Yes is the left button at its foot.
        ASSERT_TRUE(ClickUntil(box, {380 / 2 - 70, 200 - 25},
                               [&] { return !IsVisible(pid, "MessageBox"); }));
        EXPECT_TRUE(WaitFor([&] { return LogText().find(c.report) != std::string::npos; }))
            << LogText().substr(0, 2000);
        kill(pid, SIGTERM);
        Ended(pid, 0);
    }
}

TEST_F(GuiFlowTest, CloseAsksFirstThenHidesAndASecondStartShowsIt) {
    pid_t pid = Start();
    ASSERT_TRUE(ShowUp(pid));
    ASSERT_TRUE(
        ClickUntil(window, kCloseButton, [&] { return IsVisible(pid, "CloseWindowTipDlg"); }));
    ASSERT_TRUE(ApplyCloseDialog(pid));
    EXPECT_FALSE(IsVisible(pid, "CloseWindowTipDlg"));
    EXPECT_EQ(kill(pid, 0), 0); // still running, in the tray

    // The second start hands over to the first and ends.
    pid_t second = Start();
    Ended(second, 0);
    EXPECT_TRUE(WaitFor([&] { return IsVisible(pid, "Quillon"); }));

    // The answer is kept: the next close hides without asking.
    ASSERT_TRUE(ShowUp(pid));
    ASSERT_TRUE(ClickUntil(window, kCloseButton, [&] { return !IsVisible(pid, "Quillon"); }));
    EXPECT_FALSE(IsVisible(pid, "CloseWindowTipDlg"));
}

TEST_F(GuiFlowTest, UnplugAndReplugUpdateTheHomePage) {
    ASSERT_TRUE(ShowUp(Start()));
    QuillonTesting::RunProgram({"xdotool", "mousemove", "--window", window, "1000", "650"});
    ASSERT_TRUE(WaitFor([&] { return Grab(kDeviceRow) == Grab(kDeviceRow); }));
    const Shot attached = Grab(kDeviceRow, "attached");
    ASSERT_TRUE(WaitFor([&] { return Control("detach"); }));
    EXPECT_TRUE(WaitFor([&] { return Grab(kDeviceRow) != attached; }));
    Grab(kDeviceRow, "detached");
    ASSERT_TRUE(Control("attach wired"));
    EXPECT_TRUE(WaitFor([&] { return Grab(kDeviceRow) == attached; }));
}

// The language list opens in its own window: English, Chinese, Portuguese,
// 30-pixel rows below a 6-pixel margin.
TEST_F(GuiFlowTest, LanguageSwitchChangesTitlesAtOnceAndSurvivesARestart) {
    pid_t pid = Start();
    ASSERT_TRUE(ShowUp(pid));
    ASSERT_TRUE(ChooseKeyboard());
    ASSERT_TRUE(ClickChanging(kTabs[kConfigTab], kPageArea));
    const Shot english = Grab(kTitleArea, "title-english");
    ASSERT_TRUE(english.HasContent());
    std::vector<Shot> titles;
    for (int item : {1, 2}) {
        SCOPED_TRACE(item);
        const Shot before = Grab(kTitleArea);
        ASSERT_TRUE(ClickUntil(window, kLanguageBox, [&] { return IsVisible(pid, "ComboWnd"); }));
        const std::string list = WindowOf(pid, "ComboWnd");
        ASSERT_FALSE(list.empty());
        ASSERT_TRUE(ClickUntil(list, {100, 6 + 30 * item + 15}, [&] {
            Shot now = Grab(kTitleArea);
            return !now.Empty() && now != before;
        }));
        titles.push_back(Grab(kTitleArea, "title-" + std::to_string(item)));
        Whole("config-" + std::to_string(item));
        EXPECT_NE(titles.back(), english);
    }
    EXPECT_NE(titles[0], titles[1]);
    kill(pid, SIGTERM);
    Ended(pid, 0);

    // Portuguese again after a restart, on the same page.
    pid = Start();
    ASSERT_TRUE(ShowUp(pid));
    ASSERT_TRUE(ChooseKeyboard());
    ASSERT_TRUE(ClickChanging(kTabs[kConfigTab], kPageArea));
    EXPECT_TRUE(WaitFor([&] { return Grab(kTitleArea) == titles[1]; }));
}

} // namespace

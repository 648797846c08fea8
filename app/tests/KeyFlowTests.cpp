// A key assignment made like a user, with xdotool on a private Xvfb and the
// simulated Q400: a key chosen in the keyboard view gets a function from
// the key function picker; the keyboard's own tables receive it as a remap
// when they are rewritten (a profile deleted), and a press of the simulated
// key comes out of the simulated virtual device as the assigned key. What
// reaches the keyboard is read from the simulator's transfer log, what the
// virtual device emits from its output log. Exits 77 (skipped) without
// Xvfb, xdotool or the PNG to PPM converter.
#include "app/tests/GuiFlowRig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuillonFlows;

// Places on the key page, in the main window's coordinates.
constexpr Spot kAddProfile{125, 75};
constexpr Spot kDeleteProfile{160, 75};
constexpr Spot kViewKeyA{457, 267};
constexpr Spot kPickerF1{434, 501};
constexpr Area kProfileList{80, 100, 240, 300};
constexpr Area kViewAroundA{430, 245, 55, 45};
constexpr Area kPickerAroundF1{410, 485, 50, 35};
constexpr Spot kViewKeyB{628, 305};
// The key menu: items 35 px high below a 6 px margin; the third is the
// shortcut. The custom key dialog is 660 x 360 with Apply at its foot.
constexpr Spot kMenuShortcut{60, 6 + 35 * 2 + 17};
constexpr Spot kDialogApply{545, 317};
// The message box is 380 x 200; Yes is the left button at its foot.
constexpr Spot kBoxYes{380 / 2 - 70, 200 - 25};

// Key B is usage 5; select all (shortcut 1) is left Ctrl (evdev 29) with A.
constexpr const char* kKeyBDown = "key 5 down";
constexpr const char* kKeyBUp = "key 5 up";
constexpr const char* kOutCtrlThenA = "key 29 down\nkey 30 down";
// Key A is HID usage 4 on the keyboard and evdev code 30 on the virtual
// device; F1 is usage 58 (0x3a), evdev 59.
constexpr const char* kKeyADown = "key 4 down";
constexpr const char* kKeyAUp = "key 4 up";
constexpr const char* kOutA = "key 30 down";
constexpr const char* kOutF1 = "key 59 down";
// Remap slot 1: key 4 becomes usage 0x3a.
constexpr const char* kRemapAToF1 = "set_feature main 07 fa 01 01 04 01 3a 01";

class KeyFlowTest : public GuiFlowTest {
protected:
    void SetUp() override {
        GuiFlowTest::SetUp();
        env.Set("QUILLON_SIM_OUTPUT", Output().string());
    }
    fs::path Output() const { return home.Home() / "virtual-device.log"; }
    std::string OutputText() const {
        std::ifstream in(Output());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Presses and releases a key (A unless told) on the simulated keyboard
    // and waits for `expected` to come out of the virtual device (after
    // what came before).
    bool PressAndSee(const std::string& expected, const char* down = kKeyADown,
                     const char* up = kKeyAUp) {
        const std::size_t before = OutputText().size();
        if (!Control(down) || !Control(up)) {
            return false;
        }
        return WaitFor([&] {
            const std::string text = OutputText();
            return text.size() > before && text.find(expected, before) != std::string::npos;
        });
    }
};

TEST_F(KeyFlowTest, AKeyGivenAFunctionInThePickerComesOutAsThatKey) {
    const pid_t pid = Start();
    ASSERT_TRUE(ShowUp(pid));
    ASSERT_TRUE(ChooseKeyboard());
    ASSERT_TRUE(PressAndSee(kOutA)) << OutputText();

    // A new profile for the assignment, then key A in the view and F1 in
    // the picker, which marks its item.
    ASSERT_TRUE(ClickChanging(kAddProfile, kProfileList));
    ASSERT_TRUE(ClickChanging(kViewKeyA, kViewAroundA));
    ASSERT_TRUE(ClickChanging(kPickerF1, kPickerAroundF1));
    Whole("assigned");
    ASSERT_TRUE(PressAndSee(kOutF1)) << OutputText();
    EXPECT_EQ(LogText().find(kRemapAToF1), std::string::npos)
        << "an assignment alone writes nothing to the keyboard";

    // Another profile, deleted again: the keyboard's tables are rewritten
    // for the profile that holds the assignment.
    ASSERT_TRUE(ClickChanging(kAddProfile, kProfileList));
    ASSERT_TRUE(ClickUntil(window, kDeleteProfile, [&] { return IsVisible(pid, "MessageBox"); }));
    const std::string box = WindowOf(pid, "MessageBox");
    ASSERT_FALSE(box.empty());
    ASSERT_TRUE(ClickUntil(box, kBoxYes, [&] { return !IsVisible(pid, "MessageBox"); }));
    EXPECT_TRUE(WaitFor([&] { return LogText().find(kRemapAToF1) != std::string::npos; }))
        << LogText().substr(0, 2000);
    Whole("after-delete");
    EXPECT_TRUE(PressAndSee(kOutF1)) << OutputText();

    kill(pid, SIGTERM);
    Ended(pid, 0);
}

TEST_F(KeyFlowTest, TheKeyMenuGivesAKeyABuiltInShortcut) {
    const pid_t pid = Start();
    ASSERT_TRUE(ShowUp(pid));
    ASSERT_TRUE(ChooseKeyboard());
    ASSERT_TRUE(WaitFor([&] {
        return QuillonTesting::RunProgram({"xdotool", "mousemove", "--window", window,
                                           std::to_string(kViewKeyB.x), std::to_string(kViewKeyB.y),
                                           "click", "3"}) == 0 &&
               WaitFor([&] { return IsVisible(pid, "Menu Window"); }, kClickAgainAfter);
    }));
    const std::string menu = WindowOf(pid, "Menu Window");
    ASSERT_FALSE(menu.empty());
    Whole("key-menu");
    ASSERT_TRUE(ClickUntil(menu, kMenuShortcut, [&] { return IsVisible(pid, "CustomKeyDlg"); }));
    const std::string dialog = WindowOf(pid, "CustomKeyDlg");
    ASSERT_FALSE(dialog.empty());
    Whole("shortcut-dialog");
    ASSERT_TRUE(ClickUntil(dialog, kDialogApply, [&] { return !IsVisible(pid, "CustomKeyDlg"); }));
    EXPECT_TRUE(PressAndSee(kOutCtrlThenA, kKeyBDown, kKeyBUp)) << OutputText();

    kill(pid, SIGTERM);
    Ended(pid, 0);
}

} // namespace

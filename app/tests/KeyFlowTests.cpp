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
// The message box is 380 x 200; Yes is the left button at its foot.
constexpr Spot kBoxYes{380 / 2 - 70, 200 - 25};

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
    // Presses and releases key A on the simulated keyboard and waits for
    // `expected` to come out of the virtual device (after what came before).
    bool PressAndSee(const std::string& expected) {
        const std::size_t before = OutputText().size();
        if (!Control(kKeyADown) || !Control(kKeyAUp)) {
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

} // namespace

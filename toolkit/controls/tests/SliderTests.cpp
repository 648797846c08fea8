// The slider: press, drag, wheel and keys, with its limits and the
// notifications each sends; its thumb frames.
#include "toolkit/controls/tests/ControlsTest.h"

#include "toolkit/platform/Messages.h"

namespace VellumUI::Testing {
namespace {

class SliderTest : public ControlsTest {
protected:
    // 236 pixels of span with the default 36-pixel thumb.
    const Rect kSlider{20, 40, 20 + 236 + 36, 100};
    // Id 30; enabled is passed through as the creation flag.
    MSlider* AddSlider(int enabled = 1) {
        return Make<MSlider>(L"MSlider", 30, kSlider, L"", 1, enabled);
    }
};

TEST_F(SliderTest, PressJumpsToThePointerAndReleaseReports) {
    MSlider* slider = AddSlider();
    ASSERT_EQ(slider->GetSpan(), 236);
    // x = 138 is 118 pixels into the 236-pixel span, its middle; with the range 0 to 10 seen in
    // SetProgressKeepsItsLimits, that gives 5.
    Move(20 + 118, 50);
    Down(20 + 118, 50);
    EXPECT_EQ(slider->GetProgress(), 5);
    ASSERT_EQ(dialog->notifications.size(), 1u);
    // The press sends code 8 with the new value; the release adds code 2.
    EXPECT_EQ(dialog->notifications[0].code, 8u);
    EXPECT_EQ(dialog->notifications[0].wParam, 5u);
    EXPECT_EQ(dialog->notifications[0].id, 30u);
    // The thumb is now under the pointer: dragging.
    EXPECT_EQ(slider->GetThumbState(), 2);
    Up(20 + 118, 50);
    EXPECT_EQ(Codes(), (std::vector<unsigned>{8, 2}));
}

TEST_F(SliderTest, DraggingReportsEachNewValueAndStaysWithinLimits) {
    MSlider* slider = AddSlider();
    // The thumb at 0 covers x 20 to 56, so (25, 50) presses on it.
    Move(25, 50); // over the thumb at 0
    Down(25, 50);
    EXPECT_EQ(slider->GetThumbState(), 2);
    struct Step {
        int x;
        int value;
    };
    // x 390 is past the right end and clamps to 10; x 0 is past the left end and clamps to 0.
    const std::vector<Step> steps = {{20 + 60, 2}, {20 + 200, 9}, {390, 10}, {0, 0}};
    for (const auto& s : steps) {
        Move(s.x, 50);
        EXPECT_EQ(slider->GetProgress(), s.value) << "x " << s.x;
        EXPECT_EQ(dialog->notifications.back().wParam, static_cast<WPARAM>(s.value));
    }
    // The same value again sends nothing.
    const size_t before = dialog->notifications.size();
    // The value is already 0 here, so this drag move sends nothing new.
    Move(1, 200); // outside the slider: still dragging
    EXPECT_EQ(dialog->notifications.size(), before);
    Up(1, 200);
    // The release ends the drag with code 2.
    EXPECT_EQ(dialog->notifications.back().code, 2u);
}

TEST_F(SliderTest, WheelAndArrowsStepWithinTheRange) {
    MSlider* slider = AddSlider();
    struct Case {
        int start;
        std::function<void()> act;
        int value;
        bool notifies;
    };
    // Each notch or arrow key steps by one; at the maximum or minimum the value stays and nothing
    // is sent.
    const std::vector<Case> cases = {
        {5, [&] { headless->Wheel(hwnd, -120, 100, 50); }, 4, true}, // toward the user
        {5, [&] { headless->Wheel(hwnd, 120, 100, 50); }, 6, true},
        {10, [&] { headless->Wheel(hwnd, 120, 100, 50); }, 10, false}, // at the maximum
        {0, [&] { headless->Wheel(hwnd, -120, 100, 50); }, 0, false},
        {5, [&] { Key(VK_RIGHT); }, 6, true},
        {5, [&] { Key(VK_LEFT); }, 4, true},
    };
    Move(100, 50);
    // The click gives the slider focus so the arrow keys reach it; any value it sets is reset by
    // SetProgress in each case.
    Down(100, 50); // focus it
    Up(100, 50);
    for (const auto& c : cases) {
        slider->SetProgress(c.start);
        // Cleared after SetProgress, so only the case's own action is counted.
        dialog->notifications.clear();
        c.act();
        Pump();
        EXPECT_EQ(slider->GetProgress(), c.value);
        EXPECT_EQ(Codes(), c.notifies ? std::vector<unsigned>{2} : std::vector<unsigned>{});
    }
}

TEST_F(SliderTest, SetProgressKeepsItsLimits) {
    MSlider* slider = AddSlider();
    // 20 clamps to 10 and returns it, putting the thumb's left edge 236 pixels in, at the end of
    // the span.
    EXPECT_EQ(slider->SetProgress(20), 10);
    EXPECT_EQ(slider->GetThumbRect().left, kSlider.left + 236);
    // -1 leaves the value at 10 rather than clamping it to 0.
    EXPECT_EQ(slider->SetProgress(-1), 10);
    EXPECT_EQ(slider->SetProgress(0), 0);
    EXPECT_EQ(slider->GetThumbRect().left, kSlider.left);
    // SetProgress from code sends no notification.
    EXPECT_TRUE(dialog->notifications.empty());
}

TEST_F(SliderTest, DisabledSliderIgnoresEverything) {
    MSlider* slider = AddSlider(0);
    Move(100, 50);
    Down(100, 50);
    Up(100, 50);
    headless->Wheel(hwnd, 120, 100, 50);
    Pump();
    EXPECT_EQ(slider->GetProgress(), 0);
    EXPECT_TRUE(dialog->notifications.empty());
}

TEST_F(SliderTest, HoverShowsTheSecondThumbFrame) {
    ImagePtr thumb = Skin(L"img_thumb.png");
    ASSERT_TRUE(thumb);
    MSlider* slider = AddSlider();
    ASSERT_TRUE(slider->SetThumbImage(L"img_thumb.png"));
    // A background is set as well, so the thumb is drawn over it.
    ASSERT_TRUE(slider->SetImage(L"img_slider_back.png", 1));
    slider->SetProgress(5);
    const Rect t = slider->GetThumbRect();
    const int w = t.Width(), h = t.Height();
    for (int hover = 0; hover < 2; ++hover) {
        // Round 0 puts the pointer at (400, 250), off the slider; round 1 puts it on the thumb's
        // centre.
        Move(hover ? t.left + w / 2 : 400, hover ? t.top + h / 2 : 250);
        Frame();
        EXPECT_TRUE(ShowsFrame(thumb.get(), hover * w, w, h, {t.left, t.top}));
        // The other frame must not match, so the check really tells the two frames apart.
        EXPECT_FALSE(ShowsFrame(thumb.get(), (1 - hover) * w, w, h, {t.left, t.top}));
    }
}

} // namespace
} // namespace VellumUI::Testing

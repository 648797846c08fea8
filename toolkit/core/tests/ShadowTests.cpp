// The drop shadow: its limits, how it follows its window, how it fades.
#include "toolkit/core/MShadow.h"
#include "toolkit/core/tests/TestControls.h"

namespace VellumUI::Testing {
namespace {

using ShadowTest = HeadlessTest;

// Each rejected call returns false and leaves the geometry as it was. The accepted ranges shown
// are -35 to 35 for size and offsets, 0 to 35 for sharpness and 0 to 255 for darkness.
TEST_F(ShadowTest, SettersRefuseValuesOutsideTheirRangesAndKeepTheOldOnes) {
    MShadow shadow;
    const Rect target{100, 100, 200, 200};
    const Rect before = shadow.ShadowRectFor(target);
    const struct {
        const char* name;
        std::function<bool()> set;
        bool accepted;
    } cases[] = {
        {"size 36", [&] { return shadow.SetSize(36); }, false},
        {"size -36", [&] { return shadow.SetSize(-36); }, false},
        {"sharpness -1", [&] { return shadow.SetSharpness(-1); }, false},
        {"sharpness 36", [&] { return shadow.SetSharpness(36); }, false},
        {"darkness -1", [&] { return shadow.SetDarkness(-1); }, false},
        {"darkness 256", [&] { return shadow.SetDarkness(256); }, false},
        {"offset 36", [&] { return shadow.SetPosition(36, 0); }, false},
        {"offset -36", [&] { return shadow.SetPosition(0, -36); }, false},
        {"darkness 255", [&] { return shadow.SetDarkness(255); }, true},
        {"darkness 0", [&] { return shadow.SetDarkness(0); }, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set(), c.accepted) << c.name;
    }
    // Darkness changes, even when accepted, do not move the rectangle.
    EXPECT_EQ(shadow.ShadowRectFor(target), before);
    // The limits themselves are allowed.
    EXPECT_TRUE(shadow.SetSize(-35));
    EXPECT_TRUE(shadow.SetSharpness(35));
    EXPECT_TRUE(shadow.SetPosition(-35, 35));
    // Size -35 plus sharpness 35 grows it by 0, so only the offset applies: 100 - 35 = 65 and 100
    // + 35 = 135 for the corner, 200 - 35 = 165 and 200 + 35 = 235 for the far edges.
    EXPECT_EQ(shadow.ShadowRectFor(target), (Rect{65, 135, 165, 235}));
}

TEST_F(ShadowTest, TheShadowFollowsItsWindowAndEndsWithIt) {
    MShadow* shadow = dialog->CreateShadow();
    ASSERT_NE(shadow, nullptr);
    // A second call returns the same shadow.
    EXPECT_EQ(dialog->CreateShadow(), shadow); // one per window
    const HWND own = shadow->GetSafeHwnd();
    // Offset 5, 5 and grown by size 0 + sharpness 5.
    EXPECT_EQ(headless->GetWindowRect(own), (Rect{100, 100, 510, 410}));
    EXPECT_TRUE(headless->IsWindowVisible(own));
    // Showing the shadow leaves the dialog in the foreground.
    EXPECT_EQ(headless->GetForegroundWindow(), hwnd);

    // The window's 400 by 300 box gains 5 of offset and 5 of growth on the right and bottom: 600 +
    // 10 = 610, 450 + 10 = 460.
    dialog->MoveWindow({200, 150, 600, 450});
    EXPECT_EQ(headless->GetWindowRect(own), (Rect{200, 150, 610, 460}));
    const struct {
        int cmd;
        bool shown;
    } steps[] = {{SW_HIDE, false}, {SW_SHOW, true}};
    for (const auto& s : steps) {
        dialog->ShowWindow(s.cmd);
        EXPECT_EQ(headless->IsWindowVisible(own), s.shown) << s.cmd;
    }

    // Solid darkness 200 inside, fading over the 5 outer pixels.
    headless->RunFor(20);
    const int middle = 155;
    // In the 410 px shadow, the sixth pixel from the right carries the full darkness of 200. The
    // outermost pixel carries a sixth of it: 200 * 1 / 6 = 33.
    EXPECT_EQ(headless->PixelAt(own, 410 - 6, middle) >> 24, 200u);
    EXPECT_EQ(headless->PixelAt(own, 410 - 1, middle) >> 24, 200u * 1 / 6);
    EXPECT_LT(headless->PixelAt(own, 410 - 3, middle) >> 24, 200u);

    // Destroying the dialog takes its shadow window with it.
    dialog.reset();
    EXPECT_FALSE(headless->IsWindow(own));
}

} // namespace
} // namespace VellumUI::Testing

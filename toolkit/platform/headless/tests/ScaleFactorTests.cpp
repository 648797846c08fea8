// The window's scale factor on the headless back end: the setting tests
// use, the change notice and the picture kept at its full pixel size.
#include "toolkit/platform/CairoHandles.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace VellumUI {
namespace {

// Window procedure that records the wParam of each WM_SCALECHANGED in arrival order and passes
// every message on to the platform's default procedure, so platform must be set before any message
// can arrive.
struct ScaleRecorder : WindowProc {
    HeadlessPlatform* platform = nullptr;
    std::vector<WPARAM> scales;
    LRESULT WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SCALECHANGED) {
            scales.push_back(wParam);
        }
        return platform->DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

// Registers "ScaleProbe", then creates and shows a 40 × 30 window at the origin; proc.platform is
// set before CreateWindow so that messages sent while the window is created or shown can be
// forwarded.
HWND MakeProbe(HeadlessPlatform& platform, ScaleRecorder& proc) {
    proc.platform = &platform;
    platform.RegisterClass(L"ScaleProbe");
    WindowParams params;
    params.className = L"ScaleProbe";
    params.rect = {0, 0, 40, 30};
    const HWND hwnd = platform.CreateWindow(params, &proc);
    platform.ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

TEST(HeadlessScale, ChangesNotifyOnceInvalidateTheWindowAndStayWithinRange) {
    HeadlessPlatform platform;
    ScaleRecorder proc;
    const HWND hwnd = MakeProbe(platform, proc);
    EXPECT_EQ(platform.GetScaleFactor(hwnd), 1);
    EXPECT_TRUE(proc.scales.empty()); // the first scale comes without a notice
    // Painting empties the update region, so the update rect checked after the scale change comes
    // from that change alone.
    platform.BeginPaint(hwnd);
    ASSERT_TRUE(platform.GetUpdateRect(hwnd).IsEmpty());

    // The call without a window argument must reach the probe; the repeated value must not add a
    // second notice.
    platform.SetScaleFactor(2);
    platform.SetScaleFactor(2); // no change, no notice
    EXPECT_EQ(platform.GetScaleFactor(hwnd), 2);
    EXPECT_EQ(proc.scales, std::vector<WPARAM>{2});
    // A scale change is expected to invalidate the whole 40 × 30 client area.
    EXPECT_EQ(platform.GetUpdateRect(hwnd), (Rect{0, 0, 40, 30}));

    // One window alone moves to another screen; out-of-range values clamp.
    platform.SetScaleFactor(hwnd, 9);
    // 9 clamps to WindowSystem::kMaxScale and 0 clamps to 1; each differs from the scale before
    // it, so each sends one notice.
    platform.SetScaleFactor(hwnd, 0);
    EXPECT_EQ(proc.scales, (std::vector<WPARAM>{2, WindowSystem::kMaxScale, 1}));
    EXPECT_EQ(platform.GetScaleFactor(kNoWindow), 1);
}

// Each case sets the variable before a fresh platform is built: "2" and "3" are taken, while "0",
// "2x", empty and "99" all fall back to 1.
TEST(HeadlessScale, TheEnvironmentSetsTheFirstScaleAndBadValuesAreIgnored) {
    struct Case {
        const char* value;
        int scale;
    };
    for (const Case& c :
         {Case{"2", 2}, Case{"3", 3}, Case{"0", 1}, Case{"2x", 1}, Case{"", 1}, Case{"99", 1}}) {
        // The third argument 1 overwrites the value left by the previous case.
        setenv("QUILLON_HEADLESS_SCALE", c.value, 1);
        HeadlessPlatform platform;
        ScaleRecorder proc;
        const HWND hwnd = MakeProbe(platform, proc);
        EXPECT_EQ(platform.GetScaleFactor(hwnd), c.scale) << '"' << c.value << '"';
    }
    // Removed so that later tests in the same process start at the default scale.
    unsetenv("QUILLON_HEADLESS_SCALE");
}

TEST(HeadlessScale, APresentedPictureKeepsItsPixelsAndIsReadAtLogicalPoints) {
    HeadlessPlatform platform;
    ScaleRecorder proc;
    const HWND hwnd = MakeProbe(platform, proc);
    platform.SetScaleFactor(2);
    // 40 × 30 logical at scale 2; one device pixel at logical (5, 5) is
    // white, the rest red.
    CairoSurfacePtr picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 60));
    // With device scale 2, drawing coordinates are logical: the 80 × 60 pixel surface is addressed
    // as 40 × 30.
    cairo_surface_set_device_scale(picture.get(), 2, 2);
    {
        CairoContextPtr cr(cairo_create(picture.get()));
        cairo_set_source_rgb(cr.get(), 1, 0, 0);
        cairo_paint(cr.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        // A 0.5 × 0.5 logical square at (5, 5) covers exactly device pixel (10, 10).
        cairo_rectangle(cr.get(), 5, 5, 0.5, 0.5);
        cairo_fill(cr.get());
    }
    // Flushing completes cairo's pending drawing so the pixel data the platform reads is final.
    cairo_surface_flush(picture.get());
    platform.PresentPicture(hwnd, picture.get(), {0, 0, 40, 30}, false);
    cairo_surface_t* shown = platform.GetPicture(hwnd);
    ASSERT_NE(shown, nullptr);
    // A width of 80 shows the picture kept at full pixel size, while PictureSize reports the
    // logical 40 × 30.
    EXPECT_EQ(cairo_image_surface_get_width(shown), 80);
    EXPECT_EQ(PictureSize(shown), (Size{40, 30}));
    EXPECT_EQ(PictureScale(shown), 2);
    // PixelAt takes logical points: (5, 5) reads device pixel (10, 10), which is white; (6, 5)
    // reads (12, 10), which is red; (40, 0) lies past the logical width and reads 0.
    EXPECT_EQ(platform.PixelAt(hwnd, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(platform.PixelAt(hwnd, 6, 5), 0xFFFF0000u);
    EXPECT_EQ(platform.PixelAt(hwnd, 39, 29), 0xFFFF0000u);
    EXPECT_EQ(platform.PixelAt(hwnd, 40, 0), 0u);
}

} // namespace
} // namespace VellumUI

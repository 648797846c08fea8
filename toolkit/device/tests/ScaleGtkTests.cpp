// The keyboard view and the key function picker in a real window on a
// screen at 200 % (GDK_SCALE=2 on a private Xvfb of 2560 × 1440 pixels):
// xdotool clicks a key and a picker item at their positions on the screen,
// twice their layout coordinates, and the controls report the right ones;
// the screen shows the window as the headless back end draws it at scale 2.
// Exits with 77 (skipped) without Xvfb or xdotool; skipped when GTK or the
// server was started otherwise earlier in the same process.
#include "toolkit/core/ArtScale.h"
#include "toolkit/core/tests/TestControls.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/device/tests/DeviceXServer.h"
#include "toolkit/device/tests/ViewLoad.h"

#include <cairo.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace VellumUI::Testing {
namespace {

constexpr int kScreenScale = 2;
constexpr QuillonTesting::ScreenSize kDenseScreen{2560, 1440};
constexpr unsigned kScaleViewId = 410;
constexpr unsigned kScalePickerId = 411;
constexpr int kPickerQ = 20; // the picker's value of the Q key
constexpr Rect kDenseWindow{20, 20, 1000, 720};

struct DenseWindow {
    Quillon::KeyboardDef def;
    KeyboardCtrl* view = nullptr;
    KeyFuncControl* picker = nullptr;
};

// The keyboard view over the shipped layout above the function picker.
void BuildDenseWindow(TestDialog& dialog, DenseWindow& w) {
    ASSERT_NE(dialog.Create(kNoWindow, L"Dense", 0, 0, kDenseWindow), kNoWindow);
    w.view = dynamic_cast<KeyboardCtrl*>(dialog.CreateControl(
        KeyboardCtrl::kClassName, kScaleViewId, {20, 40, 940, 360}, L"", 1, 1));
    ASSERT_NE(w.view, nullptr);
    LoadIntoView(w.def, *w.view);
    w.view->SetKeyboardCtrlMode(KeyboardCtrl::kModeSelect);
    auto* page =
        static_cast<MPanel*>(dialog.CreateControl(L"TestPage", 50, {0, 380, 980, 700}, L"", 1, 1));
    ASSERT_NE(page, nullptr);
    w.picker = dynamic_cast<KeyFuncControl*>(page->CreateControl(
        KeyFuncControl::kClassName, kScalePickerId, {20, 390, 940, 670}, L"", 1, 1));
    ASSERT_NE(w.picker, nullptr);
    w.picker->InitItemInfo();
    dialog.ShowWindow(SW_SHOW);
}

// Pixels of two same-sized pictures that differ by more than rounding; -1
// when the sizes differ.
long CountDiffering(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int width = cairo_image_surface_get_width(a);
    const int height = cairo_image_surface_get_height(a);
    if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) {
        return -1;
    }
    constexpr int kRounding = 2;
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        const auto* ra = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        const auto* rb = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < width; ++x) {
            for (int shift = 0; shift < 24; shift += 8) {
                if (std::abs(int((ra[x] >> shift) & 0xFF) - int((rb[x] >> shift) & 0xFF)) >
                    kRounding) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

TEST(ScaleOnX, TheScreenShowsEveryPixelAndClicksReachTheirScaledPositions) {
    if (!X::OnPath("Xvfb") || !X::OnPath("xdotool")) {
        std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
        std::fflush(stderr);
        _exit(X::kSkipped);
    }
    // Read by GDK when the platform starts.
    setenv("GDK_SCALE", std::to_string(kScreenScale).c_str(), 1);
    if (!QuillonTesting::EnsurePrivateXServer(kDenseScreen)) {
        GTEST_SKIP() << "this process runs an X server of another size";
    }
    std::unique_ptr<Platform> created = CreatePlatform("gtk");
    ASSERT_NE(created, nullptr);
    Platform* gtk = created.get();
    Platform::Install(std::move(created));
    RegisterTestControls();
    RegisterDeviceControls();
    const std::filesystem::path shotPath =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gtk_dense_window@2x.png";
    {
        TestDialog dialog;
        DenseWindow w;
        ASSERT_NO_FATAL_FAILURE(BuildDenseWindow(dialog, w));
        if (gtk->GetScaleFactor(dialog.GetSafeHwnd()) != kScreenScale) {
            GTEST_SKIP() << "GTK was started at another scale in this process";
        }
        KeyboardCtrl* view = w.view;
        KeyFuncControl* picker = w.picker;
        X::Loop(*gtk, dialog, 500);

        const Rect at = dialog.GetWindowRect();
        // The screen's pixels of the window: twice its size each way.
        auto* platform = dynamic_cast<GtkPlatform*>(gtk);
        ASSERT_NE(platform, nullptr);
        ASSERT_TRUE(platform->CaptureScreen(at, shotPath.string()));
        // The window's pictures lie in memory the X server reads (shared
        // memory where it has it) also at twice the pixels.
        cairo_surface_t* picture =
            platform->CreatePicture(dialog.GetSafeHwnd(), 10, 10, kScreenScale);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(picture), 10 * kScreenScale);
        EXPECT_EQ(GetSurfaceScale(picture), kScreenScale);
        cairo_surface_destroy(picture);
        // Where a point of the window's layout lies on the screen's pixels.
        auto clickAt = [&](const Rect& r) {
            const int x = (at.left + (r.left + r.right) / 2) * kScreenScale;
            const int y = (at.top + (r.top + r.bottom) / 2) * kScreenScale;
            X::Tool(*gtk, dialog,
                    {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        };
        const std::vector<KEY_INFO> keys = view->GetKeyItems();
        ASSERT_GT(keys.size(), 30u);
        const int key = 30; // any key away from the view's edges
        clickAt(view->GetKeyWindowRect(key));
        X::Loop(*gtk, dialog, 3000, [&] {
            for (const Notification& n : dialog.With(KeyboardCtrl::kNotifyKeyClick)) {
                if (n.id == kScaleViewId) {
                    return true;
                }
            }
            return false;
        });
        const auto clicks = dialog.With(KeyboardCtrl::kNotifyKeyClick);
        ASSERT_FALSE(clicks.empty());
        EXPECT_EQ(clicks.back().id, kScaleViewId);
        EXPECT_EQ(clicks.back().wParam, static_cast<WPARAM>(key));
        EXPECT_EQ(view->GetCurrentKeyValue(), keys[key].keyValue);

        const std::vector<KeyFuncItem> items = picker->GetItems();
        int q = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].value == kPickerQ) {
                q = static_cast<int>(i);
            }
        }
        ASSERT_GE(q, 0);
        clickAt(picker->GetItemWindowRect(q));
        X::Loop(*gtk, dialog, 3000, [&] {
            const auto downs = dialog.With(kNotifyButtonDown);
            return !downs.empty() && downs.back().id == kScalePickerId;
        });
        const auto downs = dialog.With(kNotifyButtonDown);
        ASSERT_FALSE(downs.empty());
        EXPECT_EQ(downs.back().id, kScalePickerId);
        EXPECT_EQ(downs.back().wParam, static_cast<WPARAM>(q));
    }

    // The window drawn without a display at scale 2 is what the screen
    // showed, pixel for pixel: GTK stretched nothing.
    auto headlessOwned = std::make_unique<HeadlessPlatform>();
    HeadlessPlatform* headless = headlessOwned.get();
    headless->SetScaleFactor(kScreenScale);
    Platform::Install(std::move(headlessOwned));
    {
        TestDialog same;
        DenseWindow w;
        ASSERT_NO_FATAL_FAILURE(BuildDenseWindow(same, w));
        headless->RunFor(20);
        cairo_surface_t* shot = cairo_image_surface_create_from_png(shotPath.c_str());
        ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(shot), kDenseWindow.Width() * kScreenScale);
        EXPECT_EQ(CountDiffering(shot, headless->GetPicture(same.GetSafeHwnd())), 0);
        cairo_surface_destroy(shot);
    }
    Platform::Install(nullptr);
    SetArtScale(1);
    unsetenv("GDK_SCALE");
}

} // namespace
} // namespace VellumUI::Testing

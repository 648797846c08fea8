// The keyboard view and the key function picker in a real window on a
// screen at 200 % (GDK_SCALE=2 on a private Xvfb of 2560 × 1440 pixels):
// xdotool clicks a key and a picker item at their positions on the screen,
// twice their layout coordinates, and the controls report the right ones.
// Exits with 77 (skipped) without Xvfb or xdotool; skipped when GTK or the
// server was started otherwise earlier in the same process.
#include "toolkit/core/tests/TestControls.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/device/tests/DeviceXServer.h"
#include "toolkit/device/tests/ViewLoad.h"

#include <cstdlib>
#include <string>

namespace VellumUI::Testing {
namespace {

constexpr int kScreenScale = 2;
constexpr QuillonTesting::ScreenSize kDenseScreen{2560, 1440};
constexpr unsigned kScaleViewId = 410;
constexpr unsigned kScalePickerId = 411;
constexpr int kPickerQ = 20; // the picker's value of the Q key

TEST(ScaleOnX, AKeyAndAPickerItemAreClickedAtTheirScaledPositions) {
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
    {
        TestDialog dialog;
        ASSERT_NE(dialog.Create(kNoWindow, L"Dense", 0, 0, {20, 20, 1000, 720}), kNoWindow);
        if (gtk->GetScaleFactor(dialog.GetSafeHwnd()) != kScreenScale) {
            GTEST_SKIP() << "GTK was started at another scale in this process";
        }
        Quillon::KeyboardDef def;
        auto* view = dynamic_cast<KeyboardCtrl*>(dialog.CreateControl(
            KeyboardCtrl::kClassName, kScaleViewId, {20, 40, 940, 360}, L"", 1, 1));
        ASSERT_NE(view, nullptr);
        LoadIntoView(def, *view);
        view->SetKeyboardCtrlMode(KeyboardCtrl::kModeSelect);
        auto* page = static_cast<MPanel*>(
            dialog.CreateControl(L"TestPage", 50, {0, 380, 980, 700}, L"", 1, 1));
        ASSERT_NE(page, nullptr);
        auto* picker = dynamic_cast<KeyFuncControl*>(page->CreateControl(
            KeyFuncControl::kClassName, kScalePickerId, {20, 390, 940, 670}, L"", 1, 1));
        ASSERT_NE(picker, nullptr);
        picker->InitItemInfo();
        dialog.ShowWindow(SW_SHOW);
        X::Loop(*gtk, dialog, 500);

        const Rect at = dialog.GetWindowRect();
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
    Platform::Install(nullptr);
    unsetenv("GDK_SCALE");
}

} // namespace
} // namespace VellumUI::Testing

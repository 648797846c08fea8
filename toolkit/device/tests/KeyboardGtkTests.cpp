// The keyboard view in a real window on a private X server: three keys of
// the shipped layout clicked with xdotool reach the dialog with their key
// codes, and the idle window costs no CPU. Exits with 77 (skipped) without
// Xvfb or xdotool.
#include "toolkit/device/tests/DeviceTestSupport.h"

#include "toolkit/device/tests/DeviceXServer.h"

#include <ctime>

namespace VellumUI::Testing {
namespace {

constexpr unsigned kGtkViewId = 400;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(KeyboardViewOnX, ClickedKeysReachTheDialogWithTheirCodes) {
    Platform* gtk = nullptr;
    ASSERT_NO_FATAL_FAILURE(X::StartGtkOnDefaultScreen(gtk));
    RegisterTestControls();
    RegisterDeviceControls();
    {
        TestDialog dialog;
        ASSERT_NE(dialog.Create(kNoWindow, L"Keyboard", 0, 0, {20, 20, 980, 400}), kNoWindow);
        auto* view = dynamic_cast<KeyboardCtrl*>(dialog.CreateControl(
            KeyboardCtrl::kClassName, kGtkViewId, {20, 30, 940, 350}, L"", 1, 1));
        ASSERT_NE(view, nullptr);
        Quillon::KeyboardDef def;
        LoadIntoView(def, *view);
        view->SetKeyboardCtrlMode(KeyboardCtrl::kModeSelect);
        const std::vector<KEY_INFO> keys = view->GetKeyItems();
        ASSERT_EQ(keys.size(), 105u);
        dialog.ShowWindow(SW_SHOW);
        X::Loop(*gtk, dialog, 500);
        const Rect at = dialog.GetWindowRect();

        // Esc, the middle of the keyboard and the last key of the layout.
        const int picks[] = {0, 52, 104};
        for (int pick : picks) {
            const Rect r = view->GetKeyWindowRect(pick);
            const int x = at.left + (r.left + r.right) / 2;
            const int y = at.top + (r.top + r.bottom) / 2;
            const size_t before = dialog.With(KeyboardCtrl::kNotifyKeyClick).size();
            ASSERT_EQ(X::Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
                              "1"}),
                      0);
            X::Loop(*gtk, dialog, 3000,
                    [&] { return dialog.With(KeyboardCtrl::kNotifyKeyClick).size() > before; });
            const auto clicks = dialog.With(KeyboardCtrl::kNotifyKeyClick);
            ASSERT_EQ(clicks.size(), before + 1) << pick;
            EXPECT_EQ(clicks.back().id, kGtkViewId);
            EXPECT_EQ(clicks.back().wParam, static_cast<WPARAM>(pick));
            EXPECT_EQ(clicks.back().lParam, static_cast<LPARAM>(keys[pick].keyValue));
        }

        // With the window's tick running but no preview playing, the view
        // costs nothing while the window idles.
        dialog.SetMTimer(10);
        X::Loop(*gtk, dialog, 200);
        const double before = CpuSeconds();
        X::Loop(*gtk, dialog, 1000);
        const double used = CpuSeconds() - before;
        std::printf("idle CPU over 1 s with the tick running: %.4f s\n", used);
        EXPECT_LT(used, 0.05);
        dialog.KillMTimer();
    }
    Platform::Install(nullptr);
}

} // namespace
} // namespace VellumUI::Testing

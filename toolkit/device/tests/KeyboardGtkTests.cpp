// The keyboard view in a real window on a private X server: three keys of
// the shipped layout clicked with xdotool reach the dialog with their key
// codes, and the idle window costs no CPU. Exits with 77 (skipped) without
// Xvfb or xdotool.
#include "toolkit/device/tests/DeviceTestSupport.h"

#include "toolkit/platform/select/PlatformSelect.h"
#include "tools/testing/XServer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>

extern char** environ;

namespace VellumUI::Testing {
namespace {

constexpr unsigned kViewId = 400;

int RunTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs the loop for at most `ms` or until `done`.
template <typename Done> void RunLoop(Platform& platform, MDialog& dialog, unsigned ms, Done done) {
    constexpr WPARAM kStopTimer = 4000;
    platform.SetTimer(dialog.GetSafeHwnd(), kStopTimer, ms);
    Msg msg;
    while (!done() && platform.GetMessage(msg)) {
        if (msg.message == WM_TIMER && msg.wParam == kStopTimer) {
            break;
        }
        if (!dialog.PreTranslateMessage(msg)) {
            platform.DispatchMessage(msg);
        }
    }
    platform.KillTimer(dialog.GetSafeHwnd(), kStopTimer);
}

TEST(KeyboardViewOnX, ClickedKeysReachTheDialogWithTheirCodes) {
    if (!QuillonTesting::OnPath("Xvfb") || !QuillonTesting::OnPath("xdotool")) {
        std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
        std::fflush(stderr);
        _exit(QuillonTesting::kSkipped);
    }
    ASSERT_TRUE(QuillonTesting::EnsurePrivateXServer());
    std::unique_ptr<Platform> created = CreatePlatform("gtk");
    ASSERT_NE(created, nullptr);
    Platform* gtk = created.get();
    Platform::Install(std::move(created));
    RegisterTestControls();
    RegisterDeviceControls();
    {
        TestDialog dialog;
        ASSERT_NE(dialog.Create(kNoWindow, L"Keyboard", 0, 0, {20, 20, 980, 400}), kNoWindow);
        auto* view = dynamic_cast<KeyboardCtrl*>(
            dialog.CreateControl(KeyboardCtrl::kClassName, kViewId, {20, 30, 940, 350}, L"", 1, 1));
        ASSERT_NE(view, nullptr);
        Quillon::KeyboardDef def;
        LoadIntoView(def, *view);
        view->SetKeyboardCtrlMode(KeyboardCtrl::kModeSelect);
        const std::vector<KEY_INFO> keys = view->GetKeyItems();
        ASSERT_EQ(keys.size(), 105u);
        dialog.ShowWindow(SW_SHOW);
        RunLoop(*gtk, dialog, 500, [] { return false; });
        const Rect at = dialog.GetWindowRect();

        // Esc, the middle of the keyboard and the last key of the layout.
        const int picks[] = {0, 52, 104};
        for (int pick : picks) {
            const Rect r = view->GetKeyWindowRect(pick);
            const int x = at.left + (r.left + r.right) / 2;
            const int y = at.top + (r.top + r.bottom) / 2;
            const size_t before = dialog.With(KeyboardCtrl::kNotifyKeyClick).size();
            ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y),
                               "click", "1"}),
                      0);
            RunLoop(*gtk, dialog, 3000,
                    [&] { return dialog.With(KeyboardCtrl::kNotifyKeyClick).size() > before; });
            const auto clicks = dialog.With(KeyboardCtrl::kNotifyKeyClick);
            ASSERT_EQ(clicks.size(), before + 1) << pick;
            EXPECT_EQ(clicks.back().id, kViewId);
            EXPECT_EQ(clicks.back().wParam, static_cast<WPARAM>(pick));
            EXPECT_EQ(clicks.back().lParam, static_cast<LPARAM>(keys[pick].keyValue));
        }

        // With the window's tick running but no preview playing, the view
        // costs nothing while the window idles.
        dialog.SetMTimer(10);
        RunLoop(*gtk, dialog, 200, [] { return false; });
        const double before = CpuSeconds();
        RunLoop(*gtk, dialog, 1000, [] { return false; });
        const double used = CpuSeconds() - before;
        std::printf("idle CPU over 1 s with the tick running: %.4f s\n", used);
        EXPECT_LT(used, 0.05);
        dialog.KillMTimer();
    }
    Platform::Install(nullptr);
}

} // namespace
} // namespace VellumUI::Testing

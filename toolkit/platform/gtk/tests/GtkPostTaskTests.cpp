// The GTK back end on a private X server: a task posted from another thread
// wakes the GLib main loop the UI thread sleeps in and runs there; the size
// limits a window gives before it is shown hold its native size. Exits with
// 77 (skipped) without Xvfb.
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/gtk/GtkPlatform.h"
#include "tools/testing/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace VellumUI {
namespace {

std::unique_ptr<Platform> StartGtk() {
    if (!QuillonTesting::EnsurePrivateXServer()) {
        std::fprintf(stderr, "no private X server (Xvfb): skipped\n");
        std::fflush(stderr);
        _exit(QuillonTesting::kSkipped);
    }
    return GtkPlatform::Create();
}

TEST(GtkPostTask, ATaskFromAWorkerWakesTheMainLoopAndRunsOnTheUiThread) {
    std::unique_ptr<Platform> gtk = StartGtk();
    ASSERT_NE(gtk, nullptr);
    constexpr int kDone = 7;
    constexpr int kTimedOut = 99;
    std::thread::id ranOn;
    std::mutex lock;
    std::condition_variable finished;
    bool quit = false;
    std::thread worker([&] {
        // Late enough that the UI thread already sleeps in the main loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gtk->PostTask([&] {
            ranOn = std::this_thread::get_id();
            gtk->PostQuitMessage(kDone);
        });
        std::unique_lock guard(lock);
        if (!finished.wait_for(guard, std::chrono::seconds(5), [&] { return quit; })) {
            gtk->PostQuitMessage(kTimedOut);
        }
    });
    Msg msg;
    while (gtk->GetMessage(msg)) {
        gtk->DispatchMessage(msg);
    }
    {
        std::lock_guard guard(lock);
        quit = true;
    }
    finished.notify_all();
    worker.join();
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(kDone));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// A window that keeps to 300 × 200 .. 400 × 300 and ends the loop on its
// timer.
struct LimitedWindow : WindowProc {
    Platform* platform = nullptr;
    LRESULT WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
            info->ptMinTrackSize = {300, 200};
            info->ptMaxTrackSize = {400, 300};
            return 0;
        }
        return platform->DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

// Runs the loop until the window takes the `expected` size or about two
// seconds pass; the size the system gave it. Waiting for the expected size,
// not for any size within the limits, keeps a slow X server from passing the
// window's earlier size off as the answer.
Size SettledSize(Platform& platform, HWND hwnd, Size expected) {
    constexpr WPARAM kTick = 1;
    constexpr int kMaxTicks = 40;
    platform.SetTimer(hwnd, kTick, 50);
    Msg msg;
    for (int ticks = 0; ticks < kMaxTicks && platform.GetMessage(msg);) {
        if (msg.message == WM_TIMER && msg.wParam == kTick) {
            const Rect rect = platform.GetWindowRect(hwnd);
            if (rect.Width() == expected.cx && rect.Height() == expected.cy) {
                break;
            }
            ++ticks;
            continue;
        }
        platform.DispatchMessage(msg);
    }
    platform.KillTimer(hwnd, kTick);
    const Rect rect = platform.GetWindowRect(hwnd);
    return {rect.Width(), rect.Height()};
}

TEST(GtkSizeLimits, TheNativeWindowKeepsWithinTheLimitsItAskedFor) {
    std::unique_ptr<Platform> gtk = StartGtk();
    ASSERT_NE(gtk, nullptr);
    ASSERT_TRUE(gtk->RegisterClass(L"Limited"));
    LimitedWindow proc;
    proc.platform = gtk.get();
    WindowParams params;
    params.className = L"Limited";
    params.rect = {50, 50, 50 + 350, 50 + 250};
    const HWND hwnd = gtk->CreateWindow(params, &proc);
    ASSERT_NE(hwnd, kNoWindow);
    gtk->ShowWindow(hwnd, SW_SHOW);
    struct Case {
        Rect asked;
        Size expected;
    };
    const Case cases[] = {{{50, 50, 1050, 1050}, {400, 300}}, {{50, 50, 60, 60}, {300, 200}}};
    for (const Case& c : cases) {
        gtk->SetWindowPos(hwnd, ZOrder::Keep, &c.asked);
        EXPECT_EQ(SettledSize(*gtk, hwnd, c.expected), c.expected) << c.asked.Width();
    }
    gtk->DestroyWindow(hwnd);
}

} // namespace
} // namespace VellumUI

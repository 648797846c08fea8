// The GTK back end's queue on a private X server: a task posted from another
// thread wakes the GLib main loop the UI thread sleeps in and runs there.
// Exits with 77 (skipped) without Xvfb.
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

} // namespace
} // namespace VellumUI

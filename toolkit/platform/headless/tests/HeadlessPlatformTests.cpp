// The shared window system through the headless back end: queue order,
// cross-thread calls, posted tasks, timers, frame pacing, hover and leave, destruction.
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace VellumUI {
namespace {

// Records what its window receives; can answer sends.
struct Recorder : WindowProc {
    // Must be set before the window is created, because creation delivers messages and
    // WindowProcedure passes unanswered ones to platform.
    HeadlessPlatform* platform = nullptr;
    std::vector<Msg> seen;
    std::thread::id lastThread;
    // Records each message and the thread that ran it before answering.
    LRESULT WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({hwnd, msg, wParam, lParam});
        lastThread = std::this_thread::get_id();
        // A recognisable answer for send tests: 21 comes back as 42.
        if (msg == WM_USER + 1) {
            return static_cast<LRESULT>(wParam * 2);
        }
        return platform->DefWindowProc(hwnd, msg, wParam, lParam);
    }
    int Count(UINT msg) const {
        int n = 0;
        for (const auto& m : seen) {
            n += m.message == msg;
        }
        return n;
    }
};

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Make, since CreateWindow already calls the procedure.
        proc.platform = &platform;
        platform.RegisterClass(L"Probe");
        hwnd = Make(L"Probe window", kNoWindow, &proc);
        // Shown so that the window gets paints and input in the tests below.
        platform.ShowWindow(hwnd, SW_SHOW);
    }
    // Every window gets the same rect, 200 × 100 at (10, 10), so moving a point between two
    // windows leaves it unchanged.
    HWND Make(const std::wstring& title, HWND owner, WindowProc* p) {
        WindowParams params;
        params.className = L"Probe";
        params.title = title;
        params.owner = owner;
        params.rect = {10, 10, 210, 110};
        return platform.CreateWindow(params, p);
    }

    HeadlessPlatform platform;
    Recorder proc;
    HWND hwnd = kNoWindow;
};

TEST_F(WindowSystemTest, CreationNeedsARegisteredClassAndDeliversCreateFirst) {
    WindowParams params;
    params.className = L"Unregistered";
    // A failed creation must not reach proc, so seen still starts with the fixture window's
    // creation messages.
    EXPECT_EQ(platform.CreateWindow(params, &proc), kNoWindow);
    ASSERT_GE(proc.seen.size(), 3u);
    EXPECT_EQ(proc.seen[0].message, WM_NCCREATE);
    EXPECT_EQ(proc.seen[1].message, WM_CREATE);
    EXPECT_EQ(proc.seen[2].message, WM_SIZE);
    EXPECT_EQ(platform.FindWindow(L"Probe", L"Probe window"), hwnd);
    // An empty class name matches any class.
    EXPECT_EQ(platform.FindWindow(L"", L"Probe window"), hwnd);
    EXPECT_EQ(platform.FindWindow(L"Other", L""), kNoWindow);
}

TEST_F(WindowSystemTest, CrossThreadSendBlocksUntilTheUiThreadHandlesIt) {
    std::atomic<LRESULT> result{-1};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        // The worker blocks inside SendMessage until the test thread, acting as the UI thread,
        // takes the message.
        result = platform.SendMessage(hwnd, WM_USER + 1, 21, 0);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned); // nobody pumped yet
    Msg msg;
    while (!returned) {
        // Each PeekMessage gives the pending send a chance to run on this thread.
        platform.PeekMessage(msg);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(proc.lastThread, std::this_thread::get_id());
}

TEST_F(WindowSystemTest, SendToAWindowDestroyedMeanwhileReturnsZero) {
    std::atomic<LRESULT> result{-1};
    // Nothing here ever pumps, so the send can only end through the window's destruction.
    std::thread worker([&] { result = platform.SendMessage(hwnd, WM_USER + 1, 21, 0); });
    while (proc.Count(WM_USER + 1) == 0 && result == -1) {
        // Destroy before the send is taken.
        if (platform.IsWindow(hwnd)) {
            // The pause gives the worker time to queue its send before the window goes.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            platform.DestroyWindow(hwnd);
        }
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, 0);
}

TEST_F(WindowSystemTest, ShowAndEnableFromAnotherThreadRunOnTheUiThreadInOrder) {
    std::thread([&] {
        // Both calls come from another thread, so they are queued behind nothing and run only at
        // the next pump.
        platform.EnableWindow(hwnd, false);
        platform.ShowWindow(hwnd, SW_HIDE);
        platform.PostMessage(hwnd, WM_USER + 2, 0, 0);
    }).join();
    // Still enabled: the queued enable has not run yet.
    EXPECT_TRUE(platform.IsWindowEnabled(hwnd));
    platform.Pump();
    EXPECT_FALSE(platform.IsWindowEnabled(hwnd));
    EXPECT_FALSE(platform.IsWindowVisible(hwnd));
    EXPECT_EQ(proc.lastThread, std::this_thread::get_id());
    // The posted message came last and is handled last, after the queued enable and hide.
    EXPECT_EQ(proc.seen.back().message, WM_USER + 2u);
}

TEST_F(WindowSystemTest, PostedTasksRunOnTheUiThreadInOrderWithPostedMessages) {
    // What each task saw: the thread it ran on and the last message the
    // window had received by then.
    struct Seen {
        std::thread::id thread;
        UINT lastMessage;
    };
    std::vector<Seen> ran;
    // Each task records the window's latest message, showing where it ran among the posted
    // messages.
    auto task = [&] { ran.push_back({std::this_thread::get_id(), proc.seen.back().message}); };
    std::thread([&] {
        platform.PostMessage(hwnd, WM_USER + 2, 0, 0);
        platform.PostTask(task);
        platform.PostMessage(hwnd, WM_USER + 3, 0, 0);
        platform.PostTask(task);
    }).join();
    // Posting from another thread runs nothing until the UI thread pumps.
    EXPECT_TRUE(ran.empty());
    platform.Pump();
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].thread, std::this_thread::get_id());
    EXPECT_EQ(ran[0].lastMessage, WM_USER + 2u);
    EXPECT_EQ(ran[1].lastMessage, WM_USER + 3u);
}

TEST_F(WindowSystemTest, APostedTaskNeverRunsInsideThePostAndComesBeforeQuit) {
    int runs = 0;
    platform.PostTask([&] {
        ++runs;
        // Posted from a task: runs after it, in the same pass of the loop.
        platform.PostTask([&] { runs += 10; });
    });
    platform.PostQuitMessage(0);
    // PostTask queues the task; it does not run inside the call.
    EXPECT_EQ(runs, 0);
    Msg msg;
    EXPECT_FALSE(platform.GetMessage(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // 1 from the first task plus 10 from the task it posted, both before GetMessage returns the
    // quit.
    EXPECT_EQ(runs, 11);
}

TEST(WindowSystem, TasksLeftInTheQueueAreDroppedUnrunWithThePlatform) {
    auto witness = std::make_shared<int>(0);
    {
        HeadlessPlatform platform;
        platform.PostTask([witness] { ++*witness; });
        // Two owners: the test and the queued task.
        EXPECT_EQ(witness.use_count(), 2);
    }
    EXPECT_EQ(*witness, 0);
    // Destroying the platform released the task without running it.
    EXPECT_EQ(witness.use_count(), 1);
}

TEST(WindowSystemDeathTest, AUiThreadOnlyCallFromAnotherThreadStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds refuse the call instead";
#endif
    // The threadsafe style re-runs the test binary for each death, so the spawned thread does not
    // share state with the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* operation;
        std::function<void(HeadlessPlatform&, HWND)> call;
    };
    const Case cases[] = {
        {"CreateWindow",
         [](HeadlessPlatform& p, HWND) {
             WindowParams params;
             params.className = L"Probe";
             p.CreateWindow(params, nullptr);
         }},
        {"SetTimer", [](HeadlessPlatform& p, HWND h) { p.SetTimer(h, 1, 10); }},
        {"SetWindowPos",
         [](HeadlessPlatform& p, HWND h) {
             const Rect rect{0, 0, 10, 10};
             p.SetWindowPos(h, ZOrder::Keep, &rect);
         }},
        {"SetCapture", [](HeadlessPlatform& p, HWND h) { p.SetCapture(h); }},
        {"SetClipboardText", [](HeadlessPlatform& p, HWND) { p.SetClipboardText(L"x"); }},
    };
    // Each case makes its own platform and window inside the death statement, then calls from a
    // second thread and expects the named operation in the message.
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                HeadlessPlatform platform;
                platform.RegisterClass(L"Probe");
                WindowParams params;
                params.className = L"Probe";
                Recorder proc;
                proc.platform = &platform;
                const HWND hwnd = platform.CreateWindow(params, &proc);
                std::thread([&] { c.call(platform, hwnd); }).join();
            },
            std::string(c.operation) + " called outside the UI thread");
    }
}

TEST_F(WindowSystemTest, EachShowAsksTheWindowForItsSizeLimits) {
    // Answers WM_GETMINMAXINFO with whatever `wanted` holds at the time.
    struct LimitedProc : Recorder {
        MinMaxInfo wanted;
        LRESULT WindowProcedure(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg == WM_GETMINMAXINFO) {
                auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
                info->ptMinTrackSize = wanted.ptMinTrackSize;
                info->ptMaxTrackSize = wanted.ptMaxTrackSize;
                return 0;
            }
            return Recorder::WindowProcedure(h, msg, wParam, lParam);
        }
    } limited;
    limited.platform = &platform;
    const HWND window = Make(L"Limited", kNoWindow, &limited);
    // Make does not show the window, so no limits have been asked for yet.
    EXPECT_EQ(platform.GetSizeLimits(window).ptMaxTrackSize, (Point{0, 0}));
    limited.wanted.ptMinTrackSize = {300, 200};
    limited.wanted.ptMaxTrackSize = {600, 400};
    platform.ShowWindow(window, SW_SHOW);
    EXPECT_EQ(platform.GetSizeLimits(window).ptMinTrackSize, (Point{300, 200}));
    EXPECT_EQ(platform.GetSizeLimits(window).ptMaxTrackSize, (Point{600, 400}));
    // Clearing the maximum and showing again yields zeros, so each show replaces the limits
    // instead of keeping the old ones.
    limited.wanted.ptMaxTrackSize = {};
    platform.ShowWindow(window, SW_HIDE);
    platform.ShowWindow(window, SW_SHOW);
    EXPECT_EQ(platform.GetSizeLimits(window).ptMaxTrackSize, (Point{0, 0}));
}

TEST_F(WindowSystemTest, PaintsAreMergedAndPacedToFrames) {
    // Running first lets the creation paints and the frame pacing settle, so paints is a steady
    // baseline.
    platform.RunFor(20);
    const int paints = proc.Count(WM_PAINT);
    Rect a{0, 0, 10, 10}, b{50, 50, 60, 60};
    platform.InvalidateRect(hwnd, &a, false);
    platform.InvalidateRect(hwnd, &b, false);
    // Two invalidations merge into their bounding box.
    EXPECT_EQ(platform.GetUpdateRect(hwnd), (Rect{0, 0, 60, 60}));
    platform.Pump();
    EXPECT_EQ(proc.Count(WM_PAINT), paints + 1);
    // Another invalidation right after waits for the next frame.
    platform.InvalidateRect(hwnd, &a, false);
    platform.Pump();
    EXPECT_EQ(proc.Count(WM_PAINT), paints + 1);
    // 15 ms of virtual time reaches the next frame, where the waiting invalidation is painted.
    platform.RunFor(15);
    EXPECT_EQ(proc.Count(WM_PAINT), paints + 2);
    // Hidden windows are not painted.
    platform.ShowWindow(hwnd, SW_HIDE);
    platform.InvalidateRect(hwnd, nullptr, false);
    // Hiding holds the invalid area back, so no paint comes however long the clock runs.
    platform.RunFor(50);
    EXPECT_EQ(proc.Count(WM_PAINT), paints + 2);
}

TEST_F(WindowSystemTest, TimersRepeatUntilKilled) {
    platform.SetTimer(hwnd, 9, 100);
    // Fires at 100, 200 and 300 ms; the next one, at 400, is past the end.
    platform.RunFor(350);
    EXPECT_EQ(proc.Count(WM_TIMER), 3);
    EXPECT_TRUE(platform.KillTimer(hwnd, 9));
    // A second kill finds no timer and returns false.
    EXPECT_FALSE(platform.KillTimer(hwnd, 9));
    platform.RunFor(300);
    EXPECT_EQ(proc.Count(WM_TIMER), 3);
}

TEST_F(WindowSystemTest, HoverAfterResting400MsAndLeaveOnce) {
    platform.TrackMouseEvent(hwnd, true, true, 400);
    platform.MouseMove(hwnd, 5, 5);
    platform.RunFor(300);
    platform.MouseMove(hwnd, 6, 5); // moving restarts the wait
    // Only 300 ms have passed since the last move, still under 400.
    platform.RunFor(300);
    EXPECT_EQ(proc.Count(WM_MOUSEHOVER), 0);
    // 450 ms since the last move, past 400, so exactly one hover arrives.
    platform.RunFor(150);
    EXPECT_EQ(proc.Count(WM_MOUSEHOVER), 1);
    platform.MouseLeave(hwnd);
    platform.MouseLeave(hwnd);
    // Two leaves give one WM_MOUSELEAVE.
    platform.Pump();
    EXPECT_EQ(proc.Count(WM_MOUSELEAVE), 1);
}

TEST_F(WindowSystemTest, DisabledWindowsGetNoInput) {
    platform.EnableWindow(hwnd, false);
    platform.Click(hwnd, 5, 5);
    platform.KeyDown(hwnd, 'A');
    // The injected messages are dropped at dispatch, so neither reaches the procedure.
    platform.Pump();
    EXPECT_EQ(proc.Count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(proc.Count(WM_KEYDOWN), 0);
}

TEST_F(WindowSystemTest, DestroyTakesOwnedWindowsAlongAndInvalidatesTheHandle) {
    Recorder ownedProc;
    ownedProc.platform = &platform;
    const HWND owned = Make(L"Owned", hwnd, &ownedProc);
    // A pending timer shows that destroying the window also removes its timers.
    platform.SetTimer(hwnd, 1, 10);
    EXPECT_TRUE(platform.DestroyWindow(hwnd));
    EXPECT_FALSE(platform.IsWindow(hwnd));
    EXPECT_FALSE(platform.IsWindow(owned));
    EXPECT_EQ(ownedProc.Count(WM_NCDESTROY), 1);
    EXPECT_FALSE(platform.DestroyWindow(hwnd));
    // The dead handle is refused by both calls rather than reused.
    EXPECT_FALSE(platform.PostMessage(hwnd, WM_USER, 0, 0));
    platform.RunFor(50); // its timer went with it
    EXPECT_EQ(proc.Count(WM_TIMER), 0);
}

TEST_F(WindowSystemTest, CloseCommandBecomesACloseThatDestroys) {
    platform.PressCloseButton(hwnd);
    platform.Pump();
    EXPECT_EQ(proc.Count(WM_CLOSE), 1);
    EXPECT_FALSE(platform.IsWindow(hwnd));
}

TEST_F(WindowSystemTest, QuitComesAfterWhatWasPostedBefore) {
    platform.PostMessage(hwnd, WM_USER + 3, 0, 0);
    platform.PostQuitMessage(5);
    Msg msg;
    ASSERT_TRUE(platform.GetMessage(msg));
    EXPECT_EQ(msg.message, WM_USER + 3u);
    EXPECT_FALSE(platform.GetMessage(msg));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(WindowSystemTest, CaptureSendsCaptureChangedToTheLoser) {
    Recorder otherProc;
    otherProc.platform = &platform;
    const HWND other = Make(L"Other", kNoWindow, &otherProc);
    platform.SetCapture(hwnd);
    platform.SetCapture(other);
    // The loser is told at once, with no pump needed.
    EXPECT_EQ(proc.Count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(platform.GetCapture(), other);
    // Mouse input goes to the capture, in its own coordinates.
    platform.MouseMove(hwnd, 5, 5);
    platform.Pump();
    ASSERT_EQ(otherProc.Count(WM_MOUSEMOVE), 1);
    platform.ReleaseCapture();
    EXPECT_EQ(platform.GetCapture(), kNoWindow);
}

TEST_F(WindowSystemTest, TextEntryRespectsItsStyle) {
    auto entry = platform.CreateTextEntry(hwnd);
    ASSERT_NE(entry, nullptr);
    int changes = 0;
    int lost = 0;
    // The listener's three slots are changed, focusLost and activated; activated is left empty
    // here.
    entry->SetListener({[&] { ++changes; }, [&] { ++lost; }, {}});
    TextEntry::Style style;
    style.digitsOnly = true;
    style.limit = 4;
    entry->SetStyle(style);
    entry->Show(true);
    entry->Focus();
    // The newest record is last, so back() is the entry just made.
    auto* headlessEntry = platform.TextEntries().back();
    headlessEntry->Type(L"1a23456");
    EXPECT_EQ(entry->GetText(), L"1234");
    EXPECT_EQ(changes, 4);
    headlessEntry->LoseFocus();
    EXPECT_EQ(lost, 1);
    // The entry's destructor takes it off the platform's list.
    entry.reset();
    EXPECT_TRUE(platform.TextEntries().empty());
}

TEST_F(WindowSystemTest, FileDialogsAnswerFromTheQueueThenCancel) {
    FileDialogRequest request;
    request.save = true;
    request.filters = {{L"XML files", L"*.xml"}};
    platform.QueueFileDialogAnswer(L"/tmp/profile.xml");
    EXPECT_EQ(platform.ShowFileDialog(hwnd, request), L"/tmp/profile.xml");
    // The queue is now empty, so the second chooser cancels, and it is recorded all the same.
    EXPECT_EQ(platform.ShowFileDialog(hwnd, request), L"");
    ASSERT_EQ(platform.FileDialogRequests().size(), 2u);
    EXPECT_TRUE(platform.FileDialogRequests()[0].save);
}

} // namespace
} // namespace VellumUI

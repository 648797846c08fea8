// The panic chord's recognition, and the stall guard over plain pipes
// standing in for grabbed nodes: it trips once an event has waited unread
// for its limit, and never while a reader keeps up, however busy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/device/Clock.h"
#include "app/softkeys/EvdevRouter.h"
#include "app/softkeys/FilterSafety.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/VHidev.h"

namespace {

using namespace Quillon;
using Clock = std::chrono::steady_clock;

TEST(PanicChord, CompletesOnceWhenAllThreeAreHeld) {
    struct Step {
        int code;
        bool pressed;
        bool completes;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"in the usual order",
         {{KEY_BACKSPACE, true, false}, {KEY_ESC, true, false}, {KEY_ENTER, true, true}}},
        {"in any order, other keys between",
         {{KEY_ENTER, true, false},
          {KEY_A, true, false},
          {KEY_ESC, true, false},
          {KEY_BACKSPACE, true, true}}},
        {"a key let go breaks it; pressed again completes it again",
         {{KEY_BACKSPACE, true, false},
          {KEY_ESC, true, false},
          {KEY_ESC, false, false},
          {KEY_ENTER, true, false},
          {KEY_ESC, true, true},
          {KEY_ESC, true, false}}}, // a second press event of a held key is no new chord
        {"two of three", {{KEY_BACKSPACE, true, false}, {KEY_ENTER, true, false}}},
        {"look-alikes do not count",
         {{KEY_BACKSPACE, true, false}, {KEY_ESC, true, false}, {KEY_KPENTER, true, false}}},
    };
    for (const auto& c : cases) {
        PanicChord chord;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(chord.Update(c.steps[i].code, c.steps[i].pressed), c.steps[i].completes)
                << c.name << ", step " << i;
        }
    }
}

// A pipe as a grabbed node: a byte written is an event waiting.
struct Node {
    int fds[2] = {-1, -1};
    Node() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Node() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Send() {
        const char byte = 1;
        EXPECT_EQ(::write(fds[1], &byte, 1), 1);
    }
    bool Take() {
        char byte = 0;
        return ::read(fds[0], &byte, 1) == 1;
    }
};

TEST(StallGuard, TripsOnceAnEventWaitsUnreadForTheLimit) {
    Node node;
    StallGuard guard;
    std::atomic<int> trips{0};
    std::atomic<Clock::rep> trippedAt{0};
    ASSERT_TRUE(guard.Start({node.fds[0]}, [&] {
        trippedAt = Clock::now().time_since_epoch().count();
        ++trips;
    }));
    const Clock::time_point sent = Clock::now();
    node.Send(); // and nobody reads it: the reader is stuck
    while (trips == 0 && Clock::now() - sent < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(trips, 1);
    const double ms = std::chrono::duration<double, std::milli>(Clock::duration(trippedAt.load()) -
                                                                sent.time_since_epoch())
                          .count();
    EXPECT_GE(ms, kStallLimitMs);
    EXPECT_LT(ms, 2 * kStallLimitMs);
    EXPECT_TRUE(guard.HasTripped());
    std::printf("[ figures  ] stall guard tripped %.0f ms after the event arrived\n", ms);
    // Once only, even though the event still waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(kStallLimitMs + 100));
    EXPECT_EQ(trips, 1);
    guard.Stop();
}

TEST(StallGuard, AReaderThatKeepsUpNeverTripsIt) {
    // Typing at up to a thousand events a second, with pauses of up to a
    // few hundred milliseconds, for two seconds; the reader takes each
    // event after a delay of up to 40 ms, as a busy machine may.
    Node node;
    StallGuard guard;
    std::atomic<int> trips{0};
    ASSERT_TRUE(guard.Start({node.fds[0]}, [&] { ++trips; }));
    std::atomic<bool> done{false};
    std::thread reader([&] {
        unsigned n = 0;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(++n % 41));
            while (node.Take()) {
            }
            guard.NoteProgress();
        }
    });
    const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
    for (unsigned n = 0; Clock::now() < end; ++n) {
        node.Send();
        std::this_thread::sleep_for(std::chrono::milliseconds(n % 50 == 0 ? 300 : n % 7));
    }
    done = true;
    reader.join();
    guard.Stop();
    EXPECT_EQ(trips, 0);
    EXPECT_FALSE(guard.HasTripped());
}

TEST(StallGuard, StopsAtOnceWhenIdleAndForgetsAHungUpNode) {
    Node node;
    StallGuard guard;
    std::atomic<int> trips{0};
    ASSERT_TRUE(guard.Start({node.fds[0]}, [&] { ++trips; }));
    // The node goes away (the writing end of the pipe closes: POLLHUP), as
    // an unplugged keyboard does: no trip, no spinning.
    ::close(node.fds[1]);
    node.fds[1] = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::this_thread::sleep_for(std::chrono::milliseconds(kStallLimitMs + 200));
    const Clock::time_point stopping = Clock::now();
    guard.Stop();
    EXPECT_LT(Clock::now() - stopping, std::chrono::milliseconds(100));
    EXPECT_EQ(trips, 0);
}

// Macro playback and assignments write frames to the device the filter
// passes keys through; the filter's writes wait for that lock. Measured:
// the longest a pass-through write waits while a macro plays flat out.
TEST(StallGuard, MacroPlaybackKeepsThePassThroughFarBelowTheLimit) {
    auto device = std::make_shared<RecordingDevice>();
    ASSERT_TRUE(device->Open());
    VHidev vhid(device);
    std::vector<MacroRecordInfo> steps;
    for (int i = 0; i < 200; ++i) {
        MacroRecordInfo step;
        step.type = i % 2 == 0 ? kMacroRecordPress : kMacroRecordRelease;
        step.value = 0x41 + (i / 2) % 26; // virtual-key codes A..Z
        step.delay_time = 1;
        steps.push_back(step);
    }
    std::atomic<bool> done{false};
    std::thread playback([&] {
        while (!done) {
            vhid.PlayMacroRecords(1, steps);
        }
    });
    EvdevRouter router([](int, int, bool, std::int64_t) { return false; }, *device);
    double worstMs = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
    for (int n = 0; Clock::now() < end; ++n) {
        const Clock::time_point start = Clock::now();
        router.Handle(KeyEvent(KEY_F13, n % 2 == 0), 0);
        router.Handle(SynReport(), 0);
        worstMs = std::max(worstMs,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    done = true;
    playback.join();
    std::printf("[ figures  ] longest pass-through write during macro playback: %.3f ms\n",
                worstMs);
    EXPECT_LT(worstMs, kStallLimitMs / 10.0);
}

} // namespace

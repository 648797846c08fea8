// The two ways the key filter gives the keyboard back on its own, so that a
// user is never left with a dead keyboard:
//   PanicChord  Backspace, Escape and Enter held together. Checked on the
//               filter's reading path before any lookup or lock.
//   StallGuard  a watchdog over the grabbed nodes: when one of them has had
//               an event waiting for kStallLimitMs and the reader has not
//               finished a single read in that time, it calls its trip
//               action once (on its own thread).
//
// Threads: PanicChord from the reading thread (or threads, for the simulated
// keyboard: its state is atomic); StallGuard's Start/Stop from the filter's
// control calls, NoteProgress from the reader, the trip action on the guard's
// thread. The guard sleeps in poll while nothing is waiting: no idle CPU.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace Quillon {

// Why the filter gave the keyboard back.
enum class KeyboardRelease { PanicChord, Stall };

// How long an event may wait unread before the guard trips. A reader pass
// takes microseconds; the longest lock it can meet (a frame written by
// macro playback or an assignment) is held for one write. 500 ms is far
// beyond both and still short enough for a user to barely notice.
inline constexpr int kStallLimitMs = 500;

class PanicChord {
public:
    // One key event (evdev code). True exactly when this press completes the
    // chord; repeats and other keys change nothing.
    bool Update(int evdev_code, bool pressed);
    void Reset() { m_held = 0; }

private:
    std::atomic<unsigned> m_held{0};
};

class StallGuard {
public:
    using TripAction = std::function<void()>;

    StallGuard() = default;
    ~StallGuard();
    StallGuard(const StallGuard&) = delete;
    StallGuard& operator=(const StallGuard&) = delete;

    // Watches `fds` (readable = an event waiting) until Stop; false when the
    // guard cannot run (it then never trips).
    bool Start(std::vector<int> fds, TripAction trip);
    void Stop();
    // The reader finished a read of one node.
    void NoteProgress() { m_progress.fetch_add(1, std::memory_order_relaxed); }
    bool HasTripped() const { return m_tripped.load(); }

private:
    void Run();
    // Waits up to `ms` for Stop; true when stopped.
    bool WaitForStop(int ms) const;

    std::vector<int> m_fds;
    TripAction m_trip;
    int m_stop = -1; // eventfd
    std::atomic<std::uint64_t> m_progress{0};
    std::atomic<bool> m_tripped{false};
    std::thread m_thread;
};

} // namespace Quillon

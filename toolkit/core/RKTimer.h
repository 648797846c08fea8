// A periodic high-resolution tick for animations, on its own thread. Each
// window's paint manager owns one; OnMTimer runs on the tick thread. The
// thread sleeps on the steady clock until the next tick is due (no polling),
// or on its condition while no timer runs or every timer rests; it is
// started with the first timer and joined by KillMTimer() or when the object
// is destroyed. A tick that finds nothing to animate puts its timer to rest
// (RestMTimer), and WakeMTimers starts it again when something may animate,
// so an idle window costs no wake-ups.
//
// Threads: SetMTimer/KillMTimer from the owner's UI thread (or any thread
// other than the tick thread itself, which would wait for itself).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VellumUI {

class RKTimer {
public:
    RKTimer() = default;
    virtual ~RKTimer();
    RKTimer(const RKTimer&) = delete;
    RKTimer& operator=(const RKTimer&) = delete;

    // Starts a periodic timer; returns its id (never 0), 0 for interval 0.
    unsigned SetMTimer(unsigned intervalMs, const std::string& name = {});
    // Stops one timer; false when there is none with that id.
    bool KillMTimer(unsigned id);
    // Stops every timer and ends the thread.
    void KillMTimer();
    bool HasMTimer() const;
    // Starts every resting timer again, its next tick one interval from now.
    // Any thread, including the tick thread.
    void WakeMTimers();
    // Whether timer `id` rests (see RestMTimer).
    bool IsMTimerResting(unsigned id) const;

protected:
    // A tick of timer `id`, on the tick thread.
    virtual void OnMTimer(unsigned id) = 0;
    // Derived classes call this first in their destructor, so that no tick
    // reaches a half-destroyed object.
    void StopTicks() { KillMTimer(); }
    // The count of WakeMTimers calls so far. A tick reads it before it looks
    // for work and hands it to RestMTimer, so a wake-up that comes in between
    // is not lost.
    unsigned GetWakeCount() const;
    // Puts timer `id` to rest unless WakeMTimers ran since `wakeCount` was
    // read. Any thread.
    void RestMTimer(unsigned id, unsigned wakeCount);

private:
    struct Entry {
        unsigned id;
        std::string name;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
        bool resting = false;
    };
    void Run();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    std::thread m_thread;
    bool m_stop = false;
    unsigned m_nextId = 1;
    unsigned m_wakeCount = 0;
};

} // namespace VellumUI

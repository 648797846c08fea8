// The thread of a light worker (screen sampling, the music display): it
// does one step of its work at a time while its switch is on and somebody
// sees the keys the work feeds, and rests otherwise. A resting worker looks
// again once an idle period and wakes at once when the switch is set, so
// an effect that is not shown costs no CPU.
//
// Threads: Start, Stop and the switch are called from the owner's threads;
// the step, the viewer check and the finish run on the worker thread,
// without the worker's lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Quillon {

class LightWorker {
public:
    using Clock = std::chrono::steady_clock;
    // One step of the work; answers when the next step may start.
    using Step = std::function<Clock::time_point()>;

    explicit LightWorker(std::chrono::milliseconds idle) : m_idle(idle) {}
    ~LightWorker() { Stop(); }
    LightWorker(const LightWorker&) = delete;
    LightWorker& operator=(const LightWorker&) = delete;

    // Starts the thread unless it runs; `finish` runs on it once it ends.
    // False when it was already running.
    bool Start(Step step, std::function<void()> finish = {});
    // Ends the thread after the step in progress and waits for it.
    void Stop();
    bool IsRunning() const { return m_running; }

    void SetOn(bool on);
    bool IsOn() const { return m_on; }
    // Asked before each step; without a check the keys count as seen.
    void SetViewerCheck(std::function<bool()> is_seen);

private:
    void Run(const Step& step, const std::function<void()>& finish);
    // `lock` held: true when a step is wanted now; otherwise rests until
    // the switch changes, the stop or the idle period, and answers false.
    bool WaitUntilWanted(std::unique_lock<std::mutex>& lock);

    const std::chrono::milliseconds m_idle;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_on{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;            // under m_lock
    unsigned m_changes = 0;         // under m_lock
    std::function<bool()> m_isSeen; // under m_lock
    std::thread m_thread;
};

} // namespace Quillon

// The on/off switch of a light worker (screen sampling, the music display)
// and the wait of the worker while it has nothing to do: the switch is off,
// or nobody sees the keys its work feeds. The wait ends at the next switch,
// at the owner's stop or after the idle period, so an idle worker looks
// again at most once a period and wakes at once when the page turns it on.
//
// Threads: the state is under the owner's lock, except the flag, which any
// thread may read. The viewer check runs on the worker without the lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace Quillon {

class WorkSwitch {
public:
    // Owner's lock held; the owner wakes its worker afterwards.
    void Set(bool on) {
        m_on = on;
        ++m_changes;
    }
    bool IsOn() const { return m_on; }
    // Owner's lock held. Without a check the keys count as seen.
    void SetViewerCheck(std::function<bool()> is_seen) { m_isSeen = std::move(is_seen); }

    // Worker thread, `lock` (the owner's) held: true when the work is wanted
    // now; otherwise waits as said above and answers false, and the worker
    // looks at its stop and asks again.
    template <class Stopped>
    bool WaitUntilWanted(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                         std::chrono::milliseconds idle, Stopped stopped) {
        const std::function<bool()> is_seen = m_isSeen;
        bool wanted = m_on;
        if (wanted && is_seen) {
            lock.unlock();
            wanted = is_seen();
            lock.lock();
        }
        if (wanted) {
            return true;
        }
        const unsigned seen = m_changes;
        wake.wait_for(lock, idle, [&] { return stopped() || m_changes != seen; });
        return false;
    }

private:
    std::atomic<bool> m_on{false};
    unsigned m_changes = 0;
    std::function<bool()> m_isSeen;
};

} // namespace Quillon

/*
 * Runs all periodic ticks of one object on a single worker thread, started the first time
 * SetMTimer adds an entry. Run picks the earliest due entry that is not resting, sleeps until it
 * is due, and calls OnMTimer with the lock released. Every other method edits the entry list under
 * m_lock and signals m_changed, so Run scans the list again after each change. The wake count
 * passed between GetWakeCount and RestMTimer keeps a wake-up from being lost to a rest decided
 * just before it.
 */
#include "toolkit/core/RKTimer.h"

#include <algorithm>

namespace VellumUI {

RKTimer::~RKTimer() {
    KillMTimer();
}

unsigned RKTimer::SetMTimer(unsigned intervalMs, const std::string& name) {
    // An interval of 0 is turned down before an id is used, and m_nextId starts at 1, so 0 never
    // names a timer.
    if (intervalMs == 0) {
        return 0;
    }
    std::lock_guard guard(m_lock);
    const unsigned id = m_nextId++;
    const std::chrono::milliseconds interval{intervalMs};
    m_entries.push_back({id, name, interval, std::chrono::steady_clock::now() + interval});
    // The thread is started lazily; after KillMTimer() has moved the thread out it is no longer
    // joinable, so the next timer starts a fresh thread with m_stop reset.
    if (!m_thread.joinable()) {
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }
    // Run may be waiting for a later due time, or for any entry at all, so it is woken to consider
    // the new entry.
    m_changed.notify_all();
    return id;
}

bool RKTimer::KillMTimer(unsigned id) {
    std::lock_guard guard(m_lock);
    const auto before = m_entries.size();
    // Run holds no iterator across a wait, so entries may be erased while it sleeps.
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    m_changed.notify_all();
    return m_entries.size() != before;
}

void RKTimer::KillMTimer() {
    std::thread thread;
    {
        std::lock_guard guard(m_lock);
        m_entries.clear();
        m_stop = true;
        // The thread is taken out under the lock but joined outside it, because Run needs the lock
        // to see m_stop. When this is called from OnMTimer on the tick thread, joining would wait
        // for itself, so the thread is detached instead.
        thread = std::move(m_thread);
    }
    m_changed.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
        thread.join();
    } else if (thread.joinable()) {
        thread.detach();
    }
}

bool RKTimer::HasMTimer() const {
    std::lock_guard guard(m_lock);
    return !m_entries.empty();
}

void RKTimer::WakeMTimers() {
    std::lock_guard guard(m_lock);
    // The count goes up even when nothing rests, so any rest that a tick decided on before this
    // call is cancelled.
    ++m_wakeCount;
    const auto now = std::chrono::steady_clock::now();
    bool woke = false;
    for (Entry& e : m_entries) {
        if (e.resting) {
            e.resting = false;
            // The next due time is measured from now rather than from the old due time, so a long
            // rest is not followed by a burst of catch-up ticks.
            e.due = now + e.interval;
            woke = true;
        }
    }
    if (woke) {
        m_changed.notify_all();
    }
}

bool RKTimer::IsMTimerResting(unsigned id) const {
    std::lock_guard guard(m_lock);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [id](const Entry& e) { return e.id == id && e.resting; });
}

unsigned RKTimer::GetWakeCount() const {
    std::lock_guard guard(m_lock);
    return m_wakeCount;
}

void RKTimer::RestMTimer(unsigned id, unsigned wakeCount) {
    std::lock_guard guard(m_lock);
    // For example, a tick reads count 5 and another thread then wakes the timers, raising the
    // count to 6; RestMTimer(id, 5) then does nothing and the timer keeps ticking.
    if (wakeCount != m_wakeCount) {
        return;
    }
    for (Entry& e : m_entries) {
        if (e.id == id) {
            e.resting = true;
        }
    }
}

void RKTimer::Run() {
    std::unique_lock guard(m_lock);
    while (!m_stop) {
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            // The strict < keeps the earlier entry in the list when two entries are due at the
            // same time.
            if (!it->resting && (next == m_entries.end() || it->due < next->due)) {
                next = it;
            }
        }
        if (next == m_entries.end()) {
            m_changed.wait(guard);
            continue;
        }
        const auto due = next->due;
        if (std::chrono::steady_clock::now() < due) {
            m_changed.wait_until(guard, due);
            continue;
        }
        const unsigned id = next->id;
        // Even steps: the next tick is due one interval after this one was,
        // unless we fell behind by more than an interval.
        next->due = std::max(due + next->interval, std::chrono::steady_clock::now());
        // m_lock is a plain mutex, so it is released around the callback; this lets OnMTimer call
        // RestMTimer, WakeMTimers or SetMTimer, which all lock it.
        guard.unlock();
        OnMTimer(id);
        guard.lock();
    }
}

} // namespace VellumUI

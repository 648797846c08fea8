/*
 * Runs a step function on its own thread in a loop. Under m_lock, the loop asks whether work is
 * wanted, runs the step with the lock released, then sleeps until the time the step returned
 * unless Stop interrupts. When work is not wanted, it rests up to m_idle, and any SetOn call ends
 * the rest early through the m_changes counter. Start resets the stop flag, so a stopped worker
 * can start again.
 */
#include "app/lighting/LightWorker.h"

namespace Quillon {

bool LightWorker::Start(Step step, std::function<void()> finish) {
    std::lock_guard lock(m_lock);
    if (m_thread.joinable()) {
        return false;
    }
    m_stop = false;
    m_running = true;
    m_thread = std::thread(
        [this, step = std::move(step), finish = std::move(finish)] { Run(step, finish); });
    return true;
}

void LightWorker::Stop() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_running = false;
}

void LightWorker::SetOn(bool on) {
    {
        std::lock_guard lock(m_lock);
        m_on = on;
        ++m_changes;
    }
    m_wake.notify_all();
}

void LightWorker::SetViewerCheck(std::function<bool()> is_seen) {
    std::lock_guard lock(m_lock);
    m_isSeen = std::move(is_seen);
}

bool LightWorker::WaitUntilWanted(std::unique_lock<std::mutex>& lock) {
    // The check is copied so it can run unlocked while SetViewerCheck replaces the stored one.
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
    m_wake.wait_for(lock, m_idle, [&] { return m_stop || m_changes != seen; });
    return false;
}

void LightWorker::Run(const Step& step, const std::function<void()>& finish) {
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        if (!WaitUntilWanted(lock)) {
            continue;
        }
        lock.unlock();
        const Clock::time_point next = step();
        lock.lock();
        m_wake.wait_until(lock, next, [this] { return m_stop; });
    }
    lock.unlock();
    if (finish) {
        finish();
    }
    m_running = false;
}

} // namespace Quillon

#include "app/tasks/CThreadBasic.h"

namespace Quillon {

CThreadBasic::~CThreadBasic() {
    StopAndJoin();
}

void CThreadBasic::StopAndJoin() {
    Stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

int CThreadBasic::Start() {
    if (m_running != 0) {
        return 0;
    }
    if (m_thread.joinable()) {
        m_thread.join(); // the previous run has ended
    }
    m_period = kDefaultPeriodMs;
    m_startTick = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
    {
        std::lock_guard lock(m_doneLock);
        m_done = false;
    }
    m_running = 1;
    m_thread = std::thread([this] { Loop(); });
    return 1;
}

void CThreadBasic::Loop() {
    if (m_looping != 0) {
        while (m_running != 0) {
            Run();
            Pause();
        }
    } else {
        Run();
    }
    std::lock_guard lock(m_doneLock);
    m_done = true;
    m_doneSignal.notify_all();
}

void CThreadBasic::Pause() {
    std::unique_lock lock(m_wakeLock);
    // The pass cadence holds while there is work; only a stop cuts it short.
    m_wakeSignal.wait_for(lock, std::chrono::milliseconds(m_period),
                          [this] { return m_running == 0; });
    while (m_running != 0) {
        // Cleared before asking: work that arrives while IsIdle runs (its
        // Wake comes after it is queued) is seen by the wait below.
        m_wakePending = false;
        lock.unlock();
        if (!IsIdle()) {
            return;
        }
        lock.lock();
        m_wakeSignal.wait(lock, [this] { return m_running == 0 || m_wakePending; });
    }
}

void CThreadBasic::Wake() {
    {
        std::lock_guard lock(m_wakeLock);
        m_wakePending = true;
    }
    m_wakeSignal.notify_all();
}

void CThreadBasic::Stop() {
    if (m_running == 0) {
        return;
    }
    {
        // Under the wake lock, so a worker about to wait sees the request.
        std::lock_guard wake(m_wakeLock);
        m_running = 0;
    }
    m_wakeSignal.notify_all();
    std::unique_lock lock(m_doneLock);
    const bool done = m_doneSignal.wait_for(lock, std::chrono::milliseconds(kStopTimeoutMs),
                                            [this] { return m_done; });
    lock.unlock();
    if (done && m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace Quillon

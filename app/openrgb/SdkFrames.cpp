/*
 * Runs one worker thread that drains posted jobs first, in the order they were posted. When no job
 * waits, it hands the newest submitted frame to the sink, but no sooner than one period after the
 * previous frame was taken. Submit and Post only change state under the lock and notify the
 * worker. Run does all the calling, with the lock released around each job and each sink call, so
 * producers never wait on either.
 */
#include "app/openrgb/SdkFrames.h"

namespace Quillon {

SdkFrames::SdkFrames(Sink sink, std::chrono::milliseconds period)
    : m_sink(std::move(sink)), m_period(period), m_thread([this] { Run(); }) {}

SdkFrames::~SdkFrames() {
    {
        std::lock_guard lock(m_lock);
        // Setting the flag under the lock means the worker cannot test its wait predicate and then
        // miss the notify that follows.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SdkFrames::Submit(Frame frame) {
    {
        std::lock_guard lock(m_lock);
        if (m_frame) {
            // Counts a waiting frame that is dropped unsent: two submits within one period leave
            // the count of sent frames at 1 and the count of coalesced frames at 1.
            ++m_coalesced;
        }
        m_frame = std::move(frame);
    }
    m_wake.notify_all();
}

void SdkFrames::Post(std::function<void()> job) {
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

std::uint64_t SdkFrames::GetSentCount() const {
    std::lock_guard lock(m_lock);
    return m_sent;
}

std::uint64_t SdkFrames::GetCoalescedCount() const {
    std::lock_guard lock(m_lock);
    return m_coalesced;
}

void SdkFrames::Run() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point next_frame = Clock::now();
    std::unique_lock lock(m_lock);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || m_frame || !m_jobs.empty(); });
        if (m_stop) {
            return;
        }
        if (!m_jobs.empty()) {
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        // A frame waits: not before its period has passed since the last
        // one began; a newer frame arriving meanwhile replaces it.
        if (Clock::now() < next_frame) {
            m_wake.wait_until(lock, next_frame, [this] { return m_stop || !m_jobs.empty(); });
            continue;
        }
        Frame frame = std::move(*m_frame);
        m_frame.reset();
        ++m_sent;
        next_frame = Clock::now() + m_period;
        lock.unlock();
        m_sink(frame);
        lock.lock();
    }
}

} // namespace Quillon

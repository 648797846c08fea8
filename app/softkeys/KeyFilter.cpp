/*
 * Holds the state the key filter back ends share. One mutex guards the intercept bitset, the event
 * queue, the cancel flag and the recorder, and a condition variable wakes WaitKeyEvent when an
 * event is queued or a cancel arrives. OfferKey is where a back end learns whether to withhold an
 * event: in recording mode every event goes to the recorder, otherwise only table keys are queued.
 * The release flag is atomic and the release handler has its own mutex, so MarkReleased never
 * needs the main lock.
 */
#include "app/softkeys/KeyFilter.h"

namespace Quillon {

bool KeyFilterBase::SetInterceptTable(const std::uint8_t* table, std::size_t length) {
    // The parse runs before the lock is taken; only the assignment of the finished set happens
    // under it.
    const InterceptSet codes = ParseInterceptTable(table, length);
    std::lock_guard lock(m_lock);
    m_table = codes;
    return true;
}

bool KeyFilterBase::WaitKeyEvent(KeyEventRecord& record) {
    std::unique_lock lock(m_lock);
    // Cancel is checked first. When a cancel and queued events are both pending, this call returns
    // false and leaves the events for the next call.
    m_changed.wait(lock, [this] { return m_cancel || !m_queue.empty(); });
    if (m_cancel) {
        // The stop request is used up by this wait, like an auto-reset event.
        m_cancel = false;
        return false;
    }
    record = m_queue.front();
    m_queue.pop_front();
    return true;
}

void KeyFilterBase::CancelWait() {
    {
        std::lock_guard lock(m_lock);
        m_cancel = true;
    }
    // The notify comes after the lock is released. Every waiter wakes, and the first one to see
    // m_cancel consumes it.
    m_changed.notify_all();
}

bool KeyFilterBase::SetRecorder(KeyRecorder recorder) {
    std::lock_guard lock(m_lock);
    m_recorder = std::move(recorder);
    return true;
}

bool KeyFilterBase::IsIntercepted(int key_code) const {
    std::lock_guard lock(m_lock);
    return key_code >= 0 && static_cast<std::size_t>(key_code) < m_table.size() &&
           m_table.test(static_cast<std::size_t>(key_code));
}

bool KeyFilterBase::IsRecording() const {
    std::lock_guard lock(m_lock);
    return static_cast<bool>(m_recorder);
}

bool KeyFilterBase::OfferKey(int key_code, int evdev_code, bool pressed, std::int64_t time_us) {
    // Released: nothing is withheld any more, a recording neither.
    if (m_released.load() && pressed) {
        return false;
    }
    KeyRecorder recorder;
    {
        std::lock_guard lock(m_lock);
        if (m_recorder) {
            recorder = m_recorder;
        } else {
            // Key code 0, the unknown key, is never queued, even when bit 0 is set.
            if (key_code <= 0 || static_cast<std::size_t>(key_code) >= m_table.size() ||
                !m_table.test(static_cast<std::size_t>(key_code))) {
                return false;
            }
            // When the queue is full the oldest event is dropped: the 1025th event pushes out the
            // first.
            if (m_queue.size() >= kMaxQueuedEvents) {
                m_queue.pop_front();
            }
            m_queue.push_back({key_code, kKeyboardUsagePage, pressed});
        }
    }
    // The recorder is a copy called outside the lock, so it can call SetRecorder without
    // deadlocking.
    if (recorder) {
        // Outside the lock: the recorder may change the mode itself.
        recorder({key_code, evdev_code, pressed, time_us});
        return true;
    }
    m_changed.notify_one();
    return true;
}

void KeyFilterBase::SetReleaseHandler(ReleaseHandler handler) {
    std::lock_guard lock(m_handlerLock);
    m_releaseHandler = std::move(handler);
}

bool KeyFilterBase::MarkReleased(KeyboardRelease why) {
    // The exchange lets only the first caller run the handler. A second trip, such as a stall
    // after the chord, returns false.
    if (m_released.exchange(true)) {
        return false;
    }
    ReleaseHandler handler;
    {
        std::lock_guard lock(m_handlerLock);
        handler = m_releaseHandler;
    }
    if (handler) {
        handler(why);
    }
    return true;
}

void KeyFilterBase::ClearQueue() {
    std::lock_guard lock(m_lock);
    m_queue.clear();
}

} // namespace Quillon

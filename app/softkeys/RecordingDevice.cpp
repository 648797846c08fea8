/*
 * A single mutex guards the availability switch, the observer and the log. Emit appends each batch
 * and then calls the observer while still holding that lock, so the observer must not call this
 * object's other methods.
 */
#include "app/softkeys/RecordingDevice.h"

namespace Quillon {

void RecordingDevice::SetAvailable(bool available) {
    std::lock_guard lock(m_logLock);
    m_available = available;
}

void RecordingDevice::SetObserver(Observer observer) {
    std::lock_guard lock(m_logLock);
    m_observer = std::move(observer);
}

InputEvents RecordingDevice::Events() const {
    std::lock_guard lock(m_logLock);
    return m_events;
}

InputEvents RecordingDevice::TakeEvents() {
    std::lock_guard lock(m_logLock);
    InputEvents taken;
    // The swap returns the whole log in order and leaves it empty.
    taken.swap(m_events);
    return taken;
}

bool RecordingDevice::DoOpen() {
    std::lock_guard lock(m_logLock);
    return m_available;
}

bool RecordingDevice::Emit(const InputEvents& events) {
    std::lock_guard lock(m_logLock);
    m_events.insert(m_events.end(), events.begin(), events.end());
    if (m_observer) {
        m_observer(events);
    }
    return true;
}

} // namespace Quillon

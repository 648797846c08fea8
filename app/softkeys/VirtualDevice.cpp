/*
 * Holds the open state and the write path shared by event-based back ends. Every public call takes
 * the device lock, so DoOpen, DoClose and Emit of a back end never run at the same time.
 * WriteFrame passes each frame through FrameDiff and emits only the change it finds.
 */
#include "app/softkeys/VirtualDevice.h"

namespace Quillon {

bool EventDevice::Open() {
    std::lock_guard lock(m_lock);
    if (!m_open && DoOpen()) {
        m_open = true;
        // The state is reset on each successful open, because a new device starts with nothing
        // pressed. Stale state would hide the next press of a key the old device held.
        m_diff.Reset();
    }
    return m_open;
}

void EventDevice::Close() {
    std::lock_guard lock(m_lock);
    if (m_open) {
        DoClose();
        m_open = false;
    }
}

bool EventDevice::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_open;
}

bool EventDevice::WriteFrame(const Frame& frame) {
    std::lock_guard lock(m_lock);
    if (!m_open) {
        return false;
    }
    const InputEvents events = m_diff.Apply(frame);
    // A frame that changes nothing counts as written without calling Emit.
    return events.empty() || Emit(events);
}

bool EventDevice::WriteEvents(const InputEvents& events) {
    std::lock_guard lock(m_lock);
    if (!m_open) {
        return false;
    }
    return events.empty() || Emit(events);
}

} // namespace Quillon

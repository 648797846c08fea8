/*
 * Test focus watcher whose state sits under m_lock. The listener is copied out and called after
 * the lock is released, so it may call back into the watcher. Start stores the listener and
 * reports the current focus at once; after Stop, SetFocus only records the focus.
 */
#include "app/platform/FocusWatcher.h"

namespace Quillon {

bool SimulatedFocusWatcher::Start(Listener listener) {
    std::string focus;
    {
        std::lock_guard lock(m_lock);
        m_listener = std::move(listener);
        focus = m_focus;
    }
    // Re-sending the stored focus tells the new listener the current class on the caller's thread.
    SetFocus(focus);
    return true;
}

void SimulatedFocusWatcher::Stop() {
    std::lock_guard lock(m_lock);
    m_listener = nullptr;
}

std::vector<std::string> SimulatedFocusWatcher::GetWindowClasses() {
    std::lock_guard lock(m_lock);
    return m_classes;
}

void SimulatedFocusWatcher::SetFocus(const std::string& window_class) {
    Listener listener;
    {
        std::lock_guard lock(m_lock);
        m_focus = window_class;
        // The call runs outside the lock so a listener that calls SetFocus or Stop does not
        // deadlock.
        listener = m_listener;
    }
    if (listener) {
        listener(window_class);
    }
}

void SimulatedFocusWatcher::SetWindowClasses(std::vector<std::string> classes) {
    std::lock_guard lock(m_lock);
    m_classes = std::move(classes);
}

} // namespace Quillon

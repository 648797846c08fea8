/*
 * Lets controls share a window's platform timers. Set gives each (window, control, key) an id on a
 * cycle from 1 to 239 that neither a reserved id nor another entry holds. Kill stops an entry but
 * keeps its id for a later Set, and Fire turns a platform tick back into OnTimer calls. A separate
 * list, under its own lock, holds the controls that Tick calls. Both lists hold plain pointers, so
 * a control must leave them (Kill(control), RemoveTicks) before it goes.
 */
#include "toolkit/core/ControlTimers.h"

#include "toolkit/core/MControl.h"
#include "toolkit/core/Manager.h"

#include <algorithm>

namespace VellumUI {

namespace {

// Control timer ids run over 0 … 239.
constexpr unsigned kTimerIdSpan = 240;

} // namespace

bool ControlTimers::IsTaken(WPARAM id) const {
    // 0 is no timer; ids of other entries would mix two timers, and a
    // stopped entry keeps its id for when it is started again.
    if (id == 0 || std::find(m_reserved.begin(), m_reserved.end(), id) != m_reserved.end()) {
        return true;
    }
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Entry& e) { return e.platformId == id; });
}

// A matching running entry refuses. A stopped one restarts under its old id, and if the platform
// refuses, it stays stopped.
bool ControlTimers::Set(HWND hwnd, MControl* control, unsigned key, unsigned intervalMs) {
    std::lock_guard guard(m_timerLock);
    for (auto& entry : m_timers) {
        if (entry.control == control && entry.hwnd == hwnd && entry.key == key) {
            if (!entry.stopped) {
                return false;
            }
            if (!Manager::GetPlatform()->SetTimer(hwnd, entry.platformId, intervalMs)) {
                return false;
            }
            entry.stopped = false;
            return true;
        }
    }
    WPARAM id = 0;
    for (unsigned tries = 0; tries < kTimerIdSpan; ++tries) {
        // The counter starts at 4096, so the first id tried is 4097 % 240 = 17. Id 0 is always
        // taken and so never chosen.
        m_counter = (m_counter + 1) % kTimerIdSpan;
        if (!IsTaken(m_counter)) {
            id = m_counter;
            break;
        }
    }
    // An id still 0 means all 239 ids were taken.
    if (id == 0 || !Manager::GetPlatform()->SetTimer(hwnd, id, intervalMs)) {
        return false;
    }
    m_timers.push_back({hwnd, key, id, false, control});
    return true;
}

// The entry stays in the list, stopped, keeping its id.
bool ControlTimers::Kill(HWND hwnd, MControl* control, unsigned key) {
    std::lock_guard guard(m_timerLock);
    for (auto& entry : m_timers) {
        if (entry.control == control && entry.hwnd == hwnd && entry.key == key && !entry.stopped) {
            Manager::GetPlatform()->KillTimer(hwnd, entry.platformId);
            entry.stopped = true;
            return true;
        }
    }
    return false;
}

void ControlTimers::Kill(MControl* control) {
    std::lock_guard guard(m_timerLock);
    std::erase_if(m_timers, [&](const Entry& entry) {
        if (entry.control != control) {
            return false;
        }
        if (!entry.stopped) {
            Manager::GetPlatform()->KillTimer(entry.hwnd, entry.platformId);
        }
        return true;
    });
}

void ControlTimers::Clear() {
    std::lock_guard guard(m_timerLock);
    for (const auto& entry : m_timers) {
        if (!entry.stopped) {
            Manager::GetPlatform()->KillTimer(entry.hwnd, entry.platformId);
        }
    }
    m_timers.clear();
}

// The first entry of the control and key wins, whatever its window or whether it is stopped; 0
// when there is none.
WPARAM ControlTimers::GetId(MControl* control, unsigned key) const {
    std::lock_guard guard(m_timerLock);
    for (const auto& entry : m_timers) {
        if (entry.control == control && entry.key == key) {
            return entry.platformId;
        }
    }
    return 0;
}

void ControlTimers::Fire(HWND hwnd, WPARAM id) {
    // Controls are gathered first, then called one by one, with each entry checked again under the
    // lock because an OnTimer call may kill or remove others.
    std::vector<MControl*> due;
    {
        std::lock_guard guard(m_timerLock);
        for (const auto& entry : m_timers) {
            if (entry.platformId == id && entry.hwnd == hwnd && !entry.stopped) {
                due.push_back(entry.control);
            }
        }
    }
    for (MControl* control : due) {
        // An earlier handler may have removed it.
        bool alive;
        {
            std::lock_guard guard(m_timerLock);
            alive = std::any_of(m_timers.begin(), m_timers.end(), [&](const Entry& e) {
                return e.control == control && e.platformId == id && !e.stopped;
            });
        }
        if (alive) {
            control->OnTimer();
        }
    }
}

void ControlTimers::AddTick(MControl* control) {
    std::lock_guard guard(m_tickLock);
    if (std::find(m_tickControls.begin(), m_tickControls.end(), control) == m_tickControls.end()) {
        m_tickControls.push_back(control);
    }
}

// Taking the tick lock waits for a running Tick, which holds that lock for its whole pass.
void ControlTimers::RemoveTicks(const std::vector<MControl*>& tree) {
    std::lock_guard guard(m_tickLock);
    std::erase_if(m_tickControls, [&](MControl* c) {
        return std::find(tree.begin(), tree.end(), c) != tree.end();
    });
}

void ControlTimers::ClearTicks() {
    std::lock_guard guard(m_tickLock);
    m_tickControls.clear();
}

// The index loop re-reads the size, so a control added by an OnTimer call on this thread (the lock
// is recursive) is reached in the same pass.
bool ControlTimers::Tick() {
    std::lock_guard guard(m_tickLock);
    bool ran = false;
    for (size_t i = 0; i < m_tickControls.size(); ++i) {
        MControl* c = m_tickControls[i];
        if (c->IsRunTimer() && c->IsVisible() && c->IsParentVisible()) {
            c->OnTimer();
            ran = true;
        }
    }
    return ran;
}

} // namespace VellumUI

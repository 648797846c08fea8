// The timers a window keeps for its controls: window-message timers keyed
// by control and key, whose platform ids run over a short cycle, and the
// list of controls the high-resolution tick reaches. Each has its own lock:
// the tick runs on its own thread.
#pragma once

#include "toolkit/platform/Types.h"

#include <mutex>
#include <vector>

namespace VellumUI {

class MControl;

class ControlTimers {
public:
    // Platform timer ids the window keeps for itself, which no control
    // timer may take.
    explicit ControlTimers(std::vector<WPARAM> reserved) : m_reserved(std::move(reserved)) {}

    // A stopped entry is started again with its old id; a running one
    // refuses.
    bool Set(HWND hwnd, MControl* control, unsigned key, unsigned intervalMs);
    bool Kill(HWND hwnd, MControl* control, unsigned key);
    // Stops and removes every entry of the control.
    void Kill(MControl* control);
    void Clear();
    WPARAM GetId(MControl* control, unsigned key) const;
    // Calls OnTimer of every control whose running entry of `hwnd` has the
    // platform id `id`, as long as the entry is still there when its turn
    // comes.
    void Fire(HWND hwnd, WPARAM id);

    // The high-resolution tick's controls.
    void AddTick(MControl* control);
    // Takes `tree` off the tick list, waiting for a tick under way to end.
    void RemoveTicks(const std::vector<MControl*>& tree);
    void ClearTicks();
    // Calls OnTimer of every registered control that runs its timer and is
    // shown with all its ancestors; false when there was none.
    bool Tick();

private:
    struct Entry {
        HWND hwnd;
        unsigned key;
        WPARAM platformId;
        bool stopped;
        MControl* control;
    };
    bool IsTaken(WPARAM id) const;

    std::vector<WPARAM> m_reserved;
    mutable std::recursive_mutex m_timerLock;
    std::vector<Entry> m_timers;
    unsigned m_counter = 4096;
    std::recursive_mutex m_tickLock;
    std::vector<MControl*> m_tickControls;
};

} // namespace VellumUI

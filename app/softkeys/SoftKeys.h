// Carries out the key assignments of the current profile in software: loads
// the key filter with the assigned keys, keeps the software key map, and turns
// each withheld key event into its function on the virtual device: another
// key or media key, a mouse button, a built-in shortcut; macros are handed to
// the task runner's playback queue; every other kind stays withheld and does
// nothing (a disabled key).
//
// Ownership: the main window owns it; the VHidev and the key filter outlive
// it. Threads: ReloadKeyFilter, Start and Stop on the window thread or the task
// runner; OnFilterKey on the monitor thread. The monitor is stopped whenever
// the map changes, so the map is never read while it is rebuilt.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "app/softkeys/FilterMonitor.h"
#include "app/softkeys/KeyFilter.h"
#include "app/softkeys/VHidev.h"
#include "app/storage/AssignmentKinds.h"
#include "app/storage/Records.h"

namespace Quillon {

class KeyboardDB;

// Queues a macro id for playback on the task runner (TaskRunner::PostMacro).
using MacroPoster = std::function<void(int macro_id)>;

class SoftKeys {
public:
    SoftKeys(VHidev& vhid, KeyFilter& filter, MacroPoster post_macro);
    ~SoftKeys();
    SoftKeys(const SoftKeys&) = delete;
    SoftKeys& operator=(const SoftKeys&) = delete;

    // After the driver check found the virtual device: releases every key,
    // subscribes OnFilterKey and opens the filter (with an empty table).
    bool Start();
    // Re-arms the filter with the assignment rows of the current profile and
    // layer, in row order; only the first 256 are withheld and mapped.
    void ReloadKeyFilter(const std::vector<KeyMacroInfo>& rows);
    void ReloadKeyFilter(KeyboardDB& db, int profile, int layer);
    // Exit sequence: releases every key, stops the monitor, clears the table
    // and gives the keyboard back to the system.
    void Stop();

    // The monitor's subscriber callback.
    int OnFilterKey(int page, int key_code, bool pressed);
    // The filter gave the keyboard back by itself (its own thread): every
    // key of the virtual device goes up and the user is told.
    void OnKeyboardReleased(KeyboardRelease why);
    // The user turns the assignments on again after a release: the filter
    // takes the keyboard with the table it had. False when it cannot yet.
    bool ResumeKeyboard();
    bool IsKeyboardReleased() const { return m_filter.IsReleased(); }

    HidUsbFilter::Monitor& GetMonitor() { return m_monitor; }

private:
    void ClearTable();

    VHidev& m_vhid;
    KeyFilter& m_filter;
    MacroPoster m_postMacro;
    std::map<int, KeyMacroInfo> m_keyMap; // key code → assignment row
    HidUsbFilter::Monitor m_monitor;
};

} // namespace Quillon

// The main window's side of the task runner: the window around a device
// task (disabled while it runs, the busy dialog closed after a write), the
// page reloads of task 5 as one value, the light page's state for the live
// key colours as one value, and the work of other subsystems the task table
// starts (the music visualizer, the update tasks, macro playback). The main
// window implements it.
//
// Threads: every call comes from the task runner's thread. Window work is
// handed to the window thread (EnableWindow, posting); the rest runs on the
// calling thread.
#pragma once

#include "app/device/LightFeatures.h"

namespace Quillon {

// What decides whether the runner streams live key colours between tasks:
// the music and screen effects (LightFeature::kMusic, kScreen) show them.
struct LiveColourState {
    bool window_visible = false;
    bool light_page_shown = false; // the light page is the current page
    unsigned mode_flags = 0;       // LightFeature bits of the light page's current mode
};

class TaskRunnerHost {
public:
    virtual ~TaskRunnerHost() = default;

    // ---- window ----
    virtual void EnableMainWindow(bool enable) = 0;
    // Closes the busy dialog with DoOK when one is shown.
    virtual void CloseBusyDialog() = 0;
    // Task 5: reloads the pages the keyboard definition's page flags name,
    // in this order: the macro list (0x02); the profile list and the key
    // page, then the software key map (0x01); the light page and the music
    // layers (0x04).
    virtual void RefreshPages(unsigned page_flags) = 0;

    // ---- live key colours ----
    virtual LiveColourState GetLiveColourState() const = 0;
    // Sets every key of the light page's keyboard view from the screen
    // colour grid (`screen`) or the music colour table, and redraws it.
    virtual void UpdateLiveKeyColours(bool screen) = 0;

    // ---- other subsystems ----
    virtual void StartMusicVisualizer() = 0; // once, after the first connection
    // The update work of a task code: 12 software version check, 13
    // firmware version check, 14 software update, 15 firmware download, 16
    // firmware update tool.
    virtual void RunUpdateTask(int code) = 0;
    // Plays a macro through the virtual HID device.
    virtual void PlayMacro(int macro_id) = 0;
};

} // namespace Quillon

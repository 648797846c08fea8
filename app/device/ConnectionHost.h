// How the connection code tells the window what to show: one value per scan
// or state update (ConnectionState), handed over in one call. The main
// window implements it by posting the value to its thread; tests record the
// values.
//
// Threads: called on the task runner's thread during scans and state
// updates, never while the connection holds its lock; implementations hand
// the value to the window thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillon {

// What the window shows of the connection, as one value. A scan sets only
// the device list's marks; a state update closes the program's dialogs and
// sets `display`.
struct ConnectionState {
    static constexpr int kKeep = -1;

    // The status line, the device tabs, the device controls, name and
    // picture, and the page after a state update.
    struct Display {
        int status_text = 0;            // UI text id of the status line
        int connection_mode = -1;       // 0 cable, 1 or 2 wireless, -1 none
        bool device_tabs_shown = false; // tab items 1..4 made visible
        int selected_tab = kKeep;       // tab item to select
        bool factory_reset_shown = false;
        bool device_controls_visible = false;
        int device_name_text = 0;    // UI text id of the device name; 0 clears it
        std::wstring device_picture; // skin path; empty clears it
        int page = kKeep;            // page to show
    };

    // After a scan: the device types the device list marks connected; every
    // other model's mark is cleared. Absent: the marks stay.
    std::optional<std::vector<int>> connected_types;
    // Close the program's open dialogs and hide its popup windows first.
    bool close_dialogs = false;
    std::optional<Display> display;
};

class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;

    virtual void ShowConnectionState(const ConnectionState& state) = 0;
};

} // namespace Quillon

// The window operations the connection code drives: the device list's marks,
// closing the program's dialogs, and the connection state (status line, tab
// bar, device name and picture, pages) as one value. The main window
// implements it over its controls.
//
// Threads: called on the task runner's thread during scans and state
// updates; implementations hand the work to the window thread (posting, or
// the platform's thread-safe show/enable calls).
#pragma once

#include <string>

namespace Quillon {

// What the window shows of the connection after a state update, as one
// value: the status line, the device tabs, the device controls, name and
// picture, and the page.
struct ConnectionState {
    static constexpr int kKeep = -1;

    int status_text = 0;            // UI text id of the status line
    bool device_tabs_shown = false; // tab items 1..4 made visible
    int selected_tab = kKeep;       // tab item to select
    bool factory_reset_shown = false;
    bool device_controls_visible = false;
    int device_name_text = 0;    // UI text id of the device name; 0 clears it
    std::wstring device_picture; // skin path; empty clears it
    int page = kKeep;            // page to show
};

class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;

    // Device list control: clears every model's connected mark, or sets one.
    virtual void ResetAllDeviceStates() = 0;
    virtual void SetDeviceState(int device_type, int state) = 0;

    // Closes the program's open dialogs and hides its popup windows.
    virtual void CloseDialogsAndPopups() = 0;
    // Status line: UI text by id (section "KB.DIALOG").
    virtual void SetStatusText(int ui_text_id) = 0;
    // Tab bar items 1..4 and the selected item.
    virtual void SetTabItemVisible(int item, bool visible) = 0;
    virtual void SelectTabItem(int item) = 0;
    // The factory-reset button (249) of the configuration page.
    virtual void ShowFactoryResetButton() = 0;
    // The page tabs and the device controls together.
    virtual void SetDeviceControlsVisible(bool visible) = 0;
    // Device name by UI text id (0 clears it) and picture by skin path
    // (empty clears it).
    virtual void SetDeviceName(int ui_text_id) = 0;
    virtual void SetDevicePicture(const std::wstring& picture) = 0;
    virtual void SelectPage(int page) = 0;

    // The whole state after an update (task runner thread). This applies
    // it through the calls above; a window may instead hand the value to
    // its thread in one post.
    virtual void ShowConnectionState(const ConnectionState& state) {
        constexpr int kFirstDeviceTab = 1;
        constexpr int kLastDeviceTab = 4;
        SetStatusText(state.status_text);
        for (int item = kFirstDeviceTab; state.device_tabs_shown && item <= kLastDeviceTab;
             ++item) {
            SetTabItemVisible(item, true);
        }
        if (state.selected_tab != ConnectionState::kKeep) {
            SelectTabItem(state.selected_tab);
        }
        if (state.factory_reset_shown) {
            ShowFactoryResetButton();
        }
        SetDeviceControlsVisible(state.device_controls_visible);
        SetDeviceName(state.device_name_text);
        SetDevicePicture(state.device_picture);
        if (state.page != ConnectionState::kKeep) {
            SelectPage(state.page);
        }
    }
};

} // namespace Quillon

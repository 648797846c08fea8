// What the controller shares across pages: the selected tab, the key
// profile, the keyboard model chosen in the device list, and the pages
// themselves. Owned by KeyboardDlg for its whole life. UI thread only,
// except the fields marked otherwise.
#pragma once

#include "app/ui/MainPages.h"

#include <atomic>
#include <map>

namespace Quillon {

struct MainWindowState {
    explicit MainWindowState(KeyboardDlg& dlg) : pages(dlg) {}

    MainPages pages;
    // Index of the selected tab (0 home, 1 keys, 2 macros, 3 light, 4
    // configuration).
    int currentTab = 0;
    // The profile whose key assignments the key page shows.
    int keyProfile = 1;
    // Device type of the keyboard model chosen in the device list (0: none).
    int currentDeviceType = 0;
    // True while a keyboard is connected (written by the connection code on
    // the task runner, read by the pages).
    std::atomic<bool> connected{false};
    // Virtual-key codes of the media and browser keys, for the macro
    // recorder.
    std::map<int, int> mediaKeyMap;
};

} // namespace Quillon

// What the window shares across its pages: the selected tab, the keyboard
// model chosen in the device list, the open busy dialog, the tray icon, the
// window's side of the session, and the pages themselves. What the keyboard
// and its users share (the key profile, the light choices, the connection)
// is the session's. Owned by KeyboardDlg for its whole life. UI thread
// only, except the busy dialog's lock.
#pragma once

#include "app/ui/window/MainPages.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Quillon {

class MainSessionView;
class TrayIcon;
class WaitDlg;

struct MainWindowState {
    MainWindowState(KeyboardDlg& dlg, KeyboardSession& session);
    ~MainWindowState();

    MainPages pages;
    // Index of the selected tab (0 home, 1 keys, 2 macros, 3 light, 4
    // configuration).
    int currentTab = 0;
    // Which tabs the keyboard offers, by index.
    std::array<bool, 5> tabVisible{true, true, true, true, true};
    // Device type of the keyboard model chosen in the device list (0: none).
    int currentDeviceType = 0;
    // Virtual-key codes of the media and browser keys, for the macro
    // recorder.
    std::map<int, int> mediaKeyMap;

    // The busy dialog while one is shown; the task runner closes it.
    std::mutex waitLock;
    std::shared_ptr<WaitDlg> waitDlg;

    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<MainSessionView> sessionView;
};

} // namespace Quillon

// What the controller shares across pages: the selected tab, the key
// profile, the keyboard model chosen in the device list, the light page's
// current choices that the workers read, the queue of work handed to the
// window thread, the open busy dialog, and the pages and workers
// themselves. Owned by KeyboardDlg for its whole life. UI thread only,
// except the fields marked as read or written from other threads.
#pragma once

#include "app/ui/MainPages.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Quillon {

class WaitDlg;
struct MainWorkers;

struct MainWindowState {
    explicit MainWindowState(KeyboardDlg& dlg);
    ~MainWindowState();

    MainPages pages;
    // Index of the selected tab (0 home, 1 keys, 2 macros, 3 light, 4
    // configuration).
    int currentTab = 0;
    // Which tabs the keyboard offers, by index.
    std::array<bool, 5> tabVisible{true, true, true, true, true};
    // The profile whose key assignments the key page shows (read by the
    // workers).
    std::atomic<int> keyProfile{1};
    // Device type of the keyboard model chosen in the device list (0: none).
    int currentDeviceType = 0;
    // The model whose database is open.
    std::wstring keyboardName;
    // Written by the connection code on the task runner, read by the pages.
    std::atomic<bool> connected{false};
    // The light page's choices, read by the task runner and the capture
    // thread.
    std::atomic<int> lightMode{0};
    std::atomic<int> lightOption{0};
    std::atomic<unsigned> lightModeFlags{0};
    std::atomic<bool> lightPageShown{false};
    std::atomic<bool> musicLevelShown{false};
    // Virtual-key codes of the media and browser keys, for the macro
    // recorder.
    std::map<int, int> mediaKeyMap;

    // Work handed to the window thread (any thread appends).
    std::mutex postedLock;
    std::deque<std::function<void()>> posted;

    // The busy dialog while one is shown; the task runner closes it.
    std::mutex waitLock;
    std::shared_ptr<WaitDlg> waitDlg;

    std::unique_ptr<MainWorkers> workers;
};

} // namespace Quillon

// What runs beside the main window: the device back ends chosen at start-up,
// the keyboard definition, the connection and protocol objects, the task
// runner and the tray icon, with the host interfaces through which they
// reach the window (MainHosts). Owned by the window's state; made and
// started by OnInitDialog, stopped by KeyboardDlg::DestroyWindow.
#pragma once

#include "app/device/DeviceConnection.h"
#include "app/device/DeviceServices.h"
#include "app/device/KeyboardDef.h"
#include "app/device/KeyboardProtocol.h"
#include "app/platform/TrayIcon.h"
#include "app/tasks/TaskRunner.h"
#include "app/ui/LightWorkers.h"
#include "app/ui/MainHosts.h"
#include "app/ui/UpdateWorkers.h"

#include <memory>

namespace Quillon {

class SoftKeys;
struct SoftKeyServices;

struct MainWorkers {
    explicit MainWorkers(KeyboardDlg& dlg);
    ~MainWorkers();
    MainWorkers(const MainWorkers&) = delete;
    MainWorkers& operator=(const MainWorkers&) = delete;

    // Stops the monitor and the task runner and closes the open devices.
    // Safe to call twice.
    void Stop();

    // The software key path's back ends: made with the device services and
    // released after them (the simulator's pipe feeds the filter).
    std::unique_ptr<SoftKeyServices> softKeyServices;
    DeviceServices services;
    KeyboardDef definition;
    MainHosts hosts;
    TaskRunner runner;
    DeviceConnection connection;
    KeyboardProtocol protocol;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<LightWorkers> light;
    std::unique_ptr<UpdateWorkers> updates;
    bool monitorStarted = false;
    // The key filter's monitor and table (KeyWorkers.h); released first.
    std::unique_ptr<SoftKeys> softKeys;
    bool softKeysStarted = false;
};

} // namespace Quillon

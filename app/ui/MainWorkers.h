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

struct MainWorkers {
    explicit MainWorkers(KeyboardDlg& dlg);
    ~MainWorkers();
    MainWorkers(const MainWorkers&) = delete;
    MainWorkers& operator=(const MainWorkers&) = delete;

    // Stops the monitor and the task runner and closes the open devices.
    // Safe to call twice.
    void Stop();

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
};

} // namespace Quillon

// The device half of UpdateHost, ready made: the keyboard's firmware
// version from the HID device manager, task 15 queued on the task runner,
// every keyboard interface closed before the firmware tool starts and the
// keyboard connected again (device scan, connection state update) when it
// fails to start. The main window derives from it and adds the rest:
// GetUpdateSources (UpdateSourcesFrom of its keyboard definition) and the
// two button marks.
//
// Ownership: the references are the main window's and outlive this object.
// Threads: as UpdateHost, the task runner's.
#pragma once

#include "app/update/UpdateTasks.h"

namespace Quillon {

class DeviceConnection;
class HidDeviceManager;
class TaskPoster;

class DeviceUpdateHost : public UpdateHost {
public:
    DeviceUpdateHost(HidDeviceManager& devices, DeviceConnection& connection, TaskPoster& tasks)
        : m_devices(devices), m_connection(connection), m_tasks(tasks) {}

    bool QueryFirmwareVersion(std::uint16_t& version) override;
    void QueueTask(int code) override;
    void CloseKeyboard() override;
    void ReconnectKeyboard() override;

private:
    HidDeviceManager& m_devices;
    DeviceConnection& m_connection;
    TaskPoster& m_tasks;
};

} // namespace Quillon

/*
 * Passes the update code's device requests on to the main window's objects: the firmware version
 * query and closing of every interface go to the HID device manager, queued tasks to the task
 * poster.
 */
#include "app/update/DeviceUpdateHost.h"

#include "app/device/DeviceConnection.h"
#include "app/device/HidDeviceManager.h"
#include "app/device/TaskPoster.h"

namespace Quillon {

bool DeviceUpdateHost::QueryFirmwareVersion(std::uint16_t& version) {
    return m_devices.QueryFirmwareVersion(version);
}

void DeviceUpdateHost::QueueTask(int code) {
    m_tasks.PostTask(code);
}

void DeviceUpdateHost::CloseKeyboard() {
    m_devices.CloseAll();
}

void DeviceUpdateHost::ReconnectKeyboard() {
    m_connection.ScanDevices();
    m_connection.UpdateConnectionState();
}

} // namespace Quillon

// The device back ends the program runs with for its whole life: the HID
// transport and the hot-plug monitor, real or simulated. Made once by the
// program's composition root; the device layer only sees the interfaces.
#pragma once

#include <memory>

#include "app/device/DeviceMonitor.h"
#include "app/device/HidBackend.h"

namespace Quillon {

struct DeviceServices {
    std::unique_ptr<HidBackend> backend;
    std::unique_ptr<DeviceMonitor> monitor;
    // Whatever else the chosen back ends need to live as long as they do
    // (the simulated keyboard's hot-plug pipe, for one). Nothing reads it;
    // it is released first, before the monitor and the transport.
    std::shared_ptr<void> keep_alive;
};

} // namespace Quillon

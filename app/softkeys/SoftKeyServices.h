// Factory of the software key path's back ends, called by the program's
// composition root with its one choice of real or simulated hardware:
//   Real       the uinput device, the evdev grab, the udev-rules installer;
//   Simulated  a recording device, the simulated key filter (keys injected
//              by tests and the simulator's control pipe), a driver that is
//              always there.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "app/device/DeviceRecord.h"
#include "app/softkeys/DriverSetup.h"
#include "app/softkeys/KeyFilter.h"
#include "app/softkeys/VirtualDevice.h"

namespace Quillon {

class SimKeyFilter;
class RecordingDevice;

enum class SoftKeyBackend { Real, Simulated };

struct SoftKeyServices {
    // Shared by VHidev (frames) and the key filter (passed-on events).
    std::shared_ptr<VirtualDevice> device;
    std::unique_ptr<KeyFilter> filter;
    std::unique_ptr<DriverSetup> driver;
    // The simulated back ends, for injecting keys and reading what came out;
    // null on real hardware.
    SimKeyFilter* simulatedFilter = nullptr;
    RecordingDevice* recordingDevice = nullptr;
};

// `modes` are config.xml's keyboard modes (their vendor and product ids name
// the keyboard's input nodes); `program_folder` holds config.xml and driver/.
SoftKeyServices CreateSoftKeyServices(SoftKeyBackend backend,
                                      const std::vector<DeviceRecord>& modes,
                                      const std::filesystem::path& program_folder);

// The distinct vendor and product ids of `modes`.
std::vector<UsbIds> UsbIdsOf(const std::vector<DeviceRecord>& modes);

} // namespace Quillon

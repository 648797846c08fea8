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

// `program_folder` holds config.xml, whose keyboard modes name the
// keyboard's input nodes by vendor and product id, and driver/ with the
// helper. Needs nothing else, so it can run before the keyboard definition
// is loaded (the driver check comes first at start-up).
SoftKeyServices CreateSoftKeyServices(SoftKeyBackend backend,
                                      const std::filesystem::path& program_folder);

// The distinct vendor and product ids of the mode elements of config.xml;
// empty when the file cannot be read.
std::vector<UsbIds> ReadKeyboardIds(const std::filesystem::path& config_file);

} // namespace Quillon

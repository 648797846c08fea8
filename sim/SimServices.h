// The simulated Q400 and the back ends that reach it, as one set:
//   mode "wired"                 attached by cable (connection mode 0)
//   "wireless", "receiver"       attached through the 2.4 GHz receiver (mode 1)
//   "bluetooth"                  attached over Bluetooth (mode 2)
//   any other name               present but not attached
// With a log file the keyboard appends one line per transfer to it; with a
// control pipe a named pipe plugs and unplugs it while the program runs (see
// SimControl). The program's composition root chooses between these and the
// real back ends.
#pragma once

#include <memory>
#include <string>

#include "app/device/Clock.h"
#include "app/device/DeviceServices.h"
#include "sim/SimControl.h"
#include "sim/SimKeyboard.h"

namespace Quillon {

struct SimOptions {
    std::string mode;
    std::string log_file;     // empty: no transfer log
    std::string control_pipe; // empty: no hot-plug pipe
};

struct SimServices {
    std::unique_ptr<HidBackend> backend;
    std::unique_ptr<DeviceMonitor> monitor;
    std::shared_ptr<SimKeyboard> keyboard;
    // Null without a control pipe, or when the pipe could not be made.
    std::unique_ptr<SimControl> control;
};

SimServices CreateSimServices(const SimOptions& options, Clock& clock = SystemClock());

// The set as the program's device services; the keyboard and its pipe stay
// alive with them, the pipe's thread ending first.
DeviceServices ToDeviceServices(SimServices sim);

// CreateSimServices as the program's device services.
DeviceServices CreateSimulatedDeviceServices(const std::string& mode, const std::string& log_file,
                                             const std::string& control_pipe,
                                             Clock& clock = SystemClock());

} // namespace Quillon

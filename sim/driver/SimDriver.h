// A short run of the device code against the simulated keyboard, for the
// command line. It loads the shipped config.xml and keyboard layout the way
// the program does, opens the model's database, connects, reads the firmware
// version, writes the selected light setting, per-key colours for every key
// of the layout, a key remap and a music level, unplugs and replugs, and
// resets. It uses exactly the back ends QUILLON_SIMULATE selects (and refuses
// to run without it, so it never touches real hardware); with QUILLON_SIM_LOG
// set the simulated keyboard logs every transfer.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "app/device/DeviceMonitor.h"
#include "app/device/HidBackend.h"
#include "sim/SimKeyboard.h"

namespace Quillon {

struct SimDriverOptions {
    // Holds config.xml and layouts/: the program folder.
    std::filesystem::path program_folder;
    // Where the model's database goes; empty for a temporary folder that is
    // removed afterwards.
    std::filesystem::path data_folder;
};

// Writes a summary to `out`; 0 on success, 2 when QUILLON_SIMULATE is unset,
// 1 when the keyboard definition did not load or the simulated keyboard did
// not behave.
int RunSimDriver(std::ostream& out, const SimDriverOptions& options);

class ConsoleWindow;

// The back ends of a run and the keyboard model behind them. The simulated
// ones reach the model directly; the kernel bench passes hidapi and udev,
// with the model behind uhid.
struct DriverBackends {
    std::unique_ptr<HidBackend> backend;
    std::unique_ptr<DeviceMonitor> monitor;
    std::shared_ptr<SimKeyboard> keyboard;
    // Waits after a plug or unplug until the monitor has posted `changes`
    // device changes to the window; empty when they arrive at once.
    std::function<void(ConsoleWindow& window, std::size_t changes)> settle;
};

// The same run with the given back ends.
int RunDriver(std::ostream& out, const SimDriverOptions& options, DriverBackends backends);

} // namespace Quillon

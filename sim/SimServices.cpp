/*
 * Builds the simulated Q400 together with the back end and device monitor that reach it, attaches
 * it in the mode the options name, and starts a control pipe on it when one is asked for.
 * ToDeviceServices repackages the set so that only the back end and monitor are exposed, while the
 * keyboard and control stay owned alongside them.
 */
#include "sim/SimServices.h"

#include "sim/SimDeviceMonitor.h"
#include "sim/SimHidBackend.h"

namespace Quillon {

SimServices CreateSimServices(const SimOptions& options, Clock& clock) {
    SimServices services;
    services.keyboard = std::make_shared<SimKeyboard>(Q400Description(), clock);
    services.keyboard->SetLogFile(options.log_file);
    // The back end and the monitor are handed the same keyboard pointer.
    services.backend = std::make_unique<SimHidBackend>(services.keyboard);
    services.monitor = std::make_unique<SimDeviceMonitor>(services.keyboard);
    const int mode = SimModeFromName(options.mode);
    // A negative mode from SimModeFromName leaves the keyboard present but detached.
    if (mode >= 0) {
        services.keyboard->Attach(mode);
    }
    if (!options.control_pipe.empty()) {
        services.control = std::make_unique<SimControl>(services.keyboard);
        if (!services.control->Start(options.control_pipe)) {
            services.control.reset();
        }
    }
    return services;
}

DeviceServices ToDeviceServices(SimServices sim) {
    // The pipe's thread plugs the keyboard and presses its keys: it goes
    // first, before the back ends that share the keyboard.
    struct Extras {
        std::shared_ptr<SimKeyboard> keyboard;
        std::unique_ptr<SimControl> control;
    };
    DeviceServices services;
    services.backend = std::move(sim.backend);
    services.monitor = std::move(sim.monitor);
    services.keep_alive =
        std::make_shared<Extras>(Extras{std::move(sim.keyboard), std::move(sim.control)});
    return services;
}

DeviceServices CreateSimulatedDeviceServices(const std::string& mode, const std::string& log_file,
                                             const std::string& control_pipe, Clock& clock) {
    // The braces fill SimOptions in field order: mode, log_file, control_pipe.
    return ToDeviceServices(CreateSimServices({mode, log_file, control_pipe}, clock));
}

} // namespace Quillon

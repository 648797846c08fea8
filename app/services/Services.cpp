/*
 * Builds the run's back ends from environment variables. A non-empty QUILLON_SIMULATE swaps the
 * hidapi and udev pair for simulated device services, and VELLUMUI_PLATFORM names the toolkit
 * platform, with "gtk" used when it is empty.
 */
#include "app/services/Services.h"

#include <cstdlib>
#include <string>

#include "app/device/HidapiBackend.h"
#include "app/device/UdevMonitor.h"
#include "sim/SimServices.h"
#include "toolkit/platform/select/PlatformSelect.h"

namespace Quillon {

namespace {

// An unset variable reads as empty, so both callers treat unset and set-to-empty alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

DeviceServices CreateDeviceServices(Clock& clock) {
    const std::string simulate = Environment("QUILLON_SIMULATE");
    if (!simulate.empty()) {
        return CreateSimulatedDeviceServices(simulate, Environment("QUILLON_SIM_LOG"),
                                             Environment("QUILLON_SIM_CONTROL"), clock);
    }
    DeviceServices services;
    services.backend = std::make_unique<HidapiBackend>();
    services.monitor = std::make_unique<UdevMonitor>();
    return services;
}

std::unique_ptr<VellumUI::Platform> CreatePlatform() {
    const std::string chosen = Environment("VELLUMUI_PLATFORM");
    return VellumUI::CreatePlatform(chosen.empty() ? "gtk" : chosen);
}

} // namespace Quillon

/*
 * Builds the back ends a keyboard session runs on, choosing from environment variables between
 * hidapi and udev or the simulated keyboard, and between toolkit platforms. On the simulated path
 * it also connects the software key path to the simulator. The control pipe's key lines reach the
 * simulated key filter, and the filter asks the simulated keyboard whether it is attached. The
 * virtual device's output can be logged to a file.
 */
#include "program/services/Services.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/device/HidapiBackend.h"
#include "app/device/UdevMonitor.h"
#include "app/lighting/AudioCapture.h"
#include "app/openrgb/SdkService.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/SoftKeyServices.h"
#include "sim/SimServices.h"
#include "toolkit/platform/select/PlatformSelect.h"

namespace Quillon {

namespace {

// An unset variable and one set to empty text give the same result, so callers treat them alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Appends the key and button events of the simulated virtual device to
// `file`, one "key <evdev code> down|up" line each, so that a test outside
// the process sees what the assigned keys produce.
void LogVirtualDeviceOutput(RecordingDevice& device, const std::string& file) {
    // Shared so that the observer, which outlives this call, keeps the stream open.
    auto out = std::make_shared<std::ofstream>(file, std::ios::app);
    // A file that cannot be opened leaves the device without an observer: no log and no error.
    if (!*out) {
        return;
    }
    // Called under the device's lock: one batch at a time.
    device.SetObserver([out](const InputEvents& events) {
        for (const InputEvent& event : events) {
            // Auto-repeats and non-key events are skipped; any other key value than a press is
            // written as "up".
            if (event.type == EV_KEY && event.value != kKeyRepeated) {
                *out << "key " << event.code << (event.value == kKeyPressed ? " down" : " up")
                     << '\n';
            }
        }
        // Flushed after each batch so that a reader outside the process sees the lines without
        // waiting for the stream to close.
        out->flush();
    });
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

DeviceServices CreateDeviceServices(SoftKeyServices& soft_keys,
                                    const std::filesystem::path& program_folder, Clock& clock) {
    const std::string simulate = Environment("QUILLON_SIMULATE");
    if (simulate.empty()) {
        soft_keys = CreateSoftKeyServices(SoftKeyBackend::Real, program_folder);
        return CreateDeviceServices(clock);
    }
    soft_keys = CreateSoftKeyServices(SoftKeyBackend::Simulated, program_folder);
    // The output log needs a recording device; without one the variable is ignored.
    if (const std::string output = Environment("QUILLON_SIM_OUTPUT");
        !output.empty() && soft_keys.recordingDevice != nullptr) {
        LogVirtualDeviceOutput(*soft_keys.recordingDevice, output);
    }
    SimServices sim = CreateSimServices(
        {simulate, Environment("QUILLON_SIM_LOG"), Environment("QUILLON_SIM_CONTROL")}, clock);
    SimKeyFilter* filter = soft_keys.simulatedFilter;
    if (filter != nullptr) {
        // Held weakly so that the presence check never keeps the simulated keyboard alive; once it
        // is gone, the check reports it absent.
        std::weak_ptr<SimKeyboard> keyboard = sim.keyboard;
        filter->SetPresence([keyboard] {
            const std::shared_ptr<SimKeyboard> present = keyboard.lock();
            return present && present->IsAttached();
        });
        if (sim.control) {
            // Each well-formed key line counts as taken, whether or not the filter lets it
            // through.
            sim.control->SetKeyHandler([filter](int key_code, bool down) {
                filter->InjectKey(key_code, down);
                return true;
            });
        }
    }
    return ToDeviceServices(std::move(sim));
}

SessionServices CreateSessionServices(const std::filesystem::path& program_folder,
                                      const std::filesystem::path& data_folder) {
    SessionServices services;
    // Allocated first so that the device services, whose pipe thread calls into the filter, get a
    // fixed address.
    services.softKeys = std::make_unique<SoftKeyServices>();
    services.devices = CreateDeviceServices(*services.softKeys, program_folder);
    services.audio = CreatePulseAudioService();
    services.programFolder = program_folder;
    services.dataFolder = data_folder;
    return services;
}

std::unique_ptr<VellumUI::Platform> CreatePlatform() {
    const std::string chosen = Environment("VELLUMUI_PLATFORM");
    return VellumUI::CreatePlatform(chosen.empty() ? "gtk" : chosen);
}

void AttachLightingServer(KeyboardSession& session) {
    auto server = std::make_unique<SdkService>(session);
    // The reference is taken before the move empties `server`, and the service starts only once
    // the session owns it.
    SdkService& service = *server;
    session.SetLightingServer(std::move(server));
    service.StartFromSettings();
}

} // namespace Quillon

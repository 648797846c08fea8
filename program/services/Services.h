// The program's composition root: the one place that chooses between the
// real keyboard and the simulated Q400, and between the GTK and the headless
// toolkit back ends. The program's entry calls both once at start-up, on the
// thread that becomes the UI thread; nothing else makes these choices.
#pragma once

#include <filesystem>
#include <memory>

#include "app/device/Clock.h"
#include "app/device/DeviceServices.h"
#include "app/session/KeyboardSession.h"
#include "toolkit/platform/Platform.h"

namespace Quillon {

struct SoftKeyServices;

// QUILLON_SIMULATE unset or empty: hidapi and udev, the real hardware.
// Otherwise the simulated Q400: "wired" attaches it by cable (mode 0),
// "wireless" or "receiver" through the receiver (mode 1), "bluetooth" over
// Bluetooth (mode 2), any other value leaves it unplugged.
// QUILLON_SIM_LOG=<file> logs every transfer of the simulated keyboard;
// QUILLON_SIM_CONTROL=<path> opens a named pipe that plugs and unplugs it.
// QUILLON_SIM_OUTPUT=<file> (with the key path below) appends one line per
// key or button event the simulated virtual device emits:
// "key <evdev code> down|up".
DeviceServices CreateDeviceServices(Clock& clock = SystemClock());

// The device services and the software key path's back ends, from the same
// choice. On the simulated Q400 the control pipe's "key <code> down|up"
// commands go to the simulated key filter, which hears keys only while the
// keyboard is attached. `soft_keys` must outlive the returned services: the
// pipe's thread calls into its filter until they are released.
DeviceServices CreateDeviceServices(SoftKeyServices& soft_keys,
                                    const std::filesystem::path& program_folder,
                                    Clock& clock = SystemClock());

// Everything a keyboard session runs with, from the same choice: the device
// services, the software key path's back ends and the PulseAudio service,
// with the folders the session reads its definition from and keeps its
// databases in.
SessionServices CreateSessionServices(const std::filesystem::path& program_folder,
                                      const std::filesystem::path& data_folder);

// Gives the session its lighting server (the OpenRGB SDK protocol on a
// local socket) and starts it when the settings have it on. Call on the UI
// thread, before the window starts the session.
void AttachLightingServer(KeyboardSession& session);

// VELLUMUI_PLATFORM: "gtk" or "headless"; unset or empty means GTK, since
// without a choice the program wants a real display (a window nobody can see
// would only hold the single-instance lock against the next start). Null
// when the chosen back end cannot start (GTK without a display) or the name
// is unknown.
std::unique_ptr<VellumUI::Platform> CreatePlatform();

} // namespace Quillon

// The simulated Q400 on a real kernel: every interface of the simulated
// keyboard becomes a device of the kernel's uhid driver (/dev/uhid), so that
// hidraw, evdev and udev see it as they see the real keyboard. Feature and
// output reports the kernel passes down are answered by the same firmware
// model that answers QUILLON_SIMULATE (SimKeyboard, with its transfer log);
// keys pressed on the model become the boot keyboard's input reports.
// Plugging and unplugging the model (SimKeyboard::Attach, Detach, or the
// control pipe's commands) creates and destroys the uhid devices.
//
// Through uhid there is no USB interface, so hidapi reports interface
// number -1 for every interface.
//
// Ownership: owns its uhid descriptors; shares the keyboard. Threads: Run()
// on one thread of its own; Stop(), PressKey(), the control pipe's thread
// and the keyboard's hot-plug from any thread (one mutex guards the
// devices).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/SimControl.h"
#include "sim/SimKeyboard.h"

namespace Quillon {

class UhidQ400 {
public:
    explicit UhidQ400(std::shared_ptr<SimKeyboard> keyboard, std::string uhid_path = "/dev/uhid");
    ~UhidQ400();
    UhidQ400(const UhidQ400&) = delete;
    UhidQ400& operator=(const UhidQ400&) = delete;

    // False when /dev/uhid cannot be opened (no module, no permission).
    bool IsAvailable() const;

    // Reads the control pipe (the simulator's commands: attach, detach,
    // firmware, key) on a thread of its own; false when it cannot be made.
    bool SetControlPipe(const std::string& fifo_path);

    // Answers the kernel until Stop(); false when it could not start.
    bool Run();
    void Stop();

    // A key of the keyboard, by HID usage (0xE0..0xE7 are the modifiers);
    // false when the keyboard is unplugged or the kernel refused the report.
    bool PressKey(int usage, bool down);

    // How many uhid devices (interfaces) are present now.
    int DeviceCount() const;

private:
    struct Device;
    void OnHotplug(bool arrived, const std::string& path);
    void HandleEvent(Device& device);

    std::shared_ptr<SimKeyboard> m_keyboard;
    std::string m_uhidPath;
    SimControl m_control;
    int m_hotplugListener = 0;

    mutable std::mutex m_lock; // guards m_devices and m_held
    std::vector<std::unique_ptr<Device>> m_devices;
    std::vector<int> m_held; // usages held, in the order they went down

    std::atomic<bool> m_stop{false};
    int m_wake = -1; // eventfd: Stop(), or the device list changed
};

} // namespace Quillon

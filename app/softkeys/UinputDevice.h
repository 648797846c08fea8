// The virtual input device on Linux: one uinput device made with libevdev.
// Provides: every key of the HID keyboard table, the media and browser keys of
// the consumer table, mouse buttons left..task, relative motion and wheels (so
// the key filter can pass on a pointer interface of the keyboard), and kernel
// autorepeat for held keys. Leaves out: keyboard LEDs (they stay on the real
// keyboard), absolute axes.
//
// Needs write access to /dev/uinput (the driver helper grants it through a
// udev rule). The kernel releases every key of the device when it is closed.
#pragma once

#include <memory>
#include <string>

#include "app/softkeys/VirtualDevice.h"

namespace Quillon {

inline constexpr const char* kUinputPath = "/dev/uinput";
// Name and ids the virtual device shows to the system.
inline constexpr const char* kVirtualDeviceName = "Quillon virtual keyboard";
inline constexpr int kVirtualDeviceVendor = 0xDEED;
inline constexpr int kVirtualDeviceProduct = 0xFEED;

class UinputDevice final : public EventDevice {
public:
    explicit UinputDevice(std::string uinput_path = kUinputPath);
    ~UinputDevice() override;
    UinputDevice(const UinputDevice&) = delete;
    UinputDevice& operator=(const UinputDevice&) = delete;

    // The /dev/input/eventN node of the open device, or empty.
    std::string GetDeviceNode() const;

protected:
    bool DoOpen() override;
    void DoClose() override;
    bool Emit(const InputEvents& events) override;

private:
    struct Handles;
    std::string m_path;
    std::unique_ptr<Handles> m_handles;
};

} // namespace Quillon

// One evdev input event as the virtual device writes it and the key filter
// reads it: type, code and value of the kernel's struct input_event, without
// the time stamp (the kernel stamps what a uinput device emits).
#pragma once

#include <cstdint>
#include <vector>

#include <linux/input-event-codes.h>

namespace Quillon {

struct InputEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;

    bool operator==(const InputEvent&) const = default;
};

using InputEvents = std::vector<InputEvent>;

// Key event values of the evdev protocol.
inline constexpr std::int32_t kKeyReleased = 0;
inline constexpr std::int32_t kKeyPressed = 1;
inline constexpr std::int32_t kKeyRepeated = 2;

inline InputEvent KeyEvent(int code, bool pressed) {
    return {EV_KEY, static_cast<std::uint16_t>(code), pressed ? kKeyPressed : kKeyReleased};
}

inline InputEvent SynReport() {
    return {EV_SYN, SYN_REPORT, 0};
}

} // namespace Quillon

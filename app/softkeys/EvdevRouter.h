// Where each event read from a grabbed keyboard node goes: key presses and
// releases are offered to the key filter (withheld keys go to the monitor or
// the recorder); everything else, and every key the filter does not want, is
// gathered and passed on through the virtual device at the node's
// SYN_REPORT, so the system sees the keyboard's reports whole.
//
// Dropped: the kernel's repeat events (the virtual device repeats held keys
// itself), scan codes (EV_MSC), LED, sound and repeat-rate events, and a
// batch cut short by SYN_DROPPED.
//
// One per grabbed node, used on the key filter's reading thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>

#include "app/softkeys/InputEvent.h"
#include "app/softkeys/VirtualDevice.h"

namespace Quillon {

class EvdevRouter {
public:
    // Returns true when the filter keeps the key from the system.
    using KeyOffer =
        std::function<bool(int key_code, int evdev_code, bool pressed, std::int64_t time_us)>;

    EvdevRouter(KeyOffer offer, VirtualDevice& passthrough);

    void Handle(const InputEvent& event, std::int64_t time_us);
    // The node's events stop reaching us (unplugged, or the grab ends): a
    // half-gathered batch is dropped and every key still held is released
    // the way it was pressed, so nothing stays down on the virtual device or
    // in an assignment.
    void ReleaseHeld(std::int64_t time_us);

private:
    KeyOffer m_offer;
    VirtualDevice& m_passthrough;
    InputEvents m_pending;
    std::bitset<KEY_CNT> m_held;
};

} // namespace Quillon

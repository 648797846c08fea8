// The key filter of the simulated keyboard. Key presses of the simulated Q400
// are injected by tests and by the simulator's control pipe ("key <code>
// down|up"); keys of the intercept table go to the monitor, every other key
// is passed on to the virtual device as the evdev filter would pass it on.
// Provides: the whole KeyFilter contract, recording mode and the panic chord
// included. Leaves out: pointer and other non-key events (the simulated
// keyboard has none) and the stall guard (there is no reading thread to
// stall: InjectKey runs on its caller's thread).
//
// Threads: InjectKey from any thread.
#pragma once

#include <atomic>
#include <bitset>
#include <functional>
#include <memory>
#include <mutex>

#include "app/softkeys/KeyFilter.h"
#include "app/softkeys/VirtualDevice.h"

namespace Quillon {

class SimKeyFilter final : public KeyFilterBase {
public:
    // `passthrough` receives the keys that are not withheld; may be null.
    explicit SimKeyFilter(std::shared_ptr<VirtualDevice> passthrough);

    bool Open() override;
    void Close() override;
    bool AttachDevices() override;
    bool Activate() override;
    bool Resume() override;

    // Whether the simulated keyboard is plugged in; without it (or while it
    // answers false) injected keys go nowhere. Set once by the composition
    // root, before keys arrive.
    void SetPresence(std::function<bool()> present);

    // One key event of the simulated keyboard (key code as in the layout
    // files). Returns true when the filter withheld it.
    bool InjectKey(int key_code, bool pressed);

private:
    // The chord completed: let go of everything, as the evdev filter does.
    void GiveBack();

    std::function<bool()> m_present;
    PanicChord m_chord;
    // Keys down as the system sees them through the virtual device, and keys
    // withheld for the monitor, by evdev code.
    std::mutex m_heldLock;
    std::bitset<KEY_CNT> m_passedHeld;
    std::bitset<KEY_CNT> m_withheldHeld;
    std::shared_ptr<VirtualDevice> m_passthrough;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_active{false};
};

} // namespace Quillon

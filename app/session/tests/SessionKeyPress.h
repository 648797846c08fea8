// Test support for sessions on the simulated Q400: a key pressed and
// released on the keyboard through the simulated key filter, and the evdev
// codes the virtual device then pressed. Used by the session's tests and by
// those of the layers that drive a session (the command line).
#pragma once

#include "app/session/KeyboardSession.h"
#include "app/softkeys/InputEvent.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/SoftKeyServices.h"

#include <linux/input-event-codes.h>

#include <chrono>
#include <thread>
#include <vector>

namespace Quillon::SessionTesting {

// The evdev codes pressed on the virtual device when HID usage `key` is
// pressed and released on the keyboard (empty after two seconds without).
inline std::vector<int> PressKey(KeyboardSession& session, int key) {
    using namespace std::chrono_literals;
    SoftKeyServices& keys = session.GetSoftKeyServices();
    keys.recordingDevice->TakeEvents();
    keys.simulatedFilter->InjectKey(key, true);
    keys.simulatedFilter->InjectKey(key, false);
    std::vector<int> down;
    const auto end = std::chrono::steady_clock::now() + 2s;
    // An assigned key comes out on the filter monitor's thread.
    while (std::chrono::steady_clock::now() < end && down.empty()) {
        for (const InputEvent& event : keys.recordingDevice->TakeEvents()) {
            if (event.type == EV_KEY && event.value == kKeyPressed) {
                down.push_back(event.code);
            }
        }
        std::this_thread::sleep_for(5ms);
    }
    return down;
}

} // namespace Quillon::SessionTesting

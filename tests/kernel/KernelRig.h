// Shared pieces of the kernel tests, which run inside the bench's virtual
// machine (quillon-vm): the emulated Q400 on /dev/uhid with its firmware
// model in this process, waits for udev, and reading key events from an
// evdev node.
#pragma once

#include <linux/input.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/softkeys/InputNodes.h"
#include "sim/SimKeyboard.h"
#include "sim/uhid/UhidQ400.h"

namespace KernelTesting {

using namespace Quillon;

// The Q400's ids as config.xml gives them.
inline const std::vector<UsbIds> kQ400Ids = {{0x37F1, 0x4A01}, {0x37F1, 0x4A02}, {0x37F1, 0x4A03}};

// Connection modes of the keyboard.
constexpr int kCable = 0;
constexpr int kReceiver = 1;

// Ends the program with 77 (skipped) outside the bench's guest: these tests
// load kernel modules and create input devices, never on a developer's own
// machine.
void RequireGuest();

// Waits until udevd has handled every event queued so far.
void SettleUdev();

// The simulated Q400 as a device of this kernel, answered by a firmware
// model in this process (so that tests can read its state and transfers).
class EmulatedQ400 {
public:
    explicit EmulatedQ400(int mode, const std::string& log_file = {});
    ~EmulatedQ400();
    EmulatedQ400(const EmulatedQ400&) = delete;
    EmulatedQ400& operator=(const EmulatedQ400&) = delete;

    // Plugs in (or unplugs) and waits for udev.
    void Plug(int mode);
    void Unplug();
    // A key by HID usage.
    bool Key(int usage, bool down) { return m_uhid.PressKey(usage, down); }
    void Tap(int usage) {
        Key(usage, true);
        Key(usage, false);
    }

    std::shared_ptr<SimKeyboard> keyboard;

private:
    UhidQ400 m_uhid;
    std::thread m_thread;
};

// An evdev node opened for reading, without a grab.
class EventReader {
public:
    explicit EventReader(const std::string& node);
    ~EventReader();
    EventReader(const EventReader&) = delete;
    EventReader& operator=(const EventReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Key events (code, value) until none has come for `quiet` (three
    // seconds at the most).
    std::vector<std::pair<int, int>> Keys(std::chrono::milliseconds quiet);
    // The same with each event's kernel time stamp.
    struct TimedKey {
        int code = 0;
        int value = 0;
        std::int64_t time_us = 0;
    };
    std::vector<TimedKey> TimedKeys(std::chrono::milliseconds quiet);
    // Keys the node reports held now (EVIOCGKEY).
    std::vector<int> HeldKeys() const;

private:
    int m_fd = -1;
};

// The emulated keyboard's boot keyboard node: the one of its event nodes
// that has KEY_A. Empty when there is none.
std::string KeyboardNode();

using KeyEvents = std::vector<std::pair<int, int>>;

} // namespace KernelTesting

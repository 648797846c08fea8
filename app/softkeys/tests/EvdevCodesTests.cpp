#include <gtest/gtest.h>

#include "app/softkeys/EvdevCodes.h"
#include "app/softkeys/InputEvent.h"

namespace {

using namespace Quillon;

// The first and last usage of each run of the HID keyboard table: a table
// shifted by one anywhere breaks one of them.
TEST(EvdevCodes, KeyboardUsageAnchors) {
    const struct {
        int usage;
        int evdev;
    } cases[] = {
        {0x04, KEY_A},
        {0x1D, KEY_Z},
        {0x1E, KEY_1},
        {0x27, KEY_0},
        {0x28, KEY_ENTER},
        {0x38, KEY_SLASH},
        {0x39, KEY_CAPSLOCK},
        {0x45, KEY_F12},
        {0x46, KEY_SYSRQ},
        {0x52, KEY_UP},
        {0x53, KEY_NUMLOCK},
        {0x63, KEY_KPDOT},
        {0x64, KEY_102ND},
        {0x67, KEY_KPEQUAL},
        {0x73, KEY_F24},
        {0x81, KEY_VOLUMEDOWN},
        {0x87, KEY_RO},
        {0x94, KEY_ZENKAKUHANKAKU},
        {0xB7, KEY_KPRIGHTPAREN},
        {0xE0, KEY_LEFTCTRL},
        {0xE7, KEY_RIGHTMETA},
        {0x00, 0},
        {0x82, 0},
        {0xE8, 0},
        {-1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EvdevFromUsage(c.usage), c.evdev) << c.usage;
    }
}

TEST(EvdevCodes, EvdevKeysBackToKeyCodes) {
    // Every usage comes back, except the second backslash (non-US #) and the
    // keys the keyboard sends as its own media codes (mute, volume, stop).
    for (int usage = 0x04; usage <= 0xE7; ++usage) {
        const int evdev = EvdevFromUsage(usage);
        const int back = KeyCodeFromEvdev(evdev);
        if (evdev == 0 || usage == 0x32) {
            continue;
        }
        if (back >= kFirstMediaKeyCode && back <= kLastMediaKeyCode) {
            EXPECT_EQ(EvdevFromConsumerUsage(ConsumerUsageFromKeyCode(back)), evdev) << usage;
        } else {
            EXPECT_EQ(back, usage) << usage;
        }
    }
    for (int code = kFirstMediaKeyCode; code <= kLastMediaKeyCode; ++code) {
        const int evdev = EvdevFromConsumerUsage(ConsumerUsageFromKeyCode(code));
        ASSERT_NE(evdev, 0) << code;
        EXPECT_EQ(KeyCodeFromEvdev(evdev), code);
    }
    EXPECT_EQ(KeyCodeFromEvdev(KEY_MUTE), 235);
    EXPECT_EQ(KeyCodeFromEvdev(BTN_LEFT), 0);
}

} // namespace

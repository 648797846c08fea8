#include "app/softkeys/EvdevCodes.h"

#include <linux/input-event-codes.h>

#include <array>
#include <cstdint>
#include <utility>

namespace Quillon {

namespace {

// HID keyboard usages 0x00..0xE7 in order, as the kernel's HID input layer
// maps them; 0 where the usage has no key.
constexpr std::array<std::uint16_t, 0xE8> kUsageToEvdev = {
    0, 0, 0, 0,
    // 0x04: letters a..z
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    // 0x1E: digits 1..9, 0
    KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0,
    // 0x28
    KEY_ENTER, KEY_ESC, KEY_BACKSPACE, KEY_TAB, KEY_SPACE, KEY_MINUS, KEY_EQUAL, KEY_LEFTBRACE,
    KEY_RIGHTBRACE, KEY_BACKSLASH, KEY_BACKSLASH, KEY_SEMICOLON, KEY_APOSTROPHE, KEY_GRAVE,
    KEY_COMMA, KEY_DOT, KEY_SLASH, KEY_CAPSLOCK,
    // 0x3A: F1..F12
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11,
    KEY_F12,
    // 0x46
    KEY_SYSRQ, KEY_SCROLLLOCK, KEY_PAUSE, KEY_INSERT, KEY_HOME, KEY_PAGEUP, KEY_DELETE, KEY_END,
    KEY_PAGEDOWN, KEY_RIGHT, KEY_LEFT, KEY_DOWN, KEY_UP,
    // 0x53: keypad
    KEY_NUMLOCK, KEY_KPSLASH, KEY_KPASTERISK, KEY_KPMINUS, KEY_KPPLUS, KEY_KPENTER, KEY_KP1,
    KEY_KP2, KEY_KP3, KEY_KP4, KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9, KEY_KP0, KEY_KPDOT,
    // 0x64
    KEY_102ND, KEY_COMPOSE, KEY_POWER, KEY_KPEQUAL,
    // 0x68: F13..F24
    KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18, KEY_F19, KEY_F20, KEY_F21, KEY_F22,
    KEY_F23, KEY_F24,
    // 0x74
    KEY_OPEN, KEY_HELP, KEY_PROPS, KEY_FRONT, KEY_STOP, KEY_AGAIN, KEY_UNDO, KEY_CUT, KEY_COPY,
    KEY_PASTE, KEY_FIND, KEY_MUTE, KEY_VOLUMEUP, KEY_VOLUMEDOWN,
    // 0x82
    0, 0, 0, KEY_KPCOMMA, 0, KEY_RO, KEY_KATAKANAHIRAGANA, KEY_YEN, KEY_HENKAN, KEY_MUHENKAN,
    KEY_KPJPCOMMA, 0, 0, 0,
    // 0x90
    KEY_HANGEUL, KEY_HANJA, KEY_KATAKANA, KEY_HIRAGANA, KEY_ZENKAKUHANKAKU, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0,
    // 0xA0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xB0
    0, 0, 0, 0, 0, 0, KEY_KPLEFTPAREN, KEY_KPRIGHTPAREN, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xC0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xD0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xE0: modifiers
    KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_LEFTALT, KEY_LEFTMETA, KEY_RIGHTCTRL, KEY_RIGHTSHIFT,
    KEY_RIGHTALT, KEY_RIGHTMETA};

// Media key code 232 + i → consumer usage and the evdev key the kernel gives
// that usage.
struct MediaKey {
    std::uint16_t usage;
    std::uint16_t evdev;
};
constexpr std::array<MediaKey, kLastMediaKeyCode - kFirstMediaKeyCode + 1> kMediaKeys = {{
    {0x0183, KEY_CONFIG},       // 232 media player
    {0x00EA, KEY_VOLUMEDOWN},   // 233
    {0x00E9, KEY_VOLUMEUP},     // 234
    {0x00E2, KEY_MUTE},         // 235
    {0x00B7, KEY_STOPCD},       // 236
    {0x00B6, KEY_PREVIOUSSONG}, // 237
    {0x00CD, KEY_PLAYPAUSE},    // 238
    {0x00B5, KEY_NEXTSONG},     // 239
    {0x018A, KEY_MAIL},         // 240
    {0x0223, KEY_HOMEPAGE},     // 241
    {0x0192, KEY_CALC},         // 242
    {0x0224, KEY_BACK},         // 243
    {0x0225, KEY_FORWARD},      // 244
    {0x0226, KEY_STOP},         // 245
    {0x0227, KEY_REFRESH},      // 246
    {0x0221, KEY_SEARCH},       // 247
    {0x022A, KEY_BOOKMARKS},    // 248
    {0x0194, KEY_FILE},         // 249 my computer
}};

// Mouse report bit n is HID button n + 1, which the kernel names BTN_MOUSE + n.
constexpr int kMouseBits = 8;

// Stored mouse button numbers and their report bits.
constexpr std::array<std::pair<int, int>, 5> kButtonNumbers = {{
    {1, 0}, // left
    {2, 2}, // middle
    {3, 1}, // right
    {7, 4}, // forward side button
    {8, 3}, // back side button
}};

} // namespace

int EvdevFromUsage(int usage) {
    if (usage < 0 || usage >= static_cast<int>(kUsageToEvdev.size())) {
        return 0;
    }
    return kUsageToEvdev[static_cast<std::size_t>(usage)];
}

int ConsumerUsageFromKeyCode(int key_code) {
    if (key_code < kFirstMediaKeyCode || key_code > kLastMediaKeyCode) {
        return 0;
    }
    return kMediaKeys[static_cast<std::size_t>(key_code - kFirstMediaKeyCode)].usage;
}

int EvdevFromConsumerUsage(int usage) {
    for (const MediaKey& key : kMediaKeys) {
        if (key.usage == usage) {
            return key.evdev;
        }
    }
    return 0;
}

int KeyCodeFromEvdev(int evdev_code) {
    if (evdev_code <= 0) {
        return 0;
    }
    // Media keys first: the keyboard sends mute and volume on the consumer
    // page, so they are its own media codes, not keyboard usages.
    for (std::size_t i = 0; i < kMediaKeys.size(); ++i) {
        if (kMediaKeys[i].evdev == evdev_code) {
            return kFirstMediaKeyCode + static_cast<int>(i);
        }
    }
    for (std::size_t usage = 0; usage < kUsageToEvdev.size(); ++usage) {
        if (kUsageToEvdev[usage] == evdev_code) {
            return static_cast<int>(usage);
        }
    }
    return 0;
}

int EvdevFromMouseBit(int bit) {
    return bit >= 0 && bit < kMouseBits ? BTN_MOUSE + bit : 0;
}

int MouseBitFromButtonNumber(int number) {
    for (const auto& [button, bit] : kButtonNumbers) {
        if (button == number) {
            return bit;
        }
    }
    return -1;
}

} // namespace Quillon

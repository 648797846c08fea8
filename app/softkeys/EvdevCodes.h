// Translation between the keyboard's key codes and evdev key codes. A key
// code is a HID keyboard usage (page 7) for ordinary keys and 232..249 for the
// keyboard's own media and browser keys, which travel as consumer-page usages.
// Pure functions, any thread.
#pragma once

namespace Quillon {

// The keyboard's media and browser key codes.
inline constexpr int kFirstMediaKeyCode = 232;
inline constexpr int kLastMediaKeyCode = 249;

// evdev key code of a HID keyboard usage; 0 for a usage without a key.
int EvdevFromUsage(int usage);

// Consumer-page usage of a media key code 232..249; 0 for other codes.
int ConsumerUsageFromKeyCode(int key_code);

// evdev key code of a consumer-page usage; 0 for a usage without a key.
int EvdevFromConsumerUsage(int usage);

// Key code of an evdev key code: the media key code when the key is one of
// the keyboard's media keys, else the HID keyboard usage; 0 when neither.
int KeyCodeFromEvdev(int evdev_code);

// evdev button code of a mouse report bit 0..7; 0 for other bits.
int EvdevFromMouseBit(int bit);

// Mouse report bit of a stored mouse button number (1 left, 2 middle,
// 3 right, 7 and 8 the side buttons); -1 for other numbers.
int MouseBitFromButtonNumber(int number);

} // namespace Quillon

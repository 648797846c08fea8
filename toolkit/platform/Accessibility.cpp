/*
 * Turns accessibility values into the text assistive clients read: an action bit into its AT-SPI
 * name, and a 0x00BBGGRR colour into "#RRGGBB".
 */
#include "toolkit/platform/Accessibility.h"

#include <cstdio>

namespace VellumUI {

const char* AccessibleActionName(AccessibleAction action) {
    switch (action) {
    case kAccPress:
        return "press";
    case kAccToggle:
        return "toggle";
    case kAccSelect:
        return "select";
    }
    // Combined bits such as kAccPress | kAccToggle match no case and reach this line.
    return "";
}

std::wstring AccessibleColourName(std::uint32_t colorref) {
    constexpr unsigned kByte = 0xFF;
    constexpr size_t kLength = 8; // "#RRGGBB" and the terminator
    wchar_t text[kLength];
    // Red is the low byte, so 0x00336699 prints "#996633".
    std::swprintf(text, kLength, L"#%02X%02X%02X", colorref & kByte, (colorref >> 8) & kByte,
                  (colorref >> 16) & kByte);
    return text;
}

} // namespace VellumUI

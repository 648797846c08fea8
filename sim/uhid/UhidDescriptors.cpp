#include "sim/uhid/UhidDescriptors.h"

namespace Quillon {

namespace {

constexpr std::uint16_t kGenericDesktop = 0x0001;
constexpr std::uint16_t kKeyboardUsage = 0x0006;
constexpr std::uint16_t kMouseUsage = 0x0002;
constexpr std::uint16_t kConsumerPage = 0x000C;

constexpr int kFirstModifier = 0xE0;
constexpr int kLastModifier = 0xE7;
constexpr std::size_t kModifierByte = 0;
constexpr std::size_t kFirstKeyByte = 2;

// Boot keyboard (HID 1.11, appendix B.1), with key usages up to 0xA4 (the
// Q400's highest key usage, CrSel/Props) instead of 0x65.
const std::vector<std::uint8_t> kBootKeyboard = {
    0x05, 0x01,       // Usage Page (Generic Desktop)
    0x09, 0x06,       // Usage (Keyboard)
    0xA1, 0x01,       // Collection (Application)
    0x05, 0x07,       //   Usage Page (Keyboard/Keypad)
    0x19, 0xE0,       //   Usage Minimum (Left Control)
    0x29, 0xE7,       //   Usage Maximum (Right GUI)
    0x15, 0x00,       //   Logical Minimum (0)
    0x25, 0x01,       //   Logical Maximum (1)
    0x75, 0x01,       //   Report Size (1)
    0x95, 0x08,       //   Report Count (8)
    0x81, 0x02,       //   Input (Data, Variable, Absolute): modifiers
    0x95, 0x01,       //   Report Count (1)
    0x75, 0x08,       //   Report Size (8)
    0x81, 0x01,       //   Input (Constant): reserved
    0x95, 0x05,       //   Report Count (5)
    0x75, 0x01,       //   Report Size (1)
    0x05, 0x08,       //   Usage Page (LEDs)
    0x19, 0x01,       //   Usage Minimum (Num Lock)
    0x29, 0x05,       //   Usage Maximum (Kana)
    0x91, 0x02,       //   Output (Data, Variable, Absolute): LEDs
    0x95, 0x01,       //   Report Count (1)
    0x75, 0x03,       //   Report Size (3)
    0x91, 0x01,       //   Output (Constant): padding
    0x95, 0x06,       //   Report Count (6)
    0x75, 0x08,       //   Report Size (8)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xA4, 0x00, //   Logical Maximum (164)
    0x05, 0x07,       //   Usage Page (Keyboard/Keypad)
    0x19, 0x00,       //   Usage Minimum (0)
    0x29, 0xA4,       //   Usage Maximum (164)
    0x81, 0x00,       //   Input (Data, Array): keys
    0xC0,             // End Collection
};

// Consumer keys: one 16-bit usage at a time.
const std::vector<std::uint8_t> kConsumerControl = {
    0x05, 0x0C,       // Usage Page (Consumer)
    0x09, 0x01,       // Usage (Consumer Control)
    0xA1, 0x01,       // Collection (Application)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x03, //   Logical Maximum (1023)
    0x19, 0x00,       //   Usage Minimum (0)
    0x2A, 0xFF, 0x03, //   Usage Maximum (1023)
    0x75, 0x10,       //   Report Size (16)
    0x95, 0x01,       //   Report Count (1)
    0x81, 0x00,       //   Input (Data, Array)
    0xC0,             // End Collection
};

// Three buttons and a relative X/Y (HID 1.11, appendix B.2).
const std::vector<std::uint8_t> kBootMouse = {
    0x05, 0x01, // Usage Page (Generic Desktop)
    0x09, 0x02, // Usage (Mouse)
    0xA1, 0x01, // Collection (Application)
    0x09, 0x01, //   Usage (Pointer)
    0xA1, 0x00, //   Collection (Physical)
    0x05, 0x09, //     Usage Page (Buttons)
    0x19, 0x01, //     Usage Minimum (1)
    0x29, 0x03, //     Usage Maximum (3)
    0x15, 0x00, //     Logical Minimum (0)
    0x25, 0x01, //     Logical Maximum (1)
    0x95, 0x03, //     Report Count (3)
    0x75, 0x01, //     Report Size (1)
    0x81, 0x02, //     Input (Data, Variable, Absolute)
    0x95, 0x01, //     Report Count (1)
    0x75, 0x05, //     Report Size (5)
    0x81, 0x01, //     Input (Constant)
    0x05, 0x01, //     Usage Page (Generic Desktop)
    0x09, 0x30, //     Usage (X)
    0x09, 0x31, //     Usage (Y)
    0x15, 0x81, //     Logical Minimum (-127)
    0x25, 0x7F, //     Logical Maximum (127)
    0x75, 0x08, //     Report Size (8)
    0x95, 0x02, //     Report Count (2)
    0x81, 0x06, //     Input (Data, Variable, Relative)
    0xC0,       //   End Collection
    0xC0,       // End Collection
};

// A vendor interface. The command interface has the 8-byte feature reports
// (report id 7 and seven bytes) and the 64-byte output reports of the
// command protocol; the program writes those with report id 0 in front, as
// the keyboard takes them, and hidraw passes a write on to the device
// without checking its id. The others have no report ids: 64 bytes in (and
// 64 out: the live colour stream).
std::vector<std::uint8_t> VendorInterface(std::uint16_t page, std::uint16_t usage, bool commands) {
    std::vector<std::uint8_t> descriptor = {
        0x06,
        static_cast<std::uint8_t>(page & 0xFF),
        static_cast<std::uint8_t>(page >> 8),
        0x09,
        static_cast<std::uint8_t>(usage), // Usage
        0xA1,
        0x01, // Collection (Application)
        0x15,
        0x00, //   Logical Minimum (0)
        0x26,
        0xFF,
        0x00, //   Logical Maximum (255)
        0x75,
        0x08, //   Report Size (8)
    };
    const std::vector<std::uint8_t> reports =
        commands ? std::vector<std::uint8_t>{0x85, 0x07,  //   Report ID (7)
                                             0x95, 0x07,  //   Report Count (7)
                                             0x09, 0x01,  //   Usage (1)
                                             0xB1, 0x02}  //   Feature (Data, Variable, Absolute)
                 : std::vector<std::uint8_t>{0x95, 0x40,  //   Report Count (64)
                                             0x09, 0x01,  //   Usage (1)
                                             0x81, 0x02}; //  Input (Data, Variable, Absolute)
    descriptor.insert(descriptor.end(), reports.begin(), reports.end());
    descriptor.insert(descriptor.end(), {
                                            0x95, 0x40, //   Report Count (64)
                                            0x09, 0x01, //   Usage (1)
                                            0x91, 0x02, //   Output (Data, Variable, Absolute)
                                            0xC0,       // End Collection
                                        });
    return descriptor;
}

} // namespace

bool IsBootKeyboard(const SimInterfaceDesc& interface) {
    return interface.usage_page == kGenericDesktop && interface.usage == kKeyboardUsage;
}

std::vector<std::uint8_t> UhidReportDescriptor(const SimInterfaceDesc& interface) {
    if (IsBootKeyboard(interface)) {
        return kBootKeyboard;
    }
    if (interface.usage_page == kGenericDesktop && interface.usage == kMouseUsage) {
        return kBootMouse;
    }
    if (interface.usage_page == kConsumerPage) {
        return kConsumerControl;
    }
    return VendorInterface(interface.usage_page, interface.usage, interface.role == SimRole::Main);
}

std::array<std::uint8_t, kBootReportBytes> BootKeyboardReport(std::span<const int> held_usages) {
    std::array<std::uint8_t, kBootReportBytes> report{};
    std::size_t slot = kFirstKeyByte;
    for (int usage : held_usages) {
        if (usage >= kFirstModifier && usage <= kLastModifier) {
            report[kModifierByte] |= static_cast<std::uint8_t>(1u << (usage - kFirstModifier));
        } else if (usage > 0 && usage <= kHighestKeyUsage && slot < kBootReportBytes) {
            report[slot++] = static_cast<std::uint8_t>(usage);
        }
    }
    return report;
}

} // namespace Quillon

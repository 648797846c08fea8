// HID report descriptors of the emulated Q400's interfaces, as the uhid
// front end hands them to the kernel: the boot keyboard, consumer keys, a
// mouse, and the vendor interfaces the program talks to.
//
// Owner: the uhid front end. Threads: pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/SimKeyboardDesc.h"

namespace Quillon {

// Length of the boot keyboard's input report: modifiers, a reserved byte
// and six key usages (HID 1.11, appendix B.1).
constexpr std::size_t kBootReportBytes = 8;
constexpr std::size_t kBootKeySlots = 6;
// The highest key usage the boot keyboard reports (0xA4, CrSel/Props).
constexpr int kHighestKeyUsage = 0xA4;

// The report descriptor of one interface, chosen by its usages and role.
std::vector<std::uint8_t> UhidReportDescriptor(const SimInterfaceDesc& interface);

// True for the boot keyboard interface, the one whose key presses become
// input reports.
bool IsBootKeyboard(const SimInterfaceDesc& interface);

// The boot keyboard's input report for the keys held: modifier usages
// (0xE0..0xE7) become bits of byte 0, the first six other usages fill bytes
// 2..7 in the order they went down.
std::array<std::uint8_t, kBootReportBytes> BootKeyboardReport(std::span<const int> held_usages);

} // namespace Quillon

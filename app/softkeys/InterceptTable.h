// The intercept table the key filter is loaded with, and the key event
// records it reports.
//
// Table: entries of 4 bytes, up to 256: key code (u16 little-endian), usage
// page (7), flags (2 = intercept). A loaded table is 1024 bytes, the remaining
// entries 0; 256 zero bytes clear it.
// Record: key code (u16 little-endian), usage page, bit 0 of byte 3 = pressed.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/storage/Records.h"

namespace Quillon {

inline constexpr std::size_t kInterceptEntrySize = 4;
inline constexpr std::size_t kInterceptEntries = 256;
inline constexpr std::size_t kInterceptTableSize = kInterceptEntrySize * kInterceptEntries;
inline constexpr std::size_t kClearTableSize = 256;
inline constexpr std::uint8_t kKeyboardUsagePage = 7;
inline constexpr std::uint8_t kInterceptFlag = 2;

// The table for assignment rows, in row order; rows past the 256th are left
// out.
std::vector<std::uint8_t> BuildInterceptTable(const std::vector<KeyMacroInfo>& rows);
// The table that withholds nothing.
std::vector<std::uint8_t> ClearInterceptTable();

// The set of intercepted key codes, as a filter keeps it.
using InterceptSet = std::bitset<0x10000>;
// The key codes of whole entries of `table` with page 7 and the intercept
// flag; a trailing partial entry is ignored.
InterceptSet ParseInterceptTable(const std::uint8_t* table, std::size_t length);

struct KeyEventRecord {
    int key_code = 0;
    int page = kKeyboardUsagePage;
    bool pressed = false;
};

using KeyRecordBytes = std::array<std::uint8_t, 4>;
KeyRecordBytes EncodeKeyRecord(const KeyEventRecord& record);
KeyEventRecord DecodeKeyRecord(const KeyRecordBytes& bytes);

} // namespace Quillon

/*
 * Converts between assignment rows and the byte layouts described in the header. It builds
 * 1024-byte intercept tables, parses any table back into a bitset of key codes, and packs single
 * key event records into four bytes. Key codes are stored little-endian in the first two bytes in
 * both layouts.
 */
#include "app/softkeys/InterceptTable.h"

#include <algorithm>

namespace Quillon {

namespace {

constexpr int kBitsPerByte = 8;

} // namespace

std::vector<std::uint8_t> BuildInterceptTable(const std::vector<KeyMacroInfo>& rows) {
    std::vector<std::uint8_t> table(kInterceptTableSize, 0);
    // Only the first 256 rows get entries. The rest of the table stays zero, and parsing skips
    // those entries because their page byte is 0, not 7.
    const std::size_t count = std::min(rows.size(), kInterceptEntries);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* entry = table.data() + i * kInterceptEntrySize;
        const int code = rows[i].key_code;
        // Example: key code 0x0104 becomes the bytes 04 01 07 02.
        entry[0] = static_cast<std::uint8_t>(code & 0xFF);
        entry[1] = static_cast<std::uint8_t>((code >> kBitsPerByte) & 0xFF);
        entry[2] = kKeyboardUsagePage;
        entry[3] = kInterceptFlag;
    }
    return table;
}

std::vector<std::uint8_t> ClearInterceptTable() {
    return std::vector<std::uint8_t>(kClearTableSize, 0);
}

InterceptSet ParseInterceptTable(const std::uint8_t* table, std::size_t length) {
    InterceptSet codes;
    if (table == nullptr) {
        return codes;
    }
    // The loop condition drops a trailing partial entry; with length 10, only the entries at 0 and
    // 4 are read.
    for (std::size_t at = 0; at + kInterceptEntrySize <= length; at += kInterceptEntrySize) {
        const std::uint8_t* entry = table + at;
        if (entry[2] == kKeyboardUsagePage && (entry[3] & kInterceptFlag) != 0) {
            // Two bytes give at most 0xFFFF, which always fits the 0x10000-bit set.
            codes.set(entry[0] | (entry[1] << kBitsPerByte));
        }
    }
    return codes;
}

KeyRecordBytes EncodeKeyRecord(const KeyEventRecord& record) {
    return {static_cast<std::uint8_t>(record.key_code & 0xFF),
            static_cast<std::uint8_t>((record.key_code >> kBitsPerByte) & 0xFF),
            static_cast<std::uint8_t>(record.page),
            static_cast<std::uint8_t>(record.pressed ? 1 : 0)};
}

KeyEventRecord DecodeKeyRecord(const KeyRecordBytes& bytes) {
    // Only bit 0 of byte 3 is read as pressed. The page byte is copied as it is, not checked.
    return {bytes[0] | (bytes[1] << kBitsPerByte), bytes[2], (bytes[3] & 1) != 0};
}

} // namespace Quillon

/*
 * Tests the byte formats shared with the keyboard. BuildInterceptTable packs assignment rows into
 * a fixed 1024-byte table of four-byte entries, zero-filled after the last row, and
 * ParseInterceptTable turns such bytes back into a set of key codes. EncodeKeyRecord and
 * DecodeKeyRecord convert a single key event record to and from four bytes.
 */
#include <gtest/gtest.h>

#include "app/softkeys/InterceptTable.h"

namespace {

using namespace Quillon;

KeyMacroInfo Row(int key_code, int type = 2, int value = 5) {
    KeyMacroInfo row;
    row.key_code = key_code;
    row.macro_type = type;
    row.macro_value = value;
    return row;
}

TEST(InterceptTable, EntriesInRowOrderThenZeros) {
    // 0x1FF shows the layout: low byte first, then high byte (0xFF, 0x01), then page 7 and flag 2.
    // The row's type and value never appear in the entry.
    const std::vector<std::uint8_t> table = BuildInterceptTable({Row(0x04), Row(0xE3), Row(0x1FF)});
    ASSERT_EQ(table.size(), 1024u);
    const std::vector<std::uint8_t> head(table.begin(), table.begin() + 12);
    EXPECT_EQ(head,
              (std::vector<std::uint8_t>{0x04, 0x00, 7, 2, 0xE3, 0x00, 7, 2, 0xFF, 0x01, 7, 2}));
    EXPECT_TRUE(std::all_of(table.begin() + 12, table.end(), [](auto b) { return b == 0; }));

    const std::vector<std::uint8_t> empty = BuildInterceptTable({});
    ASSERT_EQ(empty.size(), 1024u);
    EXPECT_TRUE(std::all_of(empty.begin(), empty.end(), [](auto b) { return b == 0; }));
    // ClearInterceptTable is 256 zero bytes, a quarter of the built table's length.
    EXPECT_EQ(ClearInterceptTable(), std::vector<std::uint8_t>(256, 0));
}

TEST(InterceptTable, OnlyTheFirst256RowsAreWithheld) {
    std::vector<KeyMacroInfo> rows;
    // 1024 bytes hold 256 four-byte entries, so of codes 1 to 300 only 1 to 256 fit; 256 is set
    // and 257 is not.
    for (int code = 1; code <= 300; ++code) {
        rows.push_back(Row(code));
    }
    const std::vector<std::uint8_t> table = BuildInterceptTable(rows);
    ASSERT_EQ(table.size(), 1024u);
    const InterceptSet codes = ParseInterceptTable(table.data(), table.size());
    EXPECT_EQ(codes.count(), 256u);
    EXPECT_TRUE(codes.test(256));
    EXPECT_FALSE(codes.test(257));
}

TEST(InterceptTable, ParsingTakesWholeInterceptEntriesOfPageSeven) {
    // An entry counts only if its page byte is 7 and bit 1 of its flag byte is set, so 0x03 counts
    // and 0 does not. A trailing partial entry is ignored.
    const std::vector<std::uint8_t> bytes = {
        0x04, 0x00, 7,  2,    // kept
        0x05, 0x00, 12, 2,    // another page
        0x06, 0x00, 7,  0,    // not flagged
        0x07, 0x00, 7,  0x03, // flag bit among others
        0x08, 0x00, 7,        // partial entry at the end
    };
    const InterceptSet codes = ParseInterceptTable(bytes.data(), bytes.size());
    EXPECT_EQ(codes.count(), 2u);
    EXPECT_TRUE(codes.test(0x04));
    EXPECT_TRUE(codes.test(0x07));
    // A null pointer gives an empty set whatever length is passed.
    EXPECT_EQ(ParseInterceptTable(nullptr, 8).count(), 0u);
}

TEST(InterceptTable, KeyRecordBytes) {
    // Code 0x1E9 splits into 0xE9, 0x01; pressed becomes 1 in the last byte. On decode, 0xFE has
    // bit 0 clear, so the record is a release.
    const KeyRecordBytes bytes = EncodeKeyRecord({0x1E9, 7, true});
    EXPECT_EQ(bytes, (KeyRecordBytes{0xE9, 0x01, 7, 1}));
    const KeyEventRecord record = DecodeKeyRecord({0x2C, 0x00, 7, 0xFE});
    EXPECT_EQ(record.key_code, 0x2C);
    EXPECT_EQ(record.page, 7);
    EXPECT_FALSE(record.pressed); // only bit 0 counts
}

} // namespace

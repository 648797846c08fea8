// Assignments made by the key editors, written to the simulated Q400 by the
// key assignment task: each kind lands in the table KeyboardTableOf names.
#include <gtest/gtest.h>

#include "app/device/tests/ProtocolRig.h"
#include "app/keys/KeyAssignments.h"

namespace Quillon {
namespace {

TEST(KeyboardTablesTest, EditedAssignmentsLandWhereTheirKindSays) {
    Testing::ProtocolRig rig;
    rig.Connect(0);
    const int macro = rig.AddMacro(1, {{2, 'A', 10}, {3, 'A', 10}});
    KeyboardDB& db = rig.database;
    const std::pair<int, KeyMacroInfo> edits[] = {
        {0x04, PickerAssignment(0x3A, 0, 0, L"F1")}, {0x05, MacroAssignment(macro, L"m")},
        {0x06, ShortcutAssignment(2, L"Copy")},      {0x07, DisabledAssignment(L"Disabled")},
        {0x08, MouseAssignment(1, L"Left")},
    };
    for (const auto& [key, row] : edits) {
        ASSERT_EQ(AssignKey(db, 1, 0, key, row), AssignOutcome::Stored);
    }
    rig.protocol.WriteKeyAssignments();

    const SimKeyboardState state = rig.keyboard->State();
    const auto table_of = [&](int key) {
        for (int slot = 1; slot <= SimKeyboardState::kMacroSlots; ++slot) {
            if (state.slot_table[static_cast<std::size_t>(slot)] == key) {
                return KeyboardTable::MacroSlot;
            }
        }
        for (const SimRemapSlot& remap : state.remap_slots) {
            if (remap.key == key) {
                return KeyboardTable::RemapSlot;
            }
        }
        return KeyboardTable::None;
    };
    for (const auto& [key, row] : edits) {
        EXPECT_EQ(table_of(key), KeyboardTableOf(row.macro_type)) << key;
    }
    EXPECT_EQ(state.remap_slots[0].key, 0x04);
    EXPECT_EQ(state.remap_slots[0].target, 0x3A);

    // Back to default: the next write leaves the key out of every table.
    ASSERT_EQ(AssignKey(db, 1, 0, 0x04, KeyMacroInfo{}), AssignOutcome::Cleared);
    rig.protocol.WriteKeyAssignments();
    const SimKeyboardState after = rig.keyboard->State();
    for (const SimRemapSlot& remap : after.remap_slots) {
        EXPECT_NE(remap.key, 0x04);
    }
}

} // namespace
} // namespace Quillon

/*
 * Drives MacroRecorder with scripted key events and checks the steps it writes into a caller's
 * list, along with the key conversion and naming helpers it relies on. Each script event becomes a
 * MacroKeyEvent, either converted from an evdev code or built as a hook record, and is fed to
 * Record with its timestamp. The resulting rows are compared as name/type/value/delay text. Events
 * are only recorded between Start and Stop, and after Stop OnMacroKey passes keys on again.
 */
#include "app/keys/MacroRecorder.h"

#include <gtest/gtest.h>

#include "app/keys/MacroList.h"

namespace Quillon {
namespace {

// One key event of a script: either an evdev event (code, value) or, when
// `vk` is set, a hook-shaped record; `at` is the wall-clock time in ms.
struct Event {
    // Wall-clock time in ms, passed to Record as its second argument; delays are measured between
    // these values.
    std::int64_t at;
    int code = 0;  // evdev code
    int value = 0; // evdev: 0 release, 1 press, 2 repeat
    int vk = 0;
    int scan = 0;
    unsigned flags = 0;
    int message = kMsgKeyDown;
};

// Leaves vk, scan and flags at 0 and message at kMsgKeyDown, which is what sends the event through
// MacroKeyEventFromEvdev in the test loop.
Event Ev(std::int64_t at, int code, int value) {
    return {at, code, value};
}
// With a nonzero vk or scan, or a message other than kMsgKeyDown, the test loop hands this record
// to Record unconverted.
Event Hook(std::int64_t at, int message, int vk, int scan, unsigned flags) {
    Event e{at};
    e.vk = vk;
    e.scan = scan;
    e.flags = flags;
    e.message = message;
    return e;
}

// "name/type/value/delay" per row.
std::vector<std::string> Rows(const std::vector<MacroRecordInfo>& steps) {
    // Each wchar_t of desc is narrowed one by one, which is enough for the ASCII key names
    // compared here.
    std::vector<std::string> rows;
    for (const MacroRecordInfo& s : steps) {
        std::string name(s.desc.begin(), s.desc.end());
        rows.push_back(name + "/" + std::to_string(s.type) + "/" + std::to_string(s.value) + "/" +
                       std::to_string(s.delay_time));
    }
    return rows;
}

// mode and fixed go to Start as the delay mode and fixed delay; rows is the expected output of
// Rows.
struct Script {
    const char* what;
    int mode;
    int fixed;
    std::vector<Event> events;
    std::vector<std::string> rows;
};

// evdev codes used below (linux/input-event-codes.h).
constexpr int kA = 30, kB = 48, kLeftShift = 42, kRightShift = 54, kRightCtrl = 97, kKp7 = 71,
              kKpEnter = 96, kVolumeUp = 115, kHome = 102;

// Traces: a measured delay is the gap to the next event, so 1120-1000=120 and 1420-1120=300, and
// the newest row gets 0. Repeats and a second press while A is held add no row, so A's press waits
// 600-5=595. A 40000 ms gap and a clock set back both give 31000. The generic Shift record adds no
// row. A Home vk with keypad scan 71 is recorded as Num 7.
TEST(MacroRecorderTest, ScriptsGiveTheirSteps) {
    const Script scripts[] = {
        {"measured delays",
         kDelayMeasured,
         10,
         {Ev(1000, kA, 1), Ev(1120, kA, 0), Ev(1420, kB, 1)},
         {"A/2/65/120", "A/3/65/300", "B/2/66/0"}},
        {"auto-repeat folded",
         kDelayMeasured,
         10,
         {Ev(0 + 5, kA, 1), Ev(505, kA, 2), Ev(535, kA, 2), Ev(565, kA, 1), Ev(600, kA, 0)},
         {"A/2/65/595", "A/3/65/0"}},
        {"fixed delay on every row but the newest",
         kDelayFixed,
         50,
         {Ev(10, kA, 1), Ev(11, kA, 0), Ev(900, kB, 1)},
         {"A/2/65/50", "A/3/65/50", "B/2/66/0"}},
        {"no delays",
         kDelayNone,
         50,
         {Ev(10, kA, 1), Ev(400, kA, 0), Ev(900, kB, 1)},
         {"A/2/65/0", "A/3/65/0", "B/2/66/0"}},
        {"media keys ignored",
         kDelayMeasured,
         10,
         {Ev(10, kVolumeUp, 1), Ev(20, kVolumeUp, 0), Hook(30, kMsgKeyDown, 175, 48, 1)},
         {}},
        {"left and right modifiers",
         kDelayNone,
         10,
         {Ev(1, kLeftShift, 1), Ev(2, kRightShift, 1), Ev(3, kRightCtrl, 1),
          Hook(4, kMsgKeyDown, 16, 0, 0), Hook(5, kMsgSysKeyDown, 18, 56, 0)},
         {"Shift/2/160/0", "RShift/2/161/0", "RCtrl/2/163/0", "Alt/2/164/0"}},
        {"keypad with NumLock off, Home and keypad Enter",
         kDelayNone,
         10,
         {Ev(1, kKp7, 1), Hook(2, kMsgKeyUp, 36, 71, kKeyFlagReleased), Ev(3, kHome, 1),
          Ev(4, kKpEnter, 1)},
         {"Num 7/2/103/0", "Num 7/3/103/0", "Home/2/36/0", "Num Enter/2/108/0"}},
        {"long pause and a clock set back",
         kDelayMeasured,
         10,
         {Ev(1000, kA, 1), Ev(41000, kA, 0), Ev(500, kB, 1), Ev(501, kB, 0)},
         {"A/2/65/31000", "A/3/65/31000", "B/2/66/1", "B/3/66/0"}},
        {"other messages and code 0",
         kDelayMeasured,
         10,
         {Hook(1, 0x102, 65, 30, 0), Hook(2, kMsgKeyDown, 0, 0, 0)},
         {}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.what);
        std::vector<MacroRecordInfo> steps;
        MacroRecorder recorder;
        recorder.Start(steps, 5, script.mode, script.fixed);
        for (const Event& e : script.events) {
            MacroKeyEvent event;
            // An event counts as evdev only when every hook field is at its default and code is
            // nonzero, so the code-0 KeyDown in the last script goes through unconverted.
            if (e.vk == 0 && e.scan == 0 && e.message == kMsgKeyDown && e.code != 0) {
                ASSERT_TRUE(MacroKeyEventFromEvdev(e.code, e.value, event));
            } else {
                event = {e.message, e.vk, e.scan, e.flags};
            }
            recorder.Record(event, e.at);
        }
        EXPECT_EQ(Rows(steps), script.rows);
        // Each row carries the macro id given to Start and its position in the list as
        // record_index.
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].macro_id, 5);
            EXPECT_EQ(steps[i].record_index, static_cast<int>(i));
        }
    }
}

TEST(MacroRecorderTest, AppendsToTheListAndReportsWhatChanged) {
    std::vector<MacroRecordInfo> steps(1);
    steps[0].desc = L"old";
    MacroRecorder recorder;
    // Not recording: events are passed on and nothing is recorded.
    MacroKeyEvent a;
    ASSERT_TRUE(MacroKeyEventFromEvdev(kA, 1, a));
    EXPECT_FALSE(recorder.OnMacroKey(a));

    // The list already holds one row, so the first recorded key sets that row's delay to the fixed
    // 25, and the change is reported with delay_row 0 and appended true.
    recorder.Start(steps, 1, kDelayFixed, 25);
    std::vector<MacroRecorder::Outcome> seen;
    recorder.SetOnChange([&](const MacroRecorder::Outcome& o) { seen.push_back(o); });
    EXPECT_TRUE(recorder.OnMacroKey(a));
    MacroKeyEvent media;
    ASSERT_TRUE(MacroKeyEventFromEvdev(kVolumeUp, 1, media));
    EXPECT_TRUE(recorder.OnMacroKey(media)); // swallowed, not recorded
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].delay_row, 0);
    EXPECT_TRUE(seen[0].appended);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].delay_time, 25);

    // A key still down at the stop is a fresh press in the next recording.
    recorder.Stop();
    // After Stop, OnMacroKey returns false again, so the key is passed on.
    EXPECT_FALSE(recorder.OnMacroKey(a));
    recorder.Start(steps, 1, kDelayNone, 0);
    EXPECT_TRUE(recorder.Record(a, 5).appended);
    EXPECT_EQ(steps.size(), 3u);
}

TEST(MacroRecorderTest, WindowKeysAndNames) {
    MacroKeyEvent event;
    // A key-up window message gets kKeyFlagReleased, while message 0x102 and evdev code 0x2ff are
    // refused with false.
    ASSERT_TRUE(MacroKeyEventFromWindow(kMsgKeyUp, 17, 0, false, event));
    EXPECT_EQ(event.flags, kKeyFlagReleased);
    EXPECT_FALSE(MacroKeyEventFromWindow(0x102, 65, 30, false, event));
    EXPECT_FALSE(MacroKeyEventFromEvdev(0x2ff, 1, event));
    const std::pair<int, const wchar_t*> names[] = {
        {65, L"A"},      {48, L"0"},           {112, L"F1"},          {135, L"F24"},
        {160, L"Shift"}, {165, L"RAlt"},       {44, L"Print Screen"}, {91, L"Windows"},
        {96, L"Num 0"},  {183, L"Calculator"}, {179, L"Play/Pause"},  {13, L"Enter"},
    };
    for (const auto& [vk, name] : names) {
        EXPECT_EQ(MacroKeyName(vk), name) << vk;
    }
    // 183 and 184 bracket the upper edge of what IsMediaVirtualKey accepts.
    EXPECT_TRUE(IsMediaVirtualKey(166));
    EXPECT_TRUE(IsMediaVirtualKey(183));
    EXPECT_FALSE(IsMediaVirtualKey(184));
}

} // namespace
} // namespace Quillon

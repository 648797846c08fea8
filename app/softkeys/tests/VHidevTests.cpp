/*
 * Tests VHidev, which packs keyboard, mouse and consumer state into fixed-size frames (a marker
 * byte, a report id, then report data) and passes each frame to a device. VHidevFrames captures
 * the raw frames in a FrameLog. VHidevEvents hands them to a RecordingDevice and compares the
 * evdev event batches it records. A VirtualClock records each pause instead of sleeping, so
 * shortcut and macro timing is checked as lists of milliseconds. Macros are played both from
 * in-memory records and from records read back through KeyboardDB.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/device/Clock.h"
#include "app/softkeys/EvdevCodes.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/VHidev.h"
#include "app/softkeys/tests/SoftKeysRig.h"
#include "app/storage/KeyboardDB.h"
#include "tools/testing/TestEnvironment.h"

namespace {

using namespace Quillon;
using namespace SoftKeysTesting;

// Byte `index` of a sub-report's data inside its frame.
constexpr std::size_t Data(std::size_t index) {
    // The marker is at byte 0 and the report id at byte 1, so data starts at byte 2. This holds
    // only for a nonzero report id.
    return 2 + index;
}

TEST(VirtualFrame, LayoutCutAndReportIdZero) {
    std::vector<std::uint8_t> data(70);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i + 1);
    }
    // The source bytes are 1..70, so each frame byte's value shows which source byte landed there.
    // With id 3, frame byte 63 holds source byte 62.
    const Frame withId = BuildFrame(data.data(), data.size(), 3);
    EXPECT_EQ(withId[0], kFrameMarker);
    EXPECT_EQ(withId[1], 3);
    EXPECT_EQ(withId[2], 1);
    EXPECT_EQ(withId[63], 62); // cut after 62 data bytes

    // With report id 0 no id byte is written, so one more data byte fits: frame byte 63 holds
    // source byte 63.
    const Frame idZero = BuildFrame(data.data(), data.size(), 0);
    EXPECT_EQ(idZero[0], kFrameMarker);
    EXPECT_EQ(idZero[1], 1); // data straight after the marker
    EXPECT_EQ(idZero[63], 63);

    // With only two data bytes, the frame after them reads as zero.
    const Frame shortData = BuildFrame(data.data(), 2, 2);
    EXPECT_EQ(shortData[Data(1)], 2);
    EXPECT_EQ(shortData[Data(2)], 0);
}

class VHidevFrames : public ::testing::Test {
protected:
    std::shared_ptr<FrameLog> log = std::make_shared<FrameLog>();
    VirtualClock clock;
    // This is declared after log and clock because members are built in declaration order and
    // VHidev is given both.
    VHidev vhid{log, clock};
};

TEST_F(VHidevFrames, KeyboardBitmapBytes) {
    // Each SendUsage call sends one whole keyboard report, so these two calls leave two frames.
    vhid.SendUsage(kUsageKeyboard, 0x04, true);
    vhid.SendUsage(kUsageKeyboard, 0xE0, true);
    ASSERT_EQ(log->frames.size(), 2u);
    const Frame& frame = log->frames.back();
    EXPECT_EQ(frame[1], kKeyboardReportId);
    EXPECT_EQ(frame[Data(0)], 0);
    // Usage u sets bit u%8 of report byte 1+u/8. 0x04 gives byte 1, bit 4 (0x10); 0xE0 (224) gives
    // byte 29, bit 0 (0x01). Report byte 0 stays clear.
    EXPECT_EQ(frame[Data(1)], 0x10);
    EXPECT_EQ(frame[Data(29)], 0x01);
    EXPECT_EQ(vhid.GetKeyboardReport()[1], 0x10);

    // Releasing 0x04 clears only its own bit, so 0xE0 stays held in byte 29.
    vhid.SendUsage(kUsageKeyboard, 0x04, false);
    EXPECT_EQ(log->frames.back()[Data(1)], 0x00);
    EXPECT_EQ(log->frames.back()[Data(29)], 0x01);
}

TEST_F(VHidevFrames, MouseButtonsFromStoredNumbers) {
    const struct {
        int number;
        std::uint8_t bits;
    } cases[] = {{1, 0x01}, {2, 0x04}, {3, 0x02}, {7, 0x10}, {8, 0x08}};
    for (const auto& c : cases) {
        vhid.SendMouseButton(c.number, true);
        EXPECT_EQ(log->frames.back()[1], kMouseReportId) << c.number;
        EXPECT_EQ(log->frames.back()[Data(0)], c.bits) << c.number;
        vhid.SendMouseButton(c.number, false);
        EXPECT_EQ(log->frames.back()[Data(0)], 0) << c.number;
    }
    const std::size_t sent = log->frames.size();
    vhid.SendMouseButton(4, true); // no button: nothing at all
    EXPECT_EQ(log->frames.size(), sent);
    // Bit 8 is outside the single button byte, so the report carries no button, yet it is still
    // sent.
    vhid.SendUsage(kUsageMouse, 8, true); // bit out of range: report 2 still goes
    ASSERT_EQ(log->frames.size(), sent + 1);
    EXPECT_EQ(log->frames.back()[1], kMouseReportId);
    EXPECT_EQ(log->frames.back()[Data(0)], 0);
}

TEST_F(VHidevFrames, ConsumerUsagesOfMediaKeys) {
    const int usages[] = {0x0183, 0x00EA, 0x00E9, 0x00E2, 0x00B7, 0x00B6, 0x00CD, 0x00B5, 0x018A,
                          0x0223, 0x0192, 0x0224, 0x0225, 0x0226, 0x0227, 0x0221, 0x022A, 0x0194};
    for (int code = kFirstMediaKeyCode; code <= kLastMediaKeyCode; ++code) {
        const int usage = usages[code - kFirstMediaKeyCode];
        vhid.SendConsumerKey(code, true);
        const Frame& frame = log->frames.back();
        EXPECT_EQ(frame[1], kConsumerReportId);
        // The usage is sent little-endian in the first two data bytes, and only one usage is held
        // at a time.
        EXPECT_EQ(frame[Data(0)] | (frame[Data(1)] << 8), usage) << code;
        EXPECT_EQ(vhid.GetConsumerUsage(), usage);
        vhid.SendConsumerKey(code, false);
        EXPECT_EQ(vhid.GetConsumerUsage(), 0);
    }
    const std::size_t sent = log->frames.size();
    // Codes outside kFirstMediaKeyCode..kLastMediaKeyCode send no frame.
    vhid.SendConsumerKey(231, true);
    vhid.SendConsumerKey(250, true);
    EXPECT_EQ(log->frames.size(), sent);
}

TEST_F(VHidevFrames, ReleaseAllSendsFourZeroReportsInOrder) {
    vhid.SendUsage(kUsageKeyboard, 0x04, true);
    vhid.SendMouseButton(1, true);
    vhid.SendConsumerKey(238, true);
    log->frames.clear();
    // Whatever was held, each of the four reports goes out with all data zero, ids 1 to 4 in that
    // order.
    vhid.ReleaseAll();
    ASSERT_EQ(log->frames.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Frame& frame = log->frames[static_cast<std::size_t>(i)];
        EXPECT_EQ(frame[0], kFrameMarker);
        EXPECT_EQ(frame[1], i + 1);
        EXPECT_TRUE(std::all_of(frame.begin() + 2, frame.end(), [](auto b) { return b == 0; }));
    }
}

TEST_F(VHidevFrames, MissingDeviceSendsNothing) {
    VHidev none(nullptr, clock);
    EXPECT_FALSE(none.LocateVirtualDevice());
    // With no device, Send reports 0 bytes.
    EXPECT_EQ(none.Send(nullptr, 0, 1), 0);
    log->m_available = false;
    EXPECT_FALSE(vhid.LocateVirtualDevice());
}

class VHidevEvents : public ::testing::Test {
protected:
    // SetUp fails the test unless the recording device is located, so every event test starts with
    // it found.
    void SetUp() override { ASSERT_TRUE(vhid.LocateVirtualDevice()); }
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
    VirtualClock clock;
    VHidev vhid{device, clock};
};

TEST_F(VHidevEvents, FrameSequenceBecomesExactlyTheChanges) {
    // Only changes between successive reports become events, so ReleaseAll with nothing held adds
    // no batch.
    vhid.ReleaseAll(); // nothing held: no events at all
    vhid.SendUsage(kUsageKeyboard, 0x04, true);
    vhid.SendUsage(kUsageKeyboard, 0xE1, true);
    vhid.SendUsage(kUsageKeyboard, 0x04, true); // unchanged
    vhid.SendUsage(kUsageKeyboard, 0x04, false);
    vhid.SendMouseButton(3, true);
    vhid.SendConsumerKey(234, true);
    // The second consumer key replaces the first in a single batch: the old key's release, the new
    // key's press, one SYN.
    vhid.SendConsumerKey(233, true); // one consumer usage at a time
    vhid.ReleaseAll();
    const InputEvents expected = Join({
        Press(KEY_A),
        Press(KEY_LEFTSHIFT),
        Release(KEY_A),
        Press(BTN_RIGHT),
        Press(KEY_VOLUMEUP),
        {KeyEvent(KEY_VOLUMEUP, false), KeyEvent(KEY_VOLUMEDOWN, true), SynReport()},
        // ReleaseAll: keyboard, mouse, consumer reports, each its own batch.
        Release(KEY_LEFTSHIFT),
        Release(BTN_RIGHT),
        Release(KEY_VOLUMEDOWN),
    });
    EXPECT_EQ(device->Events(), expected);
}

TEST_F(VHidevEvents, ShortcutPressesInOrderAndReleasesInReverse) {
    vhid.PlayShortcut(2);
    EXPECT_EQ(device->TakeEvents(),
              Join({Press(KEY_LEFTCTRL), Press(KEY_C), Release(KEY_C), Release(KEY_LEFTCTRL)}));
    // Each press and each release is followed by a 10 ms pause, so a two-key shortcut pauses four
    // times.
    EXPECT_EQ(clock.Pauses(), (std::vector<int>{10, 10, 10, 10}));

    vhid.PlayShortcut(13);
    EXPECT_EQ(device->TakeEvents(),
              Join({Press(KEY_LEFTALT), Press(KEY_SPACE), Press(KEY_X), Release(KEY_X),
                    Release(KEY_SPACE), Release(KEY_LEFTALT)}));

    clock.ClearPauses();
    // Shortcut ids 0 and 16 give no events and no pauses.
    vhid.PlayShortcut(0);
    vhid.PlayShortcut(16);
    EXPECT_TRUE(device->Events().empty());
    EXPECT_TRUE(clock.Pauses().empty());
}

TEST_F(VHidevEvents, MacroRepeatsWithReleaseAfterEachRound) {
    // 'A' held over the end of the macro, released by ReleaseAll; a zero
    // delay still pauses 5 ms; the volume key goes to the consumer report.
    // A pause step naming 'A' waits and leaves 'A' held.
    const std::vector<MacroRecordInfo> records = {
        {0, 4, kMacroRecordPress, 0, 'A', 0, L""},
        {0, 4, kMacroRecordPress, 1, 0xAF, 20, L""}, // volume up
        {0, 4, kMacroRecordRelease, 2, 0xAF, 7, L""},
        {0, 4, 1, 3, 'A', 30, L""},
    };
    // Each round ends with everything released, so 'A' is pressed afresh at the start of the next
    // round.
    const InputEvents round =
        Join({Press(KEY_A), Press(KEY_VOLUMEUP), Release(KEY_VOLUMEUP), Release(KEY_A)});
    const struct {
        int play_times;
        InputEvents events;
        std::vector<int> pauses;
    } cases[] = {
        {0, {}, {}},
        {1, round, {5, 20, 7, 30}},
        {3, Join({round, round, round}), {5, 20, 7, 30, 5, 20, 7, 30, 5, 20, 7, 30}},
    };
    for (const auto& c : cases) {
        clock.ClearPauses();
        // Zero repetitions still count as success, with no events and no pauses.
        ASSERT_TRUE(vhid.PlayMacroRecords(c.play_times, records));
        EXPECT_EQ(device->TakeEvents(), c.events) << c.play_times;
        EXPECT_EQ(clock.Pauses(), c.pauses) << c.play_times;
    }
    device->Close();
    // With the device closed and marked unavailable, PlayMacroRecords returns false.
    device->SetAvailable(false);
    EXPECT_FALSE(vhid.PlayMacroRecords(1, records));
}

TEST_F(VHidevEvents, MacroFromTheDatabase) {
    QuillonTesting::TempDir dir;
    // The database file is placed in a db folder under the data folder, and that folder must exist
    // before the open creates the file.
    std::filesystem::create_directories(dir.Path() / "db");
    KeyboardDB db;
    ASSERT_TRUE(db.OpenForKeyboard(dir.Path(), L"Q400"));
    MacroInfo header;
    header.name = L"m";
    header.play_times = 2;
    const int id = db.AddMacroFull(header);
    ASSERT_GT(id, 0);
    for (const auto& [type, index] : {std::pair{kMacroRecordPress, 0}, {kMacroRecordRelease, 1}}) {
        MacroRecordInfo record;
        record.macro_id = id;
        record.type = type;
        record.record_index = index;
        record.value = 'Z';
        record.delay_time = 12;
        ASSERT_GT(db.AddMacroRecord(record), 0);
    }
    // PlayMacro takes play_times 2 and both records from the database, so the press/release pair
    // plays twice with a 12 ms pause after each step.
    ASSERT_TRUE(vhid.PlayMacro(id, db));
    EXPECT_EQ(device->TakeEvents(),
              Join({Press(KEY_Z), Release(KEY_Z), Press(KEY_Z), Release(KEY_Z)}));
    EXPECT_EQ(clock.Pauses(), (std::vector<int>{12, 12, 12, 12}));
    // An id with no macro row returns false and adds no events.
    EXPECT_FALSE(vhid.PlayMacro(id + 1, db)); // no such macro
    EXPECT_TRUE(device->Events().empty());
}

} // namespace

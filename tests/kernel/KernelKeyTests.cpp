// The software key path through the kernel: the exclusive evdev grab of the
// emulated Q400's keyboard node, the uinput virtual keyboard, and what the
// rest of the system reads from each node. Also the grab's end when the
// process holding it dies, and a keyboard unplugged while grabbed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "app/keys/MacroList.h"
#include "app/keys/MacroPlayback.h"
#include "app/softkeys/EvdevKeyFilter.h"
#include "app/softkeys/FilterSafety.h"
#include "app/softkeys/SoftKeys.h"
#include "app/softkeys/UinputDevice.h"
#include "app/softkeys/VHidev.h"
#include "app/softkeys/VirtualKeyOutput.h"
#include "app/storage/KeyboardDB.h"
#include "tests/kernel/KernelRig.h"
#include "tools/testing/TestEnvironment.h"

namespace {

using namespace KernelTesting;
using namespace std::chrono_literals;

// HID usages of the emulated keyboard's keys.
constexpr int kUsageA = 0x04;
constexpr int kUsageB = 0x05;
constexpr int kUsageC = 0x06;
constexpr int kUsageD = 0x07;
constexpr int kUsageLeftShift = 0xE1;
constexpr int kUsageF24 = 0x73;
constexpr int kUsageEnter = 0x28;
constexpr int kUsageEscape = 0x29;
constexpr int kUsageBackspace = 0x2A;
constexpr int kDisabled = 1; // assignment kind of a disabled key
// Long enough for the kernel's default auto-repeat (250 ms delay, 33 ms period).
constexpr auto kHoldForRepeat = 600ms;
constexpr auto kQuiet = 400ms;

KeyMacroInfo Row(int key_code, int type, int value) {
    KeyMacroInfo row;
    row.key_code = key_code;
    row.macro_type = type;
    row.macro_value = value;
    return row;
}

const KeyEvents kTapA = {{KEY_A, 1}, {KEY_A, 0}};
const KeyEvents kTapB = {{KEY_B, 1}, {KEY_B, 0}};
const KeyEvents kTapD = {{KEY_D, 1}, {KEY_D, 0}};

// The program's key path, on the real back ends.
struct KeyPath {
    std::shared_ptr<UinputDevice> device = std::make_shared<UinputDevice>();
    VHidev vhid{device};
    EvdevKeyFilter filter{kQ400Ids, device};
    SoftKeys keys{vhid, filter, [](int) {}};
    const std::vector<KeyMacroInfo> rows = {Row(kUsageA, kAssignKey, kUsageB),
                                            Row(kUsageC, kDisabled, 1)};

    bool Start() {
        if (!keys.Start()) {
            return false;
        }
        keys.ReloadKeyFilter(rows);
        SettleUdev();
        return !filter.GetAttachedNodes().empty();
    }
};

// Taps F24 until the keyboard's own node no longer hears it: from then on
// the grab holds. (Keys sent before it took hold reach the system only.)
bool AwaitGrab(EmulatedQ400& q400, EventReader& own) {
    constexpr int kAttempts = 50;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        q400.Tap(kUsageF24);
        if (own.Keys(100ms).empty()) {
            return true;
        }
    }
    return false;
}

// Waits up to three seconds for the filter to let the keyboard go; the time
// it took, or a negative value.
double AwaitRelease(const EvdevKeyFilter& filter, std::chrono::steady_clock::time_point since) {
    const auto end = since + 3s;
    while (!filter.IsReleased()) {
        if (std::chrono::steady_clock::now() > end) {
            return -1;
        }
        std::this_thread::sleep_for(100us);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

class KernelKeys : public ::testing::Test {
protected:
    void SetUp() override { RequireGuest(); }
};

TEST_F(KernelKeys, AssignedKeysComeOutOfTheVirtualKeyboardOnly) {
    EmulatedQ400 q400(kCable);
    const std::string node = KeyboardNode();
    ASSERT_FALSE(node.empty());
    KeyPath path;
    ASSERT_TRUE(path.Start());
    EventReader own(node);
    EventReader virtual_keys(path.device->GetDeviceNode());
    ASSERT_TRUE(own.IsOpen());
    ASSERT_TRUE(virtual_keys.IsOpen()) << path.device->GetDeviceNode();
    ASSERT_TRUE(AwaitGrab(q400, own));
    virtual_keys.Keys(kQuiet);

    q400.Tap(kUsageA);
    EXPECT_EQ(virtual_keys.Keys(kQuiet), kTapB);
    q400.Tap(kUsageC);
    EXPECT_EQ(virtual_keys.Keys(kQuiet), KeyEvents{}) << "a disabled key";

    // An unassigned key passes with its modifier, in order, and repeats.
    q400.Key(kUsageLeftShift, true);
    q400.Key(kUsageD, true);
    std::this_thread::sleep_for(kHoldForRepeat);
    q400.Key(kUsageD, false);
    q400.Key(kUsageLeftShift, false);
    const KeyEvents passed = virtual_keys.Keys(kQuiet);
    ASSERT_GE(passed.size(), 4u);
    EXPECT_EQ(passed.front(), std::make_pair(KEY_LEFTSHIFT, 1));
    EXPECT_EQ(passed[1], std::make_pair(KEY_D, 1));
    EXPECT_EQ(passed[passed.size() - 2], std::make_pair(KEY_D, 0));
    EXPECT_EQ(passed.back(), std::make_pair(KEY_LEFTSHIFT, 0));
    EXPECT_GE(std::count(passed.begin(), passed.end(), std::make_pair(KEY_D, 2)), 1)
        << "no auto-repeat of a held key";

    // The grab holds: the keyboard's own node heard none of it.
    EXPECT_EQ(own.Keys(50ms), KeyEvents{});
    EXPECT_TRUE(virtual_keys.HeldKeys().empty());

    // Stopped, the keyboard is the system's again.
    path.keys.Stop();
    q400.Tap(kUsageA);
    EXPECT_EQ(own.Keys(kQuiet), kTapA);
}

TEST_F(KernelKeys, UnpluggedWhileGrabbedTheNewKeyboardIsNotGrabbed) {
    EmulatedQ400 q400(kCable);
    KeyPath path;
    ASSERT_TRUE(path.Start());
    q400.Key(kUsageD, true); // held across the unplug
    q400.Unplug();
    q400.Plug(kReceiver);
    const std::string node = KeyboardNode();
    ASSERT_FALSE(node.empty());
    EventReader own(node);
    EventReader virtual_keys(path.device->GetDeviceNode());
    q400.Tap(kUsageD);
    EXPECT_EQ(own.Keys(kQuiet), kTapD);
    EXPECT_TRUE(virtual_keys.HeldKeys().empty()) << "a key left pressed";

    // Reloaded, as the program does when the keyboard arrives: grabbed again.
    path.keys.ReloadKeyFilter(path.rows);
    ASSERT_TRUE(AwaitGrab(q400, own));
    virtual_keys.Keys(kQuiet);
    q400.Tap(kUsageA);
    EXPECT_EQ(virtual_keys.Keys(kQuiet), kTapB);
    EXPECT_EQ(own.Keys(50ms), KeyEvents{});
}

// Keys that reach the filter's node before its grab takes hold were seen
// by the system already: they must not come out of the virtual keyboard as
// well, and a key pressed then must be released to the system, not to the
// virtual keyboard (or it would stay pressed in the system).
TEST_F(KernelKeys, KeysSentBeforeTheGrabReachTheSystemOnce) {
    EmulatedQ400 q400(kCable);
    auto device = std::make_shared<UinputDevice>();
    ASSERT_TRUE(device->Open());
    EventReader own(KeyboardNode());
    EventReader virtual_keys(device->GetDeviceNode());
    EvdevKeyFilter filter(kQ400Ids, device);
    ASSERT_TRUE(filter.Open());
    ASSERT_TRUE(filter.AttachDevices());
    q400.Tap(kUsageD);
    q400.Key(kUsageA, true);
    ASSERT_TRUE(filter.Activate());
    KeyEvents before = own.Keys(kQuiet);
    std::erase(before, std::make_pair(KEY_A, 2)); // auto-repeat of the held key
    EXPECT_EQ(before, (KeyEvents{{KEY_D, 1}, {KEY_D, 0}, {KEY_A, 1}}));
    q400.Key(kUsageA, false);
    KeyEvents after = own.Keys(kQuiet);
    std::erase(after, std::make_pair(KEY_A, 2));
    EXPECT_EQ(after, (KeyEvents{{KEY_A, 0}}));
    EXPECT_TRUE(own.HeldKeys().empty());
    ASSERT_TRUE(AwaitGrab(q400, own));
    for (const auto& [code, value] : virtual_keys.Keys(kQuiet)) {
        EXPECT_EQ(code, KEY_F24) << "passed on twice: " << code << " " << value;
    }
    filter.Close();
}

// The grab dies with the process, however it ends, and the system sees no
// key left pressed.
TEST_F(KernelKeys, GrabEndsWithTheProcess) {
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        EmulatedQ400 q400(kCable);
        const std::string node = KeyboardNode();
        ASSERT_FALSE(node.empty());
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            KeyPath path;
            const char answer = path.Start() ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) {
                _exit(1);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(answer, 'y');
        EventReader own(node);
        ASSERT_TRUE(AwaitGrab(q400, own));
        q400.Key(kUsageA, true); // held while the process dies
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        q400.Key(kUsageA, false);
        own.Keys(kQuiet);
        q400.Tap(kUsageD);
        EXPECT_EQ(own.Keys(kQuiet), kTapD);
        EXPECT_TRUE(own.HeldKeys().empty());
    }
}

// Backspace, Escape and Enter held together let go of the real grab at
// once: the keyboard's own node delivers again and nothing stays held on
// the virtual keyboard; turned on again, the filter takes the keyboard back.
TEST_F(KernelKeys, PanicChordGivesTheGrabBackAndResumeTakesItAgain) {
    EmulatedQ400 q400(kCable);
    const std::string node = KeyboardNode();
    ASSERT_FALSE(node.empty());
    KeyPath path;
    ASSERT_TRUE(path.Start());
    EventReader own(node);
    EventReader virtual_keys(path.device->GetDeviceNode());
    ASSERT_TRUE(AwaitGrab(q400, own));
    virtual_keys.Keys(kQuiet);

    q400.Key(kUsageA, true); // held as B on the virtual keyboard
    q400.Key(kUsageBackspace, true);
    q400.Key(kUsageEscape, true);
    const auto pressed = std::chrono::steady_clock::now();
    q400.Key(kUsageEnter, true);
    const double released = AwaitRelease(path.filter, pressed);
    ASSERT_GE(released, 0) << "the chord did not release the grab";
    for (int usage : {kUsageA, kUsageBackspace, kUsageEscape, kUsageEnter}) {
        q400.Key(usage, false);
    }
    virtual_keys.Keys(kQuiet);
    EXPECT_TRUE(virtual_keys.HeldKeys().empty()) << "a key stayed down on the virtual keyboard";
    own.Keys(kQuiet);
    q400.Tap(kUsageA);
    EXPECT_EQ(own.Keys(kQuiet), kTapA) << "the keyboard's own node delivers, unassigned";
    EXPECT_EQ(virtual_keys.Keys(50ms), KeyEvents{});
    EXPECT_TRUE(own.HeldKeys().empty());

    ASSERT_TRUE(path.keys.ResumeKeyboard());
    ASSERT_TRUE(AwaitGrab(q400, own));
    virtual_keys.Keys(kQuiet);
    q400.Tap(kUsageA);
    EXPECT_EQ(virtual_keys.Keys(kQuiet), kTapB);
    std::printf("[ figures  ] kernel: the panic chord released the grab %.3f ms after the press\n",
                released);
}

// A reader that stops (here: held in the recorder by a lock) does not keep
// the keyboard: the guard gives the grab back, and the filter can be turned
// on again only once the reader has come back.
TEST_F(KernelKeys, AStalledReaderGivesTheGrabBack) {
    EmulatedQ400 q400(kCable);
    const std::string node = KeyboardNode();
    ASSERT_FALSE(node.empty());
    KeyPath path;
    ASSERT_TRUE(path.Start());
    EventReader own(node);
    ASSERT_TRUE(AwaitGrab(q400, own));
    std::mutex stuck;
    std::unique_lock hold(stuck);
    path.filter.SetRecorder([&stuck](const RecordedKey&) { std::lock_guard wait(stuck); });

    const auto sent = std::chrono::steady_clock::now();
    q400.Key(kUsageD, true); // the reader takes it and stops
    const double tripped = AwaitRelease(path.filter, sent);
    ASSERT_GE(tripped, 0) << "the stall guard did not trip";
    EXPECT_GE(tripped, kStallLimitMs);
    q400.Key(kUsageD, false);
    own.Keys(kQuiet);
    q400.Tap(kUsageB);
    EXPECT_EQ(own.Keys(kQuiet), kTapB) << "keys flow straight from the keyboard";
    EXPECT_FALSE(path.keys.ResumeKeyboard()) << "the reader is still stuck";

    hold.unlock();
    path.filter.SetRecorder({});
    const auto back = std::chrono::steady_clock::now() + 3s;
    while (!path.keys.ResumeKeyboard() && std::chrono::steady_clock::now() < back) {
        std::this_thread::sleep_for(10ms); // the reader is on its way out
    }
    ASSERT_FALSE(path.keys.IsKeyboardReleased());
    ASSERT_TRUE(AwaitGrab(q400, own));
    EventReader virtual_keys(path.device->GetDeviceNode());
    virtual_keys.Keys(kQuiet);
    q400.Tap(kUsageA);
    EXPECT_EQ(virtual_keys.Keys(kQuiet), kTapB);
    // The reader stopped on the press; the first event left unread is the
    // key's auto-repeat, 250 ms later, and the guard gives it 500 ms.
    std::printf("[ figures  ] kernel: the stall guard gave the grab back %.0f ms after the reader "
                "stopped\n",
                tripped);
}

// A macro key plays its steps through uinput in order, each after the
// delay of the step before it, as the task runner plays it.
TEST_F(KernelKeys, AMacroKeyPlaysItsStepsWithTheirDelays) {
    constexpr int kVkA = 0x41, kVkB = 0x42; // steps hold virtual-key codes
    const struct {
        int type, value, delay;
    } kSteps[] = {{kStepPressed, kVkA, 150},
                  {kStepReleased, kVkA, 80},
                  {kStepPressed, kVkB, 40},
                  {kStepReleased, kVkB, 5}};
    // The kernel's time stamps against the steps' delays: never early, and
    // late by at most this much (a guest under software emulation).
    constexpr std::int64_t kLateUs = 100000;

    QuillonTesting::TempDir data;
    std::filesystem::create_directories(data.Path() / "db");
    KeyboardDB db;
    ASSERT_TRUE(db.OpenForKeyboard(data.Path(), L"Q400"));
    MacroInfo macro;
    macro.name = L"kernel";
    macro.play_times = 1;
    macro.delay_type = 1;
    const int id = db.AddMacroFull(macro);
    for (std::size_t i = 0; i < std::size(kSteps); ++i) {
        MacroRecordInfo step;
        step.macro_id = id;
        step.record_index = static_cast<int>(i);
        step.type = kSteps[i].type;
        step.value = kSteps[i].value;
        step.delay_time = kSteps[i].delay;
        db.AddMacroRecord(step);
    }

    EmulatedQ400 q400(kCable);
    const std::string node = KeyboardNode();
    ASSERT_FALSE(node.empty());
    auto device = std::make_shared<UinputDevice>();
    VHidev vhid(device);
    VirtualKeyOutput output(vhid);
    EvdevKeyFilter filter(kQ400Ids, device);
    std::vector<std::jthread> players; // the task runner's part
    SoftKeys keys(vhid, filter, [&](int macro_id) {
        players.emplace_back([&, macro_id] { PlayMacro(db, macro_id, output); });
    });
    ASSERT_TRUE(keys.Start());
    keys.ReloadKeyFilter({Row(kUsageD, kAssignMacro, id), Row(kUsageF24, kAssignKey, kUsageF24)});
    SettleUdev();
    EventReader own(node);
    EventReader virtual_keys(device->GetDeviceNode());
    ASSERT_TRUE(AwaitGrab(q400, own));
    virtual_keys.Keys(kQuiet);

    q400.Tap(kUsageD);
    const auto played = virtual_keys.TimedKeys(kQuiet);
    players.clear(); // joined
    ASSERT_EQ(played.size(), std::size(kSteps));
    std::int64_t latest = 0;
    const int kCodes[] = {KEY_A, KEY_A, KEY_B, KEY_B};
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].code, kCodes[i]) << i;
        EXPECT_EQ(played[i].value, kSteps[i].type == kStepPressed ? 1 : 0) << i;
        if (i > 0) {
            const std::int64_t gap = played[i].time_us - played[i - 1].time_us;
            const std::int64_t delay = std::int64_t{kSteps[i - 1].delay} * 1000;
            EXPECT_GE(gap, delay) << "step " << i;
            EXPECT_LE(gap, delay + kLateUs) << "step " << i;
            latest = std::max(latest, gap - delay);
        }
    }
    EXPECT_EQ(own.Keys(50ms), KeyEvents{}) << "the macro key itself stays withheld";
    keys.Stop();
    std::printf("[ figures  ] kernel: macro steps came out at most %.1f ms after their delay\n",
                latest / 1000.0);
}

} // namespace

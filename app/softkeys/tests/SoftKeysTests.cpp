// The software key path end to end on the simulated back ends: keys pressed
// on the simulated keyboard, through the key filter and the monitor thread,
// out of the recording virtual device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

#include "app/base/SafetyNotice.h"
#include "app/base/UITextIds.h"
#include "app/device/Clock.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/softkeys/SoftKeys.h"
#include "app/softkeys/VHidev.h"
#include "app/softkeys/tests/SoftKeysRig.h"
#include "tools/testing/TestEnvironment.h"

namespace {

using namespace Quillon;
using namespace SoftKeysTesting;

// Key codes are HID keyboard usages, as the filter reports them.
constexpr int kKeyA = 0x04;
constexpr int kKeyC = 0x06;
constexpr int kKeyF = 0x09;
// A key every table remaps to F24, pressed after each case: the monitor
// handles events in order, so once F24 comes out, every event of the case
// has come out too.
constexpr int kSentinel = 0x2C;       // space
constexpr int kSentinelTarget = 0x73; // F24

// key_code is the key, macro_type the kind of assignment, and macro_value its target, whose
// meaning depends on the type.
KeyMacroInfo AssignmentRow(int key_code, int type, int value) {
    KeyMacroInfo row;
    row.key_code = key_code;
    row.macro_type = type;
    row.macro_value = value;
    return row;
}

class SoftKeysPath : public ::testing::Test {
protected:
    void SetUp() override {
        // Start must succeed before keys are injected. TakeEvents then drops whatever starting
        // wrote, so each test sees only its own output.
        ASSERT_TRUE(softKeys.Start());
        device->TakeEvents();
    }

    // Presses and releases `key_code`, then the sentinel; returns what came
    // out before the sentinel.
    InputEvents Tap(int key_code) {
        filter.InjectKey(key_code, true);
        filter.InjectKey(key_code, false);
        filter.InjectKey(kSentinel, true);
        // The gathered events end with the sentinel's remapped press and its report, so the resize
        // below strips exactly those two. The sentinel's release is awaited separately so that it
        // cannot leak into the next Tap.
        InputEvents events = waiter.WaitForTail(Press(KEY_F24));
        filter.InjectKey(kSentinel, false);
        waiter.WaitForTail(Release(KEY_F24));
        // Fewer than two events means the two-second wait ran out before anything useful arrived.
        if (events.size() < 2) {
            ADD_FAILURE() << "the sentinel never came out";
            return {};
        }
        events.resize(events.size() - 2);
        return events;
    }

    // Loads `rows` and the sentinel's row.
    void Load(std::vector<KeyMacroInfo> rows) {
        // The sentinel row goes into every table, so Tap still works after Load({}) or any other
        // profile.
        rows.push_back(AssignmentRow(kSentinel, kAssignKey, kSentinelTarget));
        // ReloadKeyFilter replaces the whole table; keys from an earlier load are not kept.
        softKeys.ReloadKeyFilter(rows);
    }

    std::vector<int> Macros() {
        std::lock_guard lock(macroLock);
        return macros;
    }

    // Members initialize in declaration order. The waiter observes the device before any event
    // flows, and softKeys is built last because it takes vhid and filter.
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();
    EventWaiter waiter{*device};
    VirtualClock clock;
    VHidev vhid{device, clock};
    SimKeyFilter filter{device};
    std::mutex macroLock;
    std::vector<int> macros;
    // The macro callback appends under macroLock because Macros() reads the list from the test
    // thread; Macros returns a copy taken under the same lock.
    SoftKeys softKeys{vhid, filter, [this](int id) {
                          std::lock_guard lock(macroLock);
                          macros.push_back(id);
                      }};
};

// Expected outputs: 0x05 gives B, media code 234 gives KEY_VOLUMEUP, and 250 gives nothing. Mouse
// 3 gives BTN_RIGHT. Shortcut 4 gives Ctrl+V on the press and nothing on the release. Type 1, type
// 9 and a macro put nothing on the device.
TEST_F(SoftKeysPath, EachKindOfAssignmentComesOutOfTheVirtualDevice) {
    const struct {
        const char* name;
        KeyMacroInfo row;
        InputEvents out;
    } cases[] = {
        {"another key", AssignmentRow(kKeyA, kAssignKey, 0x05),
         Join({Press(KEY_B), Release(KEY_B)})},
        {"media key", AssignmentRow(kKeyA, kAssignKey, 234),
         Join({Press(KEY_VOLUMEUP), Release(KEY_VOLUMEUP)})},
        {"media code without usage", AssignmentRow(kKeyA, kAssignKey, 250), {}},
        {"mouse button", AssignmentRow(kKeyA, kAssignMouse, 3),
         Join({Press(BTN_RIGHT), Release(BTN_RIGHT)})},
        {"shortcut on press only", AssignmentRow(kKeyA, kAssignShortcut, 4),
         Join({Press(KEY_LEFTCTRL), Press(KEY_V), Release(KEY_V), Release(KEY_LEFTCTRL)})},
        {"disabled", AssignmentRow(kKeyA, 1, 1), {}},
        {"website", AssignmentRow(kKeyA, 9, 3), {}},
        {"macro", AssignmentRow(kKeyA, kAssignMacro, 4), {}},
    };
    for (const auto& c : cases) {
        // Each Load replaces the previous case's table, and the sentinel bounds each Tap, so every
        // case sees only its own output.
        Load({c.row});
        EXPECT_EQ(Tap(kKeyA), c.out) << c.name;
    }
    // The macro was queued once, for the press.
    EXPECT_EQ(Macros(), std::vector<int>{4});
}

TEST_F(SoftKeysPath, UnassignedKeysPassUnchanged) {
    Load({AssignmentRow(kKeyA, kAssignKey, 0x05)});
    EXPECT_EQ(Tap(kKeyC), Join({Press(KEY_C), Release(KEY_C)}));
    // 238 is not in the table, and it comes out as its media key KEY_PLAYPAUSE rather than a
    // keyboard usage.
    EXPECT_EQ(Tap(238), Join({Press(KEY_PLAYPAUSE), Release(KEY_PLAYPAUSE)}));
}

TEST_F(SoftKeysPath, MediaAssignmentHoldsItsUsageWhileTheKeyIsDown) {
    Load({AssignmentRow(kKeyA, kAssignKey, 241)});
    filter.InjectKey(kKeyA, true);
    waiter.WaitForTail(Press(KEY_HOMEPAGE));
    // While A is held, the virtual device keeps consumer usage 0x0223 set; after the release it is
    // back to 0.
    EXPECT_EQ(vhid.GetConsumerUsage(), 0x0223);
    filter.InjectKey(kKeyA, false);
    waiter.WaitForTail(Release(KEY_HOMEPAGE));
    EXPECT_EQ(vhid.GetConsumerUsage(), 0);
}

TEST_F(SoftKeysPath, SwitchingTheProfileReplacesTheTable) {
    Load({AssignmentRow(kKeyA, kAssignKey, 0x05)});
    EXPECT_EQ(Tap(kKeyA), Join({Press(KEY_B), Release(KEY_B)}));
    Load({AssignmentRow(kKeyC, kAssignKey, kKeyF)});
    EXPECT_EQ(Tap(kKeyA), Join({Press(KEY_A), Release(KEY_A)}));
    EXPECT_EQ(Tap(kKeyC), Join({Press(KEY_F), Release(KEY_F)}));
    Load({});
    EXPECT_EQ(Tap(kKeyC), Join({Press(KEY_C), Release(KEY_C)}));
}

TEST_F(SoftKeysPath, StopReleasesHeldKeysAndGivesTheKeyboardBack) {
    Load({AssignmentRow(kKeyA, kAssignKey, 0x05)});
    filter.InjectKey(kKeyA, true);
    waiter.WaitForTail(Press(KEY_B));
    // Stop releases the B that is held on the virtual device and stops intercepting A. A's release
    // then passes unchanged as KEY_A, although its press went out as B, so InjectKey returns false
    // for it.
    softKeys.Stop();
    EXPECT_EQ(waiter.WaitForTail(Release(KEY_B)), Release(KEY_B));
    EXPECT_FALSE(filter.IsIntercepted(kKeyA));
    EXPECT_FALSE(filter.InjectKey(kKeyA, false));
    EXPECT_EQ(waiter.WaitForTail(Release(KEY_A)), Release(KEY_A));
}

TEST_F(SoftKeysPath, RecordingSwallowsEveryKey) {
    Load({AssignmentRow(kKeyA, kAssignKey, 0x05)});
    std::vector<RecordedKey> recorded;
    // While a recorder is set, InjectKey returns true for every key, assigned or not. The recorder
    // gets the usage, the evdev code and the press state.
    filter.SetRecorder([&](const RecordedKey& key) { recorded.push_back(key); });
    EXPECT_TRUE(filter.InjectKey(kKeyA, true));
    EXPECT_TRUE(filter.InjectKey(kKeyC, true));
    EXPECT_TRUE(filter.InjectKey(kKeyC, false));
    filter.SetRecorder(nullptr);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].key_code, kKeyA);
    EXPECT_EQ(recorded[0].evdev_code, KEY_A);
    EXPECT_TRUE(recorded[0].pressed);
    EXPECT_EQ(recorded[2].key_code, kKeyC);
    EXPECT_FALSE(recorded[2].pressed);
    // Nothing reached the system or the assignment while recording.
    EXPECT_EQ(Tap(kKeyC), Join({Press(KEY_C), Release(KEY_C)}));
}

TEST_F(SoftKeysPath, EventsWaitingWhileTheMonitorIsStoppedAreNotLost) {
    Load({AssignmentRow(kKeyA, kAssignKey, 0x05)});
    // Keys injected while the monitor is stopped wait, and after Start they are handled in order.
    softKeys.GetMonitor().Stop();
    filter.InjectKey(kKeyA, true);
    filter.InjectKey(kKeyA, false);
    softKeys.GetMonitor().Start();
    EXPECT_EQ(waiter.WaitForTail(Release(KEY_B)), Join({Press(KEY_B), Release(KEY_B)}));
}

TEST_F(SoftKeysPath, SubscribingTheSameCallbackTwiceListsItOnce) {
    using Proxy = HidUsbFilter::MonitorProxy<SoftKeys>;
    // SoftKeys already subscribed a proxy for OnFilterKey when it started, so a second one is
    // refused.
    EXPECT_FALSE(
        softKeys.GetMonitor().Subscribe(std::make_unique<Proxy>(softKeys, &SoftKeys::OnFilterKey)));
}

TEST_F(SoftKeysPath, PanicChordGivesTheKeyboardBackAndReleasesEverything) {
    constexpr int kEnter = 0x28, kEscape = 0x29, kBackspace = 0x2A;
    std::mutex noticeLock;
    std::vector<SafetyNotice> notices;
    SetSafetyNoticeSink([&](const SafetyNotice& notice) {
        std::lock_guard lock(noticeLock);
        notices.push_back(notice);
    });
    Load({Row(kKeyA, kAssignKey, 0x05)});
    filter.InjectKey(kKeyA, true); // held as B on the virtual device
    waiter.WaitForTail(Press(KEY_B));
    EXPECT_FALSE(filter.InjectKey(kKeyC, true)); // held, passed on
    EXPECT_FALSE(filter.InjectKey(kBackspace, true));
    EXPECT_FALSE(filter.InjectKey(kEscape, true));
    // Output so far is dropped, so the checks below see only what the chord caused.
    device->TakeEvents();
    const auto pressed = std::chrono::steady_clock::now();
    EXPECT_TRUE(filter.InjectKey(kEnter, true)); // the chord: Enter itself is kept
    const auto released = std::chrono::steady_clock::now();
    // The release happens before InjectKey returns, which is what the printed figure measures.
    EXPECT_TRUE(filter.IsReleased());
    // Every key held through the virtual device went up; the assignment's B
    // too (through the monitor, and by the release of the whole device).
    waiter.WaitForTail(Release(KEY_B));
    // Events() reads without taking, so the release of B already awaited is still in the list.
    const InputEvents out = device->Events();
    for (int code : {KEY_C, KEY_BACKSPACE, KEY_ESC, KEY_B}) {
        const InputEvents release = Release(code);
        EXPECT_NE(std::search(out.begin(), out.end(), release.begin(), release.end()), out.end())
            << "no release of " << code;
    }
    EXPECT_EQ(std::count(out.begin(), out.end(), KeyEvent(KEY_ENTER, true)), 0);
    // From now on keys flow as they are, whatever the table says, and a new
    // profile does not take the keyboard again.
    EXPECT_FALSE(filter.InjectKey(kKeyA, false));
    EXPECT_FALSE(filter.InjectKey(kKeyA, true));
    EXPECT_EQ(waiter.WaitForTail(Press(KEY_A)), Join({Release(KEY_A), Press(KEY_A)}));
    Load({Row(kKeyC, kAssignKey, kKeyF)});
    EXPECT_FALSE(filter.InjectKey(kKeyC, true));
    {
        std::lock_guard lock(noticeLock);
        // Exactly one notice is sent: later keys and the new profile add none.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, kTextPanicChordReleased);
    }
    SetSafetyNoticeSink({});
    std::printf("[ figures  ] panic chord: keyboard released %.3f ms after the press\n",
                std::chrono::duration<double, std::milli>(released - pressed).count());
}

TEST_F(SoftKeysPath, AfterAReleaseTheUserTurnsTheAssignmentsOnAgain) {
    constexpr int kChord[] = {0x2A, 0x29, 0x28}; // Backspace, Escape, Enter
    int releases = 0;
    SetSafetyNoticeSink([&](const SafetyNotice&) { ++releases; });
    // All three keys are pressed before any is released, so the chord completes on the third
    // press.
    const auto holdChord = [&] {
        for (int key : kChord) {
            filter.InjectKey(key, true);
        }
        for (int key : kChord) {
            filter.InjectKey(key, false);
        }
    };
    Load({AssignmentRow(kKeyA, kAssignKey, 0x05)});
    holdChord();
    ASSERT_TRUE(softKeys.IsKeyboardReleased());
    EXPECT_FALSE(filter.InjectKey(kKeyA, true)) << "released: A is the system's";
    // The release keeps A's state balanced before the filter is turned back on.
    filter.InjectKey(kKeyA, false);

    // ResumeKeyboard restores the table that was loaded before the release; no Load is needed.
    ASSERT_TRUE(softKeys.ResumeKeyboard());
    EXPECT_FALSE(softKeys.IsKeyboardReleased());
    EXPECT_TRUE(filter.InjectKey(kKeyA, true)) << "the table it had";
    waiter.WaitForTail(Press(KEY_B));
    filter.InjectKey(kKeyA, false);
    waiter.WaitForTail(Release(KEY_B));
    // The chord is recognised afresh, though its keys went up while the
    // filter was off.
    holdChord();
    EXPECT_TRUE(softKeys.IsKeyboardReleased());
    // Each release sends one notice, so two chords give two.
    EXPECT_EQ(releases, 2);
    SetSafetyNoticeSink({});
}

TEST(SoftKeysServices, SimulatedBackEndsWorkTogether) {
    SoftKeyServices services =
        CreateSoftKeyServices(SoftKeyBackend::Simulated, QuillonTesting::RuntimeDir());
    ASSERT_NE(services.simulatedFilter, nullptr);
    ASSERT_NE(services.recordingDevice, nullptr);
    std::string message;
    EXPECT_TRUE(InstallDriver(*services.driver, message));
    EventWaiter waiter(*services.recordingDevice);
    VHidev vhid(services.device);
    SoftKeys softKeys(vhid, *services.filter, nullptr);
    ASSERT_TRUE(softKeys.Start());
    softKeys.ReloadKeyFilter({AssignmentRow(kKeyA, kAssignKey, kKeyF)});
    bool plugged = false;
    services.simulatedFilter->SetPresence([&] { return plugged; });
    // While the presence callback says unplugged, injected keys are not taken. A later press, once
    // plugged, is handled with the loaded table.
    EXPECT_FALSE(services.simulatedFilter->InjectKey(kKeyA, true)); // unplugged: nothing
    plugged = true;
    EXPECT_TRUE(services.simulatedFilter->InjectKey(kKeyA, true));
    EXPECT_EQ(waiter.WaitForTail(Press(KEY_F)), Press(KEY_F));
    softKeys.Stop();
}

TEST(SoftKeysStart, FailsWithoutTheVirtualDevice) {
    auto device = std::make_shared<RecordingDevice>();
    // With the virtual device unavailable, Start fails, whatever the filter could do.
    device->SetAvailable(false);
    VHidev vhid(device);
    SimKeyFilter filter(device);
    SoftKeys softKeys(vhid, filter, nullptr);
    EXPECT_FALSE(softKeys.Start());
}

} // namespace

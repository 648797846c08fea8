// The key page with the simulated Q400 attached: profiles added, renamed and
// deleted through the page, and key assignments carried out end to end. A
// key of the simulated keyboard goes in through the simulator's control pipe
// and what comes out of the recording virtual device is the oracle.
#include "app/ui/tests/MainWindowRig.h"

// After the window's headers: the input event codes define names the
// keyboard view's header uses.
#include "app/base/AppPaths.h"
#include "app/keys/KeyAssignments.h"
#include "app/softkeys/EvdevCodes.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/MainWorkers.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyFuncControl.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace Quillon::Testing {
namespace {

using namespace std::chrono_literals;

// Key codes of the layout files are keyboard usages.
constexpr int kKeyA = 4;
constexpr int kKeyB = 5;
// An unassigned key pressed after each probe: once it comes out, everything
// before it has been carried out.
constexpr int kMarkerKey = 6; // C
constexpr unsigned kProfileListId = 66;
constexpr int kTextConnected = 60;

class KeyPageTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        pipe = scratch.Path() / "control";
        env.Set("QUILLON_SIM_CONTROL", pipe.string());
        // The program's entry makes the data folder before the window.
        ASSERT_TRUE(EnsureDirectory(GetDataFolder()));
        ASSERT_TRUE(EnsureDirectory(GetDatabaseFolder()));
        StartWindow("wired");
        ASSERT_TRUE(PumpUntil([&] { return TitleOf(Control(55)) == LoadUIText(kTextConnected); }));
    }
    void Send(const std::string& lines) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << "no control pipe";
        ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        ::close(fd);
    }
    KeyPage& Page() { return dlg->GetState().pages.Get<KeyPage>(); }
    RecordingDevice& Device() { return *dlg->GetState().workers->softKeyServices->recordingDevice; }
    // Presses and releases `key` on the simulated keyboard; the evdev codes
    // (marker aside) that went down on the virtual device because of it.
    // Passed-on keys come out on the pipe's thread, assigned ones on the
    // filter monitor's: the wait lasts until the marker and `expected`
    // keys came out, and a little longer for keys that should not.
    std::vector<int> Press(int key, std::size_t expected) {
        Device().TakeEvents();
        const std::string code = std::to_string(key);
        const std::string marker = std::to_string(kMarkerKey);
        Send("key " + code + " down\nkey " + code + " up\nkey " + marker + " down\nkey " + marker +
             " up\n");
        std::vector<int> down;
        bool markerSeen = false;
        const auto collect = [&] {
            for (const InputEvent& event : Device().TakeEvents()) {
                if (event.type != EV_KEY || event.value != kKeyPressed) {
                    continue;
                }
                if (event.code == EvdevFromUsage(kMarkerKey)) {
                    markerSeen = true;
                } else {
                    down.push_back(event.code);
                }
            }
            return markerSeen && down.size() >= expected;
        };
        EXPECT_TRUE(PumpUntil(collect)) << "the marker key or the expected keys never came out";
        const auto settle = std::chrono::steady_clock::now() + 100ms;
        while (std::chrono::steady_clock::now() < settle) {
            std::this_thread::sleep_for(5ms);
            Pump();
            collect();
        }
        return down;
    }
    std::vector<std::wstring> ListTexts() {
        std::vector<std::wstring> texts;
        auto* list = dynamic_cast<VellumUI::DListBox*>(Control(kProfileListId));
        for (int i = 0; list && i < list->GetItemCount(); ++i) {
            texts.push_back(list->GetItemText(i));
        }
        return texts;
    }

    QuillonTesting::TempDir scratch;
    std::filesystem::path pipe;
};

TEST_F(KeyPageTest, ProfilesAreAddedRenamedAndDeletedInTheListAndTheDatabase) {
    const std::vector<std::wstring> first = ListTexts();
    ASSERT_EQ(first.size(), 3u);

    ASSERT_TRUE(Page().AddProfile());
    std::vector<std::wstring> texts = ListTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), texts.back()), 1) << "names stay unique";
    const int added = dlg->GetState().keyProfile;

    ASSERT_TRUE(Page().RenameSelectedProfile(L"Racing"));
    EXPECT_EQ(ListTexts().back(), L"Racing");
    std::wstring stored;
    ASSERT_TRUE(KeyboardDB::Instance().GetProfileName(added, stored));
    EXPECT_EQ(stored, L"Racing");

    ASSERT_TRUE(Page().DeleteSelectedProfile());
    EXPECT_EQ(ListTexts(), first);
    EXPECT_NE(dlg->GetState().keyProfile, added);
}

TEST_F(KeyPageTest, ThePickerShowsItsKeysAndFunctions) {
    auto* picker = dynamic_cast<VellumUI::KeyFuncControl*>(Control(69));
    ASSERT_NE(picker, nullptr);
    const auto items = picker->GetItems();
    ASSERT_EQ(items.size(), 122u);
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const auto& item) { return item.IsFunction(); }),
              VellumUI::KeyFuncControl::kFunctionCount);
}

TEST_F(KeyPageTest, AssignedKeysComeOutOfTheVirtualDeviceForTheShownProfile) {
    ASSERT_EQ(Press(kKeyA, 1), std::vector<int>{EvdevFromUsage(kKeyA)}) << "unassigned";

    ASSERT_TRUE(Page().SelectProfile(0));
    ASSERT_TRUE(Page().SelectKeyCode(kKeyA));
    ASSERT_TRUE(Page().AssignPickerItem(kKeyB, 0, 0, L"B"));
    KeyMacroInfo row;
    ASSERT_TRUE(KeyboardDB::Instance().GetKeyAssignment(dlg->GetState().keyProfile, 0, kKeyA, row));
    EXPECT_EQ(row.macro_type, 2);
    EXPECT_EQ(row.macro_value, kKeyB);

    struct Step {
        const char* what;
        int profileIndex;
        bool disable;
        std::vector<int> out;
    };
    const Step steps[] = {
        {"assigned to B", 0, false, {EvdevFromUsage(kKeyB)}},
        {"another profile keeps A", 1, false, {EvdevFromUsage(kKeyA)}},
        {"back to the first profile", 0, false, {EvdevFromUsage(kKeyB)}},
        {"disabled", 0, true, {}},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(Page().SelectProfile(step.profileIndex)) << step.what;
        if (step.disable) {
            ASSERT_TRUE(Page().SelectKeyCode(kKeyA)) << step.what;
            ASSERT_TRUE(Page().DisableSelectedKey()) << step.what;
        }
        EXPECT_EQ(Press(kKeyA, step.out.size()), step.out) << step.what;
    }
}

TEST_F(KeyPageTest, AMacroKeyPlaysItsStepsThroughTheTaskRunner) {
    constexpr int kPress = 2;
    constexpr int kRelease = 3;
    KeyboardDB& db = KeyboardDB::Instance();
    MacroInfo header;
    header.name = L"zz";
    header.play_times = 2;
    const int macro = db.AddMacroFull(header);
    ASSERT_GT(macro, 0);
    for (const auto& [type, index] : {std::pair{kPress, 0}, {kRelease, 1}}) {
        MacroRecordInfo record;
        record.macro_id = macro;
        record.type = type;
        record.record_index = index;
        record.value = 'Z'; // virtual-key code
        ASSERT_GT(db.AddMacroRecord(record), 0);
    }
    ASSERT_EQ(AssignKey(db, dlg->GetState().keyProfile, 0, kKeyA, MacroAssignment(macro, L"zz")),
              AssignOutcome::Stored);
    ASSERT_TRUE(Page().SelectProfile(0)); // re-arms the filter
    const int z = EvdevFromUsage(29);     // usage of Z
    EXPECT_EQ(Press(kKeyA, 2), (std::vector<int>{z, z}));
}

} // namespace
} // namespace Quillon::Testing

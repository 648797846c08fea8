// The key page with the simulated Q400 attached: profiles added, renamed and
// deleted through the page, and key assignments carried out end to end. A
// key of the simulated keyboard goes in through the simulator's control pipe
// and what comes out of the recording virtual device is the oracle.
#include "app/ui/layout/ConfigPageIds.h"
#include "app/ui/layout/FrameIds.h"
#include "app/ui/layout/HomePageIds.h"
#include "app/ui/layout/KeyPageIds.h"
#include "app/ui/layout/MacroPageIds.h"
#include "app/ui/testing/MainWindowRig.h"
#include "toolkit/device/KeyboardCtrl.h"

// After the window's headers: the input event codes define names the
// keyboard view's header uses.
#include "app/base/AppPaths.h"
#include "app/keys/KeyAssignments.h"
#include "app/softkeys/EvdevCodes.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/dialogs/CustomKeyDlg.h"
#include "app/ui/window/MainRoutes.h"
#include "common/Utf.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyFuncControl.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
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
constexpr int kTextConnected = 60;

// The texts of a list box's items, in order.
std::vector<std::wstring> ItemTexts(VellumUI::MControl* control) {
    std::vector<std::wstring> texts;
    auto* list = dynamic_cast<VellumUI::DListBox*>(control);
    for (int i = 0; list && i < list->GetItemCount(); ++i) {
        texts.push_back(list->GetItemText(i));
    }
    return texts;
}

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
    RecordingDevice& Device() { return *session->GetSoftKeyServices().recordingDevice; }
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
    std::vector<std::wstring> ListTexts() { return ItemTexts(Control(KeyPageId::kProfileList)); }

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
    const int added = session->GetKeyProfile();

    // The rename button opens the list's editor over the selected row; Enter
    // ends the edit and the name is stored.
    dlg->OnMessage(62, kClick, 0, 0);
    auto& list = *dynamic_cast<VellumUI::DListBox*>(Control(KeyPageId::kProfileList));
    auto* editor = dynamic_cast<VellumUI::HeadlessTextEntry*>(list.GetEditEntry());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsVisible());
    EXPECT_EQ(list.GetEditIndex(), 3);
    EXPECT_EQ(editor->GetText(), texts.back());
    editor->SetText(L"");
    editor->Type(L"Racing");
    editor->PressEnter();
    Pump();
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_EQ(ListTexts().back(), L"Racing");
    std::wstring stored;
    ASSERT_TRUE(KeyboardDB::Instance().GetProfileName(added, stored));
    EXPECT_EQ(stored, L"Racing");

    ASSERT_TRUE(Page().DeleteSelectedProfile());
    EXPECT_EQ(ListTexts(), first);
    EXPECT_NE(session->GetKeyProfile(), added);
}

// A switch made elsewhere (the command line, the focused program) is shown:
// the list marks the profile and the view shows its keys.
TEST_F(KeyPageTest, AProfileSwitchFromOutsideTheWindowIsShown) {
    auto& list = *dynamic_cast<VellumUI::DListBox*>(Control(KeyPageId::kProfileList));
    const int active = KeyboardDB::Instance().GetActiveProfile();
    const auto third = static_cast<int>(list.GetItemData(2));
    ASSERT_NE(third, session->GetKeyProfile());
    ASSERT_TRUE(session->UseProfile(third, false));
    EXPECT_TRUE(PumpUntil([&] { return list.GetCurSel() == 2; }));
    EXPECT_EQ(session->GetKeyProfile(), third);
    EXPECT_EQ(KeyboardDB::Instance().GetActiveProfile(), active) << "not stored as the hand choice";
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
    ASSERT_TRUE(KeyboardDB::Instance().GetKeyAssignment(session->GetKeyProfile(), 0, kKeyA, row));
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
    ASSERT_EQ(AssignKey(db, session->GetKeyProfile(), 0, kKeyA, MacroAssignment(macro, L"zz")),
              AssignOutcome::Stored);
    ASSERT_TRUE(Page().SelectProfile(0)); // re-arms the filter
    const int z = EvdevFromUsage(29);     // usage of Z
    EXPECT_EQ(Press(kKeyA, 2), (std::vector<int>{z, z}));
}

TEST_F(KeyPageTest, EveryKindTheFilterCarriesOutComesOutAndTheOthersAreWithheld) {
    KeyboardDB& db = KeyboardDB::Instance();
    ASSERT_TRUE(Page().SelectProfile(0));
    const int profile = session->GetKeyProfile();
    // Kinds 8 to 11 keep their texts in rows of their own.
    KeyMacroInfo program;
    KeyMacroInfo website;
    KeyMacroInfo text;
    KeyMacroInfo profileSwitch;
    ASSERT_TRUE(ProgramAssignment(db, L"/bin/true", program));
    ASSERT_TRUE(WebsiteAssignment(db, L"example.com", website));
    ASSERT_TRUE(TextAssignment(db, L"typed", text));
    ASSERT_TRUE(ProfileSwitchAssignment(db, profile, L"first", profileSwitch));
    constexpr int kVolumeUpCode = 234;
    constexpr int kVolumeUpUsage = 0xE9;
    constexpr int kLeftCtrl = 224;
    constexpr int kF1 = 58;
    struct Case {
        const char* what;
        KeyMacroInfo row;
        std::vector<int> out;
    };
    const Case cases[] = {
        {"another key", PickerAssignment(kF1, 0, 0, L"F1"), {EvdevFromUsage(kF1)}},
        {"media key",
         PickerAssignment(kVolumeUpCode, 0, 0, L"Vol+"),
         {EvdevFromConsumerUsage(kVolumeUpUsage)}},
        {"right button", MouseAssignment(3, L"Right"), {EvdevFromMouseBit(1)}},
        {"back button", MouseAssignment(8, L"Back"), {EvdevFromMouseBit(3)}},
        {"shortcut select all",
         ShortcutAssignment(1, L"Select all"),
         {EvdevFromUsage(kLeftCtrl), EvdevFromUsage(kKeyA)}},
        {"list function", ListFunctionAssignment(1, L"Play"), {}},
        {"program", program, {}},
        {"website", website, {}},
        {"text", text, {}},
        {"profile switch", profileSwitch, {}},
        {"function code", PickerAssignment(kFirstFunctionValue, 0, 0, L"Fn"), {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(AssignKey(db, profile, 0, kKeyA, c.row), AssignOutcome::Stored) << c.what;
        ASSERT_TRUE(Page().SelectProfile(0)) << c.what; // re-arms the filter
        EXPECT_EQ(Press(kKeyA, c.out.size()), c.out) << c.what;
    }
}

// The notice line at the foot of the window is drawn over nothing a shown
// page holds.
TEST_F(MainWindowTest, TheNoticeLineCoversNoControlOfTheShownPage) {
    const auto shown = [this](unsigned id) {
        VellumUI::MControl* control = Control(id);
        if (!control || !control->IsVisible()) {
            return false;
        }
        auto* parent = dynamic_cast<VellumUI::MControl*>(control->GetParent());
        return !parent || parent->IsVisible();
    };
    dlg->OnMessage(56, kNotifyDeviceSelect, 0, 0);
    for (unsigned tab = 0; tab < 5; ++tab) {
        dlg->OnMessage(49, kNotifyTabSelect, tab, 0);
        if (!shown(HomePageId::kNotice)) {
            continue;
        }
        const VellumUI::Rect notice = Control(HomePageId::kNotice)->GetRect();
        for (const LayoutTable& table : AllLayouts()) {
            for (const ControlSpec& row : table.rows()) {
                // The page containers hold the pages; they are not drawn.
                if (row.parent == 0 || row.id == HomePageId::kNotice || !shown(row.id)) {
                    continue;
                }
                EXPECT_FALSE(Control(row.id)->GetRect().Intersects(notice))
                    << "tab " << tab << ", control " << row.id;
            }
        }
    }
}

// Drives the modal windows the page opens: each step runs on a timer from
// inside whatever modal loop is running, until it reports itself done; then
// the next step starts. A script that stalls closes the open dialogs so the
// test ends, and fails.
class ModalScript : public VellumUI::MDialog {
public:
    using Step = std::function<bool()>;
    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
        Create(VellumUI::kNoWindow, L"ModalScript", 0, 0, {0, 0, 10, 10});
        SetTimer(1, kTickMs);
    }
    ~ModalScript() override { DestroyWindow(); }
    bool Finished() const { return m_next == m_steps.size(); }
    VellumUI::LRESULT OnTimer(VellumUI::WPARAM) override {
        if (Finished()) {
            KillTimer(1);
            return 0;
        }
        if (m_steps[m_next]()) {
            ++m_next;
        } else if (++m_ticks > kMaxTicks) {
            ADD_FAILURE() << "modal step " << m_next << " never happened";
            KillTimer(1);
            m_next = m_steps.size();
            EscapeFrom(CUIMessageBox::kTitle);
            EscapeFrom(CustomKeyDlg::kTitle);
        }
        return 0;
    }
    static void EscapeFrom(const wchar_t* title) {
        auto* platform = dynamic_cast<VellumUI::HeadlessPlatform*>(VellumUI::Platform::Current());
        if (VellumUI::HWND hwnd = platform->FindWindow(L"", title); hwnd != VellumUI::kNoWindow) {
            platform->KeyDown(hwnd, VellumUI::VK_ESCAPE);
        }
    }

private:
    static constexpr unsigned kTickMs = 10;
    static constexpr int kMaxTicks = 500;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    int m_ticks = 0;
};

// The key page without a keyboard: the custom key dialog and the profile
// exchange files, through the page's handlers and real clicks in the
// dialogs. The database is the oracle.
class KeyDialogTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(EnsureDirectory(GetDataFolder()));
        ASSERT_TRUE(EnsureDirectory(GetDatabaseFolder()));
        StartWindow("unplugged");
        ASSERT_TRUE(Db().IsOpened());
        ASSERT_TRUE(Page().SelectProfile(0));
    }
    KeyboardDB& Db() { return KeyboardDB::Instance(); }
    KeyPage& Page() { return dlg->GetState().pages.Get<KeyPage>(); }
    int Profile() { return session->GetKeyProfile(); }
    std::optional<KeyMacroInfo> Row(int profile, int key) {
        KeyMacroInfo row;
        if (!Db().GetKeyAssignment(profile, 0, key, row)) {
            return std::nullopt;
        }
        return row;
    }
    // A macro with `steps` key steps (press and release of Z).
    int AddMacro(const std::wstring& name, int steps) {
        MacroInfo header;
        header.name = name;
        header.play_times = 1;
        const int id = Db().AddMacroFull(header);
        for (int i = 0; i < steps; ++i) {
            MacroRecordInfo record;
            record.macro_id = id;
            record.type = i % 2 == 0 ? 2 : 3; // press, release
            record.record_index = i;
            record.value = 'Z';
            EXPECT_GT(Db().AddMacroRecord(record), 0);
        }
        return id;
    }
    // A step that clicks control `id` of the window titled `title`.
    ModalScript::Step ClickIn(const wchar_t* title, unsigned id) {
        return [this, title, id] {
            const VellumUI::HWND hwnd = headless->FindWindow(L"", title);
            if (hwnd == VellumUI::kNoWindow) {
                return false;
            }
            const VellumUI::Rect r = CustomKeyDlg::GetControlRect(id);
            headless->Click(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return true;
        };
    }
    // A step that answers the message box, once it shows, with Escape.
    ModalScript::Step DismissBox(bool& shown) {
        return [this, &shown] {
            const VellumUI::HWND box = headless->FindWindow(L"", CUIMessageBox::kTitle);
            if (box == VellumUI::kNoWindow) {
                return false;
            }
            shown = true;
            headless->KeyDown(box, VellumUI::VK_ESCAPE);
            return true;
        };
    }
    // The next step only once no message box is left.
    ModalScript::Step NoBox() {
        return [this] {
            return headless->FindWindow(L"", CUIMessageBox::kTitle) == VellumUI::kNoWindow;
        };
    }
    // Runs the key menu command `command` with the script answering the
    // windows it opens.
    void RunMenuCommand(unsigned command, std::vector<ModalScript::Step> steps) {
        ModalScript script(std::move(steps));
        Page().OnKeyMenuCommand(command);
        EXPECT_TRUE(script.Finished());
    }
    std::vector<std::wstring> ListTexts() { return ItemTexts(Control(KeyPageId::kProfileList)); }
    VellumUI::DListBox& ProfileBox() {
        return *dynamic_cast<VellumUI::DListBox*>(Control(KeyPageId::kProfileList));
    }
    // Shows the key page, as its tab does.
    void ShowKeyPage() {
        dlg->OnMessage(FrameId::kTabBar, kNotifyTabSelect, 1, 0);
        Pump();
    }
    static VellumUI::Point Middle(const VellumUI::Rect& r) {
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ClickAt(const VellumUI::Rect& r) {
        const VellumUI::Point p = Middle(r);
        headless->Click(dlg->GetSafeHwnd(), p.x, p.y);
        Pump();
    }
    // Chooses `language` in the settings page's language box.
    void SwitchLanguage(int language) {
        auto* languages = dynamic_cast<VellumUI::MComboBox*>(Control(ConfigPageId::kLanguage));
        ASSERT_NE(languages, nullptr);
        languages->SelectData(static_cast<std::uint32_t>(language));
        dlg->OnMessage(ConfigPageId::kLanguage, kClick, 0, 0);
    }
};

constexpr unsigned kMenuMacro = KeyPageId::KeyMenuCommand::kMacro;
constexpr unsigned kMenuShortcut = KeyPageId::KeyMenuCommand::kShortcut;

TEST_F(KeyDialogTest, TheCustomKeyDialogStoresTheChosenMacroOrShortcutAndCloseStoresNothing) {
    const int macro = AddMacro(L"Macro 1", 2);
    struct Case {
        const char* what;
        unsigned command;
        unsigned button;
        std::optional<KeyMacroInfo> stored;
    };
    const auto row = [](int type, int value, const std::wstring& desc) {
        KeyMacroInfo r;
        r.macro_type = type;
        r.macro_value = value;
        r.macro_desc = desc;
        return std::optional<KeyMacroInfo>(r);
    };
    const Case cases[] = {
        {"macro applied", kMenuMacro, CustomKeyDlg::kApplyId, row(3, macro, L"Macro 1")},
        {"shortcut applied", kMenuShortcut, CustomKeyDlg::kApplyId, row(7, 1, LoadUIText(701))},
        {"macro closed", kMenuMacro, CustomKeyDlg::kCloseId, std::nullopt},
        {"shortcut closed", kMenuShortcut, CustomKeyDlg::kCloseId, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Page().SelectKeyCode(kKeyA)) << c.what;
        Page().ResetSelectedKey();
        ASSERT_TRUE(Page().SelectKeyCode(kKeyA)) << c.what;
        RunMenuCommand(c.command, {ClickIn(CustomKeyDlg::kTitle, c.button)});
        const std::optional<KeyMacroInfo> stored = Row(Profile(), kKeyA);
        ASSERT_EQ(stored.has_value(), c.stored.has_value()) << c.what;
        if (stored) {
            EXPECT_EQ(stored->macro_type, c.stored->macro_type) << c.what;
            EXPECT_EQ(stored->macro_value, c.stored->macro_value) << c.what;
            EXPECT_EQ(stored->macro_value2, 0) << c.what;
            EXPECT_EQ(stored->macro_desc, c.stored->macro_desc) << c.what;
        }
        EXPECT_EQ(headless->FindWindow(L"", CustomKeyDlg::kTitle), VellumUI::kNoWindow) << c.what;
    }
    // Closing after an assignment leaves the stored row as it was. (The
    // refresh after a stored choice clears the view's selection.)
    RunMenuCommand(kMenuMacro, {ClickIn(CustomKeyDlg::kTitle, CustomKeyDlg::kApplyId)});
    ASSERT_TRUE(Page().SelectKeyCode(kKeyA));
    RunMenuCommand(kMenuShortcut, {ClickIn(CustomKeyDlg::kTitle, CustomKeyDlg::kCloseId)});
    ASSERT_TRUE(Row(Profile(), kKeyA));
    EXPECT_EQ(Row(Profile(), kKeyA)->macro_type, 3);
}

// Pressing on one row and releasing over another switches to the row the
// list highlights in the end: the key page, the active profile and the row
// agree, so Delete, Rename and Export act on what the user sees.
TEST_F(KeyDialogTest, AProfileIsSwitchedOnTheRowTheButtonIsReleasedOver) {
    ShowKeyPage();
    VellumUI::DListBox& list = ProfileBox();
    ASSERT_EQ(list.GetCurSel(), 0);
    const VellumUI::Point from = Middle(list.GetRowWindowRect(0));
    const VellumUI::Point to = Middle(list.GetRowWindowRect(2));
    headless->MouseMove(dlg->GetSafeHwnd(), from.x, from.y);
    headless->LButtonDown(dlg->GetSafeHwnd(), from.x, from.y);
    headless->MouseMove(dlg->GetSafeHwnd(), to.x, to.y, VellumUI::MK_LBUTTON);
    headless->LButtonUp(dlg->GetSafeHwnd(), to.x, to.y);
    Pump();
    const int shown = static_cast<int>(list.GetItemData(2));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(Profile(), shown);
    EXPECT_EQ(Db().GetActiveProfile(), shown);
}

// After a language change the list's names, the names a new profile avoids
// and the names later fills show are all in the new language.
TEST_F(KeyDialogTest, ALanguageChangeRenamesTheDefaultProfilesEverywhere) {
    ASSERT_EQ(ListTexts(), (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3"}));
    SwitchLanguage(kLanguageChinese);
    const std::wstring word = LoadUIText(65);
    ASSERT_NE(word, L"Profile");
    ASSERT_TRUE(Page().AddProfile());
    EXPECT_EQ(ListTexts(),
              (std::vector<std::wstring>{word + L" 1", word + L" 2", word + L" 3", word + L" 4"}));
    SwitchLanguage(kLanguageEnglish);
    EXPECT_EQ(ListTexts(),
              (std::vector<std::wstring>{L"Profile 1", L"Profile 2", L"Profile 3", L"Profile 4"}));
    EXPECT_EQ(ProfileBox().GetCurSel(), 3) << "the new profile stays shown";
}

// A deleted macro takes its key rows with it; the key page shows the same
// profile afterwards, also one that is not marked active yet.
TEST_F(KeyDialogTest, DeletingAMacroKeepsTheShownProfile) {
    const int macro = AddMacro(L"Jump", 2);
    ASSERT_TRUE(Page().AddProfile());
    const int added = Profile();
    ASSERT_NE(Db().GetActiveProfile(), added);
    ASSERT_EQ(AssignKey(Db(), added, 0, kKeyA, MacroAssignment(macro, L"Jump")),
              AssignOutcome::Stored);
    auto& macroPage = dlg->GetState().pages.Get<MacroPage>();
    macroPage.Reload();
    dlg->OnMessage(FrameId::kTabBar, kNotifyTabSelect, 2, 0);
    dlg->OnMessage(MacroPageId::kMacroList, VellumUI::DListBox::kNotifyRowDown, 0, 0);
    dlg->OnMessage(MacroPageId::kDelete, kClick, 0, 0);
    ASSERT_FALSE(Row(added, kKeyA)) << "the macro's key went with it";
    EXPECT_EQ(Profile(), added);
    EXPECT_EQ(ProfileBox().GetCurSel(), 3);
}

// The picker stores nothing without a key and then shows no item pressed;
// after the Fn key every picker click shows the Fn notice again.
TEST_F(KeyDialogTest, APickerClickWithoutAnAssignableKeyLeavesNothingMarked) {
    ShowKeyPage();
    auto* picker = dynamic_cast<VellumUI::KeyFuncControl*>(Control(KeyPageId::kKeyFunction));
    auto* view = dynamic_cast<VellumUI::KeyboardCtrl*>(Control(KeyPageId::kKeyView));
    ASSERT_TRUE(picker && view);
    const VellumUI::Rect item = picker->GetItemWindowRect(10);
    ClickAt(item);
    EXPECT_EQ(picker->GetPressedIndex(), -1);
    EXPECT_EQ(picker->GetCheckedIndex(), -1);
    std::vector<KeyMacroInfo> rows;
    Db().GetKeyAssignments(Profile(), 0, rows);
    EXPECT_TRUE(rows.empty());

    // (The input event codes hide the key type's name in this file.)
    const auto keys = view->GetKeyItems();
    const auto fn = std::find_if(keys.begin(), keys.end(), [](const auto& key) {
        return static_cast<int>(key.keyValue) == kFnKeyCode;
    });
    ASSERT_NE(fn, keys.end());
    bool shown = false;
    {
        ModalScript script({DismissBox(shown)});
        ClickAt(view->GetKeyWindowRect(static_cast<int>(fn - keys.begin())));
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_TRUE(shown) << "clicking the Fn key";
    for (int click = 0; click < 2; ++click) {
        shown = false;
        ModalScript script({DismissBox(shown)});
        ClickAt(item);
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(shown) << "picker click " << click << " after the Fn key";
        EXPECT_EQ(picker->GetPressedIndex(), -1);
    }
}

TEST_F(KeyDialogTest, TheMacroDialogRefusesAMissingOrEmptyMacroAndStaysOpen) {
    for (const bool withEmptyMacro : {false, true}) {
        if (withEmptyMacro) {
            AddMacro(L"Empty", 0);
        }
        ASSERT_TRUE(Page().SelectKeyCode(kKeyB));
        bool refused = false;
        RunMenuCommand(kMenuMacro, {ClickIn(CustomKeyDlg::kTitle, CustomKeyDlg::kApplyId),
                                    DismissBox(refused), NoBox(),
                                    // Still open after the refusal: close it.
                                    ClickIn(CustomKeyDlg::kTitle, CustomKeyDlg::kCloseId)});
        EXPECT_TRUE(refused) << withEmptyMacro;
        EXPECT_FALSE(Row(Profile(), kKeyB)) << withEmptyMacro;
    }
}

TEST_F(KeyDialogTest, AnExportedProfileImportsAsANewSelectedProfileWithTheSameKeys) {
    const int macro = AddMacro(L"Jump", 2);
    ASSERT_TRUE(Page().SelectKeyCode(kKeyA));
    ASSERT_TRUE(Page().AssignPickerItem(58, 0, 0, L"F1"));
    ASSERT_EQ(AssignKey(Db(), Profile(), 0, kKeyB, MacroAssignment(macro, L"Jump")),
              AssignOutcome::Stored);
    const int exported = Profile();
    const std::vector<std::wstring> before = ListTexts();
    // A name outside ASCII: the chooser's wide path must reach the file.
    const std::wstring path =
        Common::Utf8ToWide((home.Home() / "Perfil \u00e7\u00e3o.v2.xml").string());

    headless->QueueFileDialogAnswer(path);
    ASSERT_TRUE(Page().ExportProfileFile());
    headless->QueueFileDialogAnswer(path);
    ASSERT_TRUE(Page().ImportProfileFile());

    const auto& requests = headless->FileDialogRequests();
    ASSERT_EQ(requests.size(), 2u);
    // The chooser opens where the last exchange file went, never in the
    // folder the program was started from.
    EXPECT_EQ(requests[1].folder, Common::Utf8ToWide(home.Home().string()));
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].filters.at(0),
              (std::pair<std::wstring, std::wstring>{L"Profile (*.xml)", L"*.xml"}));
    EXPECT_FALSE(requests[1].save);
    EXPECT_EQ(requests[1].filters.at(0),
              (std::pair<std::wstring, std::wstring>{L"Custom Key (*.xml)", L"*.xml"}));

    std::vector<std::wstring> expected = before;
    expected.push_back(L"Perfil \u00e7\u00e3o");
    EXPECT_EQ(ListTexts(), expected);
    const int imported = Profile();
    EXPECT_NE(imported, exported);
    auto* list = dynamic_cast<VellumUI::DListBox*>(Control(KeyPageId::kProfileList));
    EXPECT_EQ(list->GetCurSel(), static_cast<int>(before.size()));
    EXPECT_EQ(Db().GetActiveProfile(), imported);
    std::vector<KeyMacroInfo> original;
    std::vector<KeyMacroInfo> copy;
    Db().GetKeyAssignments(exported, 0, original);
    Db().GetKeyAssignments(imported, 0, copy);
    ASSERT_EQ(copy.size(), 2u);
    ASSERT_EQ(original.size(), copy.size());
    for (std::size_t i = 0; i < copy.size(); ++i) {
        EXPECT_EQ(copy[i].key_code, original[i].key_code);
        EXPECT_EQ(copy[i].macro_type, original[i].macro_type);
        // The macro is still here under its name and id: the key plays it.
        EXPECT_EQ(copy[i].macro_value, original[i].macro_value);
        EXPECT_EQ(copy[i].macro_desc, original[i].macro_desc);
    }
    std::vector<MacroInfo> macros;
    Db().GetMacros(macros);
    EXPECT_EQ(macros.size(), 1u);
}

TEST_F(KeyDialogTest, AnImportAddsTheMacrosTheDatabaseLacksAndTheMacroListShowsThem) {
    const int macro = AddMacro(L"Jump", 2);
    ASSERT_EQ(AssignKey(Db(), Profile(), 0, kKeyB, MacroAssignment(macro, L"Jump")),
              AssignOutcome::Stored);
    const std::wstring path = (home.Home() / "Jumping.xml").wstring();
    headless->QueueFileDialogAnswer(path);
    ASSERT_TRUE(Page().ExportProfileFile());
    ASSERT_TRUE(Db().DeleteMacro(macro));
    // Another macro is shown on the macro page, with its four steps.
    const int other = AddMacro(L"Stay", 4);
    dlg->GetState().pages.Get<MacroPage>().Reload();
    dlg->OnMessage(MacroPageId::kMacroList, VellumUI::DListBox::kNotifyRowDown, 0, 0);
    ASSERT_EQ(ItemTexts(Control(MacroPageId::kMacroList)), std::vector<std::wstring>{L"Stay"});

    headless->QueueFileDialogAnswer(path);
    ASSERT_TRUE(Page().ImportProfileFile());
    std::vector<MacroInfo> macros;
    Db().GetMacros(macros);
    ASSERT_EQ(macros.size(), 2u);
    ASSERT_EQ(macros[0].macro_id, other);
    EXPECT_NE(macros[1].macro_id, macro);
    std::vector<MacroRecordInfo> steps;
    EXPECT_EQ(Db().GetMacroRecords(macros[1].macro_id, steps), 2);
    // The imported macro joins the list and is selected with its steps.
    EXPECT_EQ(ItemTexts(Control(MacroPageId::kMacroList)),
              (std::vector<std::wstring>{L"Stay", L"Jump"}));
    auto* list = dynamic_cast<VellumUI::DListBox*>(Control(MacroPageId::kMacroList));
    EXPECT_EQ(list->GetCurSel(), 1);
    auto* shownSteps = dynamic_cast<VellumUI::CRecordList*>(Control(MacroPageId::kStepList));
    EXPECT_EQ(shownSteps->GetItemCount(), 2);
    macros.erase(macros.begin());
    const std::optional<KeyMacroInfo> key = Row(Profile(), kKeyB);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->macro_type, 3);
    EXPECT_EQ(key->macro_value, macros[0].macro_id) << "the key plays the new copy";
}

TEST_F(KeyDialogTest, ARefusedProfileFileChangesNothingAndSaysSo) {
    const std::vector<std::wstring> before = ListTexts();
    const std::string refused[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"x\"",
        "<?xml version=\"1.0\" "
        "encoding=\"UTF-8\"?>\r\n<macro><macroinfo/><macroitems/></macro>\r\n",
    };
    for (const std::string& text : refused) {
        const auto path = home.Home() / "Bad.xml";
        std::ofstream(path, std::ios::binary) << text;
        headless->QueueFileDialogAnswer(path.wstring());
        bool shown = false;
        ModalScript script({DismissBox(shown)});
        EXPECT_FALSE(Page().ImportProfileFile()) << text;
        EXPECT_TRUE(shown) << text;
        EXPECT_EQ(ListTexts(), before) << text;
    }
    std::vector<ProfileInfo> profiles;
    Db().GetProfiles(profiles);
    EXPECT_EQ(profiles.size(), before.size());

    // A file that cannot be written is reported too.
    headless->QueueFileDialogAnswer((home.Home() / "no-such-folder" / "P.xml").wstring());
    bool shown = false;
    ModalScript script({DismissBox(shown)});
    EXPECT_FALSE(Page().ExportProfileFile());
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace Quillon::Testing

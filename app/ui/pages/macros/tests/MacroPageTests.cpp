// The macro page driven through its controls on the headless main window:
// the macro list's commands, recording from the window's key events, and
// the macro exchange files through the file chooser's queued answers. The
// database is the oracle.
#include "app/base/AppPaths.h"
#include "app/keys/ExchangeFiles.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/layout/MacroPageIds.h"
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainRoutes.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/DListBox.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace Quillon::Testing {
namespace {

using VellumUI::CRecordList;
using VellumUI::DListBox;

// Runs `action` once from inside whatever modal loop runs next.
class InsideModal : public VellumUI::MDialog {
public:
    explicit InsideModal(std::function<void()> action) : m_action(std::move(action)) {
        Create(VellumUI::kNoWindow, L"InsideModal", 0, 0, {0, 0, 10, 10});
        SetTimer(1, 10);
    }
    VellumUI::LRESULT OnTimer(VellumUI::WPARAM) override {
        KillTimer(1);
        if (m_action) {
            m_action();
        }
        return 0;
    }

private:
    std::function<void()> m_action;
};

struct Step {
    std::wstring name;
    int type;
    int value;
    int delay;
    bool operator==(const Step&) const = default;
};

using Keys = std::vector<std::pair<unsigned, bool>>;

class MacroPageTest : public MainWindowTest {
protected:
    // The window opens the keyboard's database in the data folder the
    // program's start makes.
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        std::filesystem::create_directories(std::filesystem::path(GetDataFolder()) / "db");
        StartWindow("unplugged");
        ASSERT_TRUE(Db().IsOpened());
        dlg->OnMessage(49, kNotifyTabSelect, 2, 0);
    }
    KeyboardDB& Db() { return KeyboardDB::Instance(); }
    DListBox& List() { return *dynamic_cast<DListBox*>(Control(207)); }
    CRecordList& Steps() { return *dynamic_cast<CRecordList*>(Control(242)); }
    void Click(unsigned id) { dlg->OnMessage(id, kClick, 0, 0); }
    void SelectRow(int row) {
        List().SetCurSel(row);
        dlg->OnMessage(207, DListBox::kNotifyRowDown, 0, row);
    }
    std::vector<MacroInfo> Macros() {
        std::vector<MacroInfo> macros;
        Db().GetMacros(macros);
        return macros;
    }
    std::vector<Step> StoredSteps(int macroId) {
        std::vector<MacroRecordInfo> records;
        Db().GetMacroRecords(macroId, records);
        std::vector<Step> steps;
        for (const MacroRecordInfo& r : records) {
            steps.push_back({r.desc, r.type, r.value, r.delay_time});
        }
        return steps;
    }
    std::vector<Step> ShownSteps() {
        std::vector<Step> steps;
        for (const VellumUI::RecordItem& r : Steps().GetRecordItems()) {
            steps.push_back({r.name, r.action, r.value, r.delay});
        }
        return steps;
    }
    std::vector<std::wstring> ListTexts() {
        std::vector<std::wstring> texts;
        for (int i = 0; i < List().GetItemCount(); ++i) {
            texts.push_back(List().GetItemText(i));
        }
        return texts;
    }
    // Keys typed into the main window while it records.
    void Type(const Keys& keys) {
        for (const auto& [vk, down] : keys) {
            down ? headless->KeyDown(dlg->GetSafeHwnd(), vk)
                 : headless->KeyUp(dlg->GetSafeHwnd(), vk);
        }
        Pump();
    }
    // Records `keys` into the selected macro with a fixed delay of 50 ms.
    void RecordFixed(const Keys& keys) {
        dynamic_cast<VellumUI::CRadioButton*>(Control(227))->SetCheck(true);
        Click(227);
        dynamic_cast<VellumUI::MEdit*>(Control(228))->SetEditText(L"50");
        Click(230);
        Type(keys);
        Click(231);
    }
    // Runs `action` and answers the message box it opens with Escape; true
    // when a box was shown.
    bool ShowsMessageBox(const std::function<void()>& action) {
        Pump();
        bool shown = false;
        InsideModal closer([&] {
            VellumUI::HWND box = headless->FindWindow(L"", CUIMessageBox::kTitle);
            shown = box != VellumUI::kNoWindow;
            if (shown) {
                headless->KeyDown(box, VellumUI::VK_ESCAPE);
            }
        });
        action();
        return shown;
    }

    const Keys kShiftA{{VellumUI::VK_SHIFT, true},
                       {'A', true},
                       {'A', true}, // the second is auto-repeat
                       {175, true}, // volume up: never recorded
                       {175, false},
                       {'A', false},
                       {VellumUI::VK_SHIFT, false}};
    const std::vector<Step> kShiftASteps{
        {L"Shift", 2, 160, 50}, {L"A", 2, 'A', 50}, {L"A", 3, 'A', 50}, {L"Shift", 3, 160, 0}};
};

TEST_F(MacroPageTest, RecordingFromWindowKeysFillsTheListAndTheDatabase) {
    Click(217);
    ASSERT_EQ(Macros().size(), 1u);
    const int id = Macros()[0].macro_id;

    dynamic_cast<VellumUI::CRadioButton*>(Control(227))->SetCheck(true);
    Click(227);
    dynamic_cast<VellumUI::MEdit*>(Control(228))->SetEditText(L"50");
    Click(230);
    EXPECT_FALSE(Control(230)->IsVisible());
    EXPECT_TRUE(Control(231)->IsVisible());
    for (unsigned id : {49u, 207u, 217u, 218u, 243u}) {
        EXPECT_FALSE(Control(id)->IsEnabled()) << id;
    }
    for (const auto& [vk, down] : kShiftA) {
        down ? headless->KeyDown(dlg->GetSafeHwnd(), vk) : headless->KeyUp(dlg->GetSafeHwnd(), vk);
    }
    Pump();
    // The list follows while recording; the newest row keeps 0 until the next
    // key.
    EXPECT_EQ(ShownSteps(), kShiftASteps);
    EXPECT_TRUE(StoredSteps(id).empty());

    Click(231);
    EXPECT_TRUE(Control(230)->IsVisible());
    EXPECT_TRUE(Control(49)->IsEnabled());
    EXPECT_EQ(StoredSteps(id), kShiftASteps);
    EXPECT_EQ(ShownSteps(), kShiftASteps);
    // Keys after the stop are not recorded.
    Type({{'B', true}, {'B', false}});
    EXPECT_EQ(StoredSteps(id), kShiftASteps);
}

// The window's key messages carry the key data the GTK back end gives: the
// keypad with NumLock off shares its codes with the navigation block, the
// right-hand modifiers theirs with the left-hand ones, and the scan code and
// extended flag tell them apart.
TEST_F(MacroPageTest, WindowKeysRecordTheKeypadAndRightModifiersByTheirKeyData) {
    using namespace VellumUI;
    struct Case {
        UINT vk;
        unsigned scan;
        bool extended;
        Step pressed; // the recorded press (the release follows with type 3)
    };
    const Case cases[] = {
        // Keypad, NumLock off.
        {VK_HOME, 71, false, {L"Num 7", 2, 103, 0}},
        {VK_UP, 72, false, {L"Num 8", 2, 104, 0}},
        {VK_PRIOR, 73, false, {L"Num 9", 2, 105, 0}},
        {VK_LEFT, 75, false, {L"Num 4", 2, 100, 0}},
        {VK_CLEAR, 76, false, {L"Num 5", 2, 101, 0}},
        {VK_RIGHT, 77, false, {L"Num 6", 2, 102, 0}},
        {VK_END, 79, false, {L"Num 1", 2, 97, 0}},
        {VK_DOWN, 80, false, {L"Num 2", 2, 98, 0}},
        {VK_NEXT, 81, false, {L"Num 3", 2, 99, 0}},
        {VK_INSERT, 82, false, {L"Num 0", 2, 96, 0}},
        {VK_DELETE, 83, false, {L"Num Del", 2, 110, 0}},
        {VK_RETURN, 28, true, {L"Num Enter", 2, 108, 0}},
        // Keypad, NumLock on.
        {VK_NUMPAD0 + 7, 71, false, {L"Num 7", 2, 103, 0}},
        {VK_DECIMAL, 83, false, {L"Num Del", 2, 110, 0}},
        // The navigation block and the main Enter keep their own codes.
        {VK_HOME, 71, true, {L"Home", 2, 36, 0}},
        {VK_DELETE, 83, true, {L"Delete", 2, 46, 0}},
        {VK_NEXT, 81, true, {L"Page Down", 2, 34, 0}},
        {VK_RETURN, 28, false, {L"Enter", 2, 13, 0}},
        // Left and right modifiers; without a scan code the left one.
        {VK_SHIFT, 42, false, {L"Shift", 2, 160, 0}},
        {VK_SHIFT, 54, false, {L"RShift", 2, 161, 0}},
        {VK_CONTROL, 29, true, {L"RCtrl", 2, 163, 0}},
        {VK_MENU, 56, true, {L"RAlt", 2, 165, 0}},
        {VK_MENU, 56, false, {L"Alt", 2, 164, 0}},
        {VK_SHIFT, 0, false, {L"Shift", 2, 160, 0}},
    };
    Click(217);
    ASSERT_EQ(Macros().size(), 1u);
    const int id = Macros()[0].macro_id;
    // No delays: the rows hold only the keys.
    dynamic_cast<CRadioButton*>(Control(226))->SetCheck(true);
    Click(226);
    std::vector<Step> expected;
    Click(230);
    for (const Case& c : cases) {
        // Alt goes as a system key, as the back end sends it.
        const bool alt = c.vk == VK_MENU;
        headless->InjectMessage({dlg->GetSafeHwnd(), alt ? WM_SYSKEYDOWN : WM_KEYDOWN, c.vk,
                                 MakeKeyData(c.scan, c.extended, false)});
        headless->InjectMessage({dlg->GetSafeHwnd(), alt ? WM_SYSKEYUP : WM_KEYUP, c.vk,
                                 MakeKeyData(c.scan, c.extended, true)});
        expected.push_back(c.pressed);
        expected.push_back({c.pressed.name, 3, c.pressed.value, 0});
    }
    Pump();
    Click(231);
    EXPECT_EQ(StoredSteps(id), expected);
}

TEST_F(MacroPageTest, StepButtonsEditAndSaveTheSteps) {
    Click(217);
    const int id = Macros()[0].macro_id;
    RecordFixed({{'A', true}, {'A', false}, {'B', true}});
    ASSERT_EQ(StoredSteps(id).size(), 3u);
    struct Case {
        int row;
        unsigned button;
        std::vector<int> values; // the steps' key codes afterwards
        int selected;
    };
    const Case cases[] = {
        {2, 235, {'A', 'B', 'A'}, 1}, // up
        {1, 236, {'A', 'A', 'B'}, 2}, // down
        {2, 236, {'A', 'A', 'B'}, 2}, // down at the end: nothing
        {0, 237, {'A', 'B'}, 0},      // delete
    };
    for (const Case& c : cases) {
        Steps().SetCurSel(c.row);
        Click(c.button);
        std::vector<int> values;
        for (const Step& s : StoredSteps(id)) {
            values.push_back(s.value);
        }
        EXPECT_EQ(values, c.values) << c.button << " at " << c.row;
        EXPECT_EQ(Steps().GetCurSel(), c.selected) << c.button;
        EXPECT_EQ(ShownSteps(), StoredSteps(id));
    }
    // A delay typed into the list's last row is saved.
    ASSERT_EQ(Steps().GetItemCount(), 2);
    Steps().UpdateDelayTime(1234);
    dlg->OnMessage(242, kNotifyEdited, 0, 1);
    EXPECT_EQ(StoredSteps(id)[1].delay, 1234);
}

TEST_F(MacroPageTest, TheStepEditorInsertsACaughtKeyAndATypedDelay) {
    Click(217);
    const int id = Macros()[0].macro_id;
    RecordFixed({{'A', true}, {'A', false}}); // fixed delays of 50 ms
    auto choose = [&](unsigned radio) {
        dynamic_cast<VellumUI::CRadioButton*>(Control(radio))->SetCheck(true);
        Click(radio);
    };
    // Each radio shows its own input only.
    struct Shown {
        unsigned radio;
        bool key, delay, mouse;
    };
    for (const Shown& s : {Shown{211, false, false, true}, Shown{212, false, true, false},
                           Shown{210, true, false, false}}) {
        choose(s.radio);
        EXPECT_EQ(Control(213)->IsVisible(), s.key) << s.radio;
        EXPECT_EQ(Control(214)->IsVisible(), s.delay) << s.radio;
        EXPECT_EQ(Control(215)->IsVisible(), s.mouse) << s.radio;
    }
    // The key field catches a key only while it has the focus.
    auto* field = dynamic_cast<VellumUI::MEdit*>(Control(213));
    Type({{'J', true}, {'J', false}});
    EXPECT_EQ(field->GetEditText(), L"");
    dlg->GetManager().SetFocusControl(field);
    Type({{'K', true}, {'K', false}});
    EXPECT_EQ(field->GetEditText(), L"K");

    struct Insert {
        int place; // 0 before, 1 after the selected step
        int row;
        std::vector<int> values;
    };
    for (const Insert& c :
         {Insert{0, 1, {'A', 'K', 'K', 'A'}}, Insert{1, 3, {'A', 'K', 'K', 'A', 'K', 'K'}}}) {
        dynamic_cast<VellumUI::MComboBox*>(Control(209))->SetCurSel(c.place);
        Steps().SetCurSel(c.row);
        Click(216);
        std::vector<int> values;
        for (const Step& step : StoredSteps(id)) {
            values.push_back(step.value);
        }
        EXPECT_EQ(values, c.values) << c.place;
        EXPECT_EQ(ShownSteps(), StoredSteps(id));
    }
    const std::vector<Step> keyed = StoredSteps(id);
    EXPECT_EQ(keyed[1], (Step{L"K", 2, 'K', 50}));
    EXPECT_EQ(keyed[2], (Step{L"K", 3, 'K', 50}));

    // A typed delay goes to the step before the insertion point.
    choose(212);
    dynamic_cast<VellumUI::MEdit*>(Control(214))->SetEditText(L"250");
    dynamic_cast<VellumUI::MComboBox*>(Control(209))->SetCurSel(0);
    Steps().SetCurSel(2);
    Click(216);
    EXPECT_EQ(StoredSteps(id)[1].delay, 250);
    // Mouse buttons make no step: the virtual keyboard has none.
    choose(211);
    Click(216);
    EXPECT_EQ(StoredSteps(id).size(), keyed.size());
}

TEST_F(MacroPageTest, PlayTimesStayWithinTheirLimits) {
    Click(217);
    const int id = Macros()[0].macro_id;
    auto* times = dynamic_cast<VellumUI::MEdit*>(Control(223));
    for (const auto& [typed, kept] : {std::pair{L"0", 1}, {L"", 1}, {L"7", 7}, {L"99", 99}}) {
        times->SetEditText(typed);
        dlg->OnMessage(223, kNotifyEdited, 0, 0);
        MacroInfo macro;
        ASSERT_TRUE(Db().GetMacro(id, macro));
        EXPECT_EQ(macro.play_times, kept) << typed;
        EXPECT_EQ(times->GetEditText(), std::to_wstring(kept));
    }
}

TEST_F(MacroPageTest, AddCopyRenameAndDeleteThroughTheList) {
    Click(217);
    Click(217);
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{L"Macro 1", L"Macro 2"}));
    SelectRow(0);
    const int id = Macros()[0].macro_id;
    RecordFixed({{'J', true}, {'J', false}});

    // Rename: rejected texts bring the stored name back with a message.
    struct Rename {
        std::wstring typed;
        std::wstring stored;
        bool message;
    };
    const Rename renames[] = {{L"", L"Macro 1", true}, {L"Jump", L"Jump", false}};
    for (const Rename& r : renames) {
        List().ModifyItemString(0, r.typed);
        EXPECT_EQ(ShowsMessageBox([&] { dlg->OnMessage(207, 29, 0, 0); }), r.message) << r.typed;
        MacroInfo macro;
        ASSERT_TRUE(Db().GetMacro(id, macro));
        EXPECT_EQ(macro.name, r.stored);
        EXPECT_EQ(List().GetItemText(0), r.stored);
    }

    Click(219);
    Click(219);
    // The list menu's paste repeats the copy; another item id does nothing.
    dlg->OnWindowMessage(KeyboardDlg::kMsgMacroPaste, 0, 611);
    dlg->OnWindowMessage(KeyboardDlg::kMsgMacroPaste, 0, 610);
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{L"Jump", L"Macro 2", L"Jump - 1", L"Jump - 2",
                                                      L"Jump - 3"}));
    for (const MacroInfo& macro : Macros()) {
        if (macro.name.starts_with(L"Jump - ")) {
            EXPECT_EQ(StoredSteps(macro.macro_id), StoredSteps(id)) << macro.name;
        }
    }

    // Deleting takes the macro's key assignments in every profile with it.
    ProfileInfo profile;
    profile.name = L"Second";
    const int second = Db().AddProfile(profile);
    ASSERT_GT(second, 0);
    for (int profile : {1, second}) {
        KeyMacroInfo key;
        key.profile = profile;
        key.key_code = 4;
        key.macro_type = 3;
        key.macro_value = id;
        key.macro_desc = L"Jump";
        ASSERT_GT(Db().SaveKeyAssignment(key), 0);
    }
    SelectRow(0);
    Click(218);
    MacroInfo gone;
    EXPECT_FALSE(Db().GetMacro(id, gone));
    EXPECT_EQ(ListTexts(),
              (std::vector<std::wstring>{L"Macro 2", L"Jump - 1", L"Jump - 2", L"Jump - 3"}));
    for (int profile : {1, second}) {
        std::vector<KeyMacroInfo> keys;
        Db().GetKeyAssignments(profile, 0, keys);
        for (const KeyMacroInfo& key : keys) {
            EXPECT_FALSE(key.macro_type == 3 && key.macro_value == id) << profile;
        }
    }
}

TEST_F(MacroPageTest, DefaultNamesFollowTheLanguageAcrossLaterChanges) {
    Click(217);
    SetCurrentLanguage(kLanguageChinese);
    dlg->RefreshUIText();
    const std::wstring shown = LoadUIText(331) + L" 1";
    ASSERT_NE(shown, L"Macro 1");
    EXPECT_EQ(ListTexts(), std::vector<std::wstring>{shown});
    // Adding another macro keeps the first one's shown name; the stored name
    // stays as it was.
    Click(217);
    EXPECT_EQ(List().GetItemText(0), shown);
    EXPECT_EQ(Macros()[0].name, L"Macro 1");
    SetCurrentLanguage(kLanguageEnglish);
}

// What cannot act is not offered: the mouse input (a macro plays no mouse
// buttons here) and the clock button, also once a macro is selected.
TEST_F(MacroPageTest, TheMouseInputAndTheClockButtonAreNotOffered) {
    Click(217);
    SelectRow(0);
    for (unsigned id :
         {MacroPageId::kMouseRadio, MacroPageId::kMouseButtonList, MacroPageId::kStepTime}) {
        EXPECT_FALSE(Control(id)->IsVisible()) << id;
    }
}

// The step list's action column speaks the user's language.
TEST_F(MacroPageTest, StepActionsFollowTheLanguage) {
    for (const int language : {kLanguagePortugueseBrazil, kLanguageChinese, kLanguageEnglish}) {
        SetCurrentLanguage(language);
        dlg->RefreshUIText();
        EXPECT_EQ(Steps().GetActionText(2), LoadUIText(1622)) << language;
        EXPECT_EQ(Steps().GetActionText(3), LoadUIText(1623)) << language;
        if (language != kLanguageEnglish) {
            EXPECT_NE(Steps().GetActionText(2), L"Key Down") << language;
        }
    }
}

TEST_F(MacroPageTest, ExportThenImportGivesAnEqualMacroUnderANewId) {
    Click(217);
    const int id = Macros()[0].macro_id;
    RecordFixed(kShiftA);
    const std::wstring path = (home.Home() / "Jump.xml").wstring();

    headless->QueueFileDialogAnswer(path);
    Click(221);
    headless->QueueFileDialogAnswer(path);
    Click(220);

    const auto& requests = headless->FileDialogRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].filters[0],
              (std::pair<std::wstring, std::wstring>{L"Macro (*.xml)", L"*.xml"}));
    EXPECT_FALSE(requests[1].save);
    EXPECT_EQ(requests[1].filters[0],
              (std::pair<std::wstring, std::wstring>{L"Macros (*.xml)", L"*.xml"}));

    const std::vector<MacroInfo> macros = Macros();
    ASSERT_EQ(macros.size(), 2u);
    const MacroInfo& copy = macros[1];
    EXPECT_NE(copy.macro_id, id);
    EXPECT_EQ(copy.name, L"Jump");
    EXPECT_EQ(copy.play_times, macros[0].play_times);
    EXPECT_EQ(copy.delay_type, macros[0].delay_type);
    EXPECT_EQ(copy.delay_time, macros[0].delay_time);
    EXPECT_EQ(StoredSteps(copy.macro_id), kShiftASteps);
    EXPECT_EQ(ListTexts(), (std::vector<std::wstring>{L"Macro 1", L"Jump"}));
    // The imported item is added unselected.
    EXPECT_EQ(List().GetCurSel(), 0);
}

TEST_F(MacroPageTest, RefusedImportChangesNothingAndSaysSo) {
    Click(217);
    RecordFixed({{'A', true}, {'A', false}});
    const std::string hostile[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro><macroinfo name=\"x\"",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><macroinfo/></profile>\r\n",
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\r\n"
        "<macro><macroinfo name=\"&b;\"/><macroitems/></macro>\r\n",
    };
    const auto before = Macros();
    const auto stepsBefore = StoredSteps(before[0].macro_id);
    for (const std::string& text : hostile) {
        const auto path = home.Home() / "Bad.xml";
        std::ofstream(path, std::ios::binary) << text;
        headless->QueueFileDialogAnswer(path.wstring());
        EXPECT_TRUE(ShowsMessageBox([&] { Click(220); })) << text;
        const auto after = Macros();
        ASSERT_EQ(after.size(), before.size()) << text;
        EXPECT_EQ(after[0].name, before[0].name);
        EXPECT_EQ(StoredSteps(after[0].macro_id), stepsBefore);
        EXPECT_EQ(ListTexts(), std::vector<std::wstring>{L"Macro 1"});
    }
    // A cancelled chooser and a missing file import nothing and say nothing.
    for (const std::wstring& answer : {std::wstring(), (home.Home() / "none.xml").wstring()}) {
        headless->QueueFileDialogAnswer(answer);
        EXPECT_FALSE(ShowsMessageBox([&] { Click(220); }));
        EXPECT_EQ(Macros().size(), before.size());
    }
}

TEST_F(MacroPageTest, ExportWithoutASelectionSaysSoAndAsksForNoFile) {
    ASSERT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(ShowsMessageBox([&] { Click(221); }));
    EXPECT_TRUE(headless->FileDialogRequests().empty());
}

// With the simulated keyboard attached, its keys reach the recorder through
// the key filter's record-everything mode.
class MacroFilterTest : public MacroPageTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::filesystem::create_directories(std::filesystem::path(GetDataFolder()) / "db");
        pipe = scratch.Path() / "control";
        env.Set("QUILLON_SIM_CONTROL", pipe.string());
        StartWindow("wired");
        ASSERT_TRUE(PumpUntil([&] { return TitleOf(Control(55)) == LoadUIText(kTextConnected); }));
        dlg->OnMessage(49, kNotifyTabSelect, 2, 0);
    }
    void Send(const std::string& lines) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << "no control pipe";
        ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        ::close(fd);
    }

    static constexpr int kTextConnected = 60;
    QuillonTesting::TempDir scratch;
    std::filesystem::path pipe;
};

TEST_F(MacroFilterTest, KeyboardKeysAreRecordedThroughTheKeyFilter) {
    Click(217);
    ASSERT_EQ(Macros().size(), 1u);
    const int id = Macros()[0].macro_id;
    Click(226); // no delays: the rows keep 0
    dynamic_cast<VellumUI::CRadioButton*>(Control(226))->SetCheck(true);
    Click(230);
    // Left Shift (usage 225) and A (usage 4) of the simulated keyboard.
    Send("key 225 down\nkey 4 down\nkey 4 up\nkey 225 up\n");
    const std::vector<Step> expected{
        {L"Shift", 2, 160, 0}, {L"A", 2, 'A', 0}, {L"A", 3, 'A', 0}, {L"Shift", 3, 160, 0}};
    EXPECT_TRUE(PumpUntil([&] { return ShownSteps().size() >= expected.size(); }));
    Click(231);
    EXPECT_EQ(StoredSteps(id), expected);
}

} // namespace
} // namespace Quillon::Testing

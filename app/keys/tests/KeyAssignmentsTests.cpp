/*
 * Tests the key-assignment helpers. They cover the row each assignment kind stores and the tip,
 * picker mark and filter action derived from it, clearing and the Fn key, key selection, and when
 * a macro may be assigned. They also cover the fixed tables (key labels, keyboard tables, mouse
 * button bits), the planning and running of software actions, and DesktopLauncher starting a real
 * process. KeyAssignmentsTest adds a profile "P" to each test's database, and every row it reads
 * is on Fn layer 0. RecordingHost stands in for every service a software action uses and logs each
 * call into one string, so a case is checked by comparing the logs.
 */
#include "app/keys/KeyAssignments.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <tuple>

#include "app/base/Language.h"
#include "app/keys/SoftwareActions.h"
#include "app/keys/tests/KeysRig.h"

namespace Quillon::KeysTesting {
namespace {

class KeyAssignmentsTest : public KeysTest {
protected:
    void SetUp() override {
        KeysTest::SetUp();
        ProfileInfo p;
        p.name = L"P";
        m_profile = m_db.AddProfile(p);
    }
    // Reads key `key` of the test profile on Fn layer 0. It returns false when the key has no row.
    bool Row(int key, KeyMacroInfo& row) { return m_db.GetKeyAssignment(m_profile, 0, key, row); }

    int m_profile = 0;
};

// The row every kind stores: macro_type, values, description, and what the
// keyboard view and the key filter make of it.
TEST_F(KeyAssignmentsTest, EveryKindStoresItsRowAndTip) {
    // With kLanguageEnglish and the word "Macro", this stored name shows as the tip text "Macro
    // 1". The tip therefore goes through the display rule and not the stored name.
    const int macro = AddMacro(m_db, L"宏 1", {Step(2, 65, 0, L"A")});
    KeyMacroInfo program, website, text, change;
    ASSERT_TRUE(ProgramAssignment(m_db, L"/usr/bin/gimp", program));
    ASSERT_TRUE(WebsiteAssignment(m_db, L"example.com", website));
    ASSERT_TRUE(TextAssignment(m_db, L"hello", text));
    // Stores its target profile as the text "3", as the end of the test checks.
    ASSERT_TRUE(ProfileSwitchAssignment(m_db, 3, L"Third", change));
    struct Case {
        KeyMacroInfo assignment;
        int type, value, value2, value3;
        std::wstring desc;
        int tipTitle, tipTextId;
        std::wstring tipText;
        FilterAction::Kind press;
    };
    using K = FilterAction::Kind;
    // Columns: the assignment, then the stored type, values and description, then the tip's title
    // id, text id and text, then the press action. The picker value 500 stores type 12 where 58
    // and 233 store type 2. Mouse button 9 gets no text id and no action. A profile switch shows
    // no tip.
    const Case cases[] = {
        {DisabledAssignment(L"Disabled"), 1, 1, 0, 0, L"Disabled", 202, 0, L"", K::Nothing},
        {PickerAssignment(58, 0, 0, L"F1"), 2, 58, 0, 0, L"F1", 205, 0, L"F1", K::Key},
        {PickerAssignment(233, 1, 2, L"Vol"), 2, 233, 1, 2, L"Vol", 205, 0, L"Vol", K::ConsumerKey},
        {PickerAssignment(500, 4, 5, L"Fn"), 12, 500, 4, 5, L"Fn", 205, 0, L"Fn", K::Nothing},
        {MacroAssignment(macro, L"宏 1"), 3, macro, 0, 0, L"宏 1", 206, 0, L"Macro 1",
         K::QueueMacro},
        {MouseAssignment(3, L"Right"), 5, 3, 0, 0, L"Right", 207, 223, L"", K::MouseButton},
        {MouseAssignment(9, L"Odd"), 5, 9, 0, 0, L"Odd", 207, 0, L"Odd", K::Nothing},
        {ListFunctionAssignment(4, L"Four"), 6, 4, 0, 0, L"Four", 208, 0, L"Four", K::Nothing},
        {ShortcutAssignment(2, L"Copy"), 7, 2, 0, 0, L"Copy", 209, 702, L"", K::Shortcut},
        {program, 8, program.macro_value, 0, 0, L"gimp", 210, 0, L"gimp", K::Nothing},
        {website, 9, website.macro_value, 0, 0, L"example.com", 211, 0, L"example.com", K::Nothing},
        {text, 10, text.macro_value, 0, 0, L"hello", 212, 0, L"hello", K::Nothing},
        {change, 11, change.macro_value, 0, 0, L"Third", 0, 0, L"", K::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.desc));
        // Each case replaces key 4's row, so GetKeyMarks always finds exactly one mark.
        ASSERT_EQ(AssignKey(m_db, m_profile, 0, 4, c.assignment), AssignOutcome::Stored);
        KeyMacroInfo row;
        ASSERT_TRUE(Row(4, row));
        EXPECT_EQ(row.macro_type, c.type);
        EXPECT_EQ(row.macro_value, c.value);
        EXPECT_EQ(row.macro_value2, c.value2);
        EXPECT_EQ(row.macro_value3, c.value3);
        EXPECT_EQ(row.macro_desc, c.desc);
        EXPECT_EQ(row.layout_value, 0);
        EXPECT_EQ(row.layout_desc, L"");
        const std::vector<KeyMark> marks =
            GetKeyMarks(m_db, m_profile, 0, kLanguageEnglish, L"Macro");
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].tip.shown, c.tipTitle != 0);
        EXPECT_EQ(marks[0].tip.title_id, c.tipTitle);
        EXPECT_EQ(marks[0].tip.text_id, c.tipTextId);
        EXPECT_EQ(marks[0].tip.text, c.tipText);
        // Only types 2 and 12 are marked as picker items.
        EXPECT_EQ(marks[0].picker_item, c.type == 2 || c.type == 12);
        EXPECT_EQ(ResolveFilterAction(row, true).kind, c.press);
    }
    KeyOtherInfo other;
    std::wstring otherText, param;
    int kind = 0;
    // For program, website, text and profile-switch rows, macro_value is the id of their
    // t_key_otherdata row.
    m_db.GetKeyOtherData(program.macro_value, otherText, param, kind);
    EXPECT_EQ(param, L"/usr/bin/gimp");
    EXPECT_EQ(kind, 8);
    m_db.GetKeyOtherData(change.macro_value, otherText, param, kind);
    EXPECT_EQ(param, L"3");
}

TEST_F(KeyAssignmentsTest, DefaultFnKeyAndNoKey) {
    // Default on a key without a row deletes nothing.
    EXPECT_EQ(AssignKey(m_db, m_profile, 0, 4, KeyMacroInfo{}), AssignOutcome::Cleared);
    // Disabled, then default: no row left.
    EXPECT_EQ(AssignKey(m_db, m_profile, 0, 4, DisabledAssignment(L"D")), AssignOutcome::Stored);
    EXPECT_EQ(AssignKey(m_db, m_profile, 0, 4, KeyMacroInfo{}), AssignOutcome::Cleared);
    KeyMacroInfo row;
    EXPECT_FALSE(Row(4, row));
    const std::string before = Snapshot();
    // The Fn key cannot take an assignment at all.
    EXPECT_EQ(AssignKey(m_db, m_profile, 0, kFnKeyCode, DisabledAssignment(L"D")),
              AssignOutcome::NotAssignable);
    // Key code 0 counts as no key, so the call is reported as Cleared without writing anything, as
    // the unchanged snapshot shows.
    EXPECT_EQ(AssignKey(m_db, m_profile, 0, 0, PickerAssignment(58, 0, 0, L"F1")),
              AssignOutcome::Cleared);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KeyAssignmentsTest, SelectingAKeyMarksOnlyAnotherKeyInThePicker) {
    AssignKey(m_db, m_profile, 0, 4, PickerAssignment(58, 1, 2, L"F1"));
    AssignKey(m_db, m_profile, 0, 5, PickerAssignment(600, 1, 2, L"Fn"));
    AssignKey(m_db, m_profile, 0, 6, DisabledAssignment(L"D"));
    using K = KeySelection::Kind;
    // Only key 4, a type-2 picker row, is marked. Key 5 is type 12, key 6 is disabled and key 7
    // has no row. Zero and negative codes select nothing.
    const std::tuple<int, K, bool> cases[] = {
        {0, K::None, false}, {-3, K::None, false}, {kFnKeyCode, K::FnKey, false},
        {4, K::Key, true},   {5, K::Key, false},   {6, K::Key, false},
        {7, K::Key, false},
    };
    for (const auto& [key, kind, marked] : cases) {
        const KeySelection selection = SelectKey(m_db, m_profile, 0, key);
        EXPECT_EQ(selection.kind, kind) << key;
        EXPECT_EQ(selection.picker_item, marked) << key;
    }
    const KeySelection a = SelectKey(m_db, m_profile, 0, 4);
    // The selection carries the picker's value and both data fields of the stored row.
    EXPECT_EQ(std::tie(a.picker_value, a.picker_data1, a.picker_data2), std::make_tuple(58, 1, 2));
}

TEST_F(KeyAssignmentsTest, MacroAssignmentsNeedKeyStepsAndGoWithTheirMacro) {
    // Id 0, a macro without steps and one holding only a type-1 pause step cannot be assigned. A
    // type-2 key step is needed.
    EXPECT_FALSE(IsMacroAssignable(m_db, 0));
    EXPECT_FALSE(IsMacroAssignable(m_db, AddMacro(m_db, L"empty", {})));
    EXPECT_FALSE(IsMacroAssignable(m_db, AddMacro(m_db, L"pause", {Step(1, 0, 50, L"")})));
    const int macro = AddMacro(m_db, L"m", {Step(2, 65, 0, L"A")});
    EXPECT_TRUE(IsMacroAssignable(m_db, macro));
    ASSERT_EQ(AssignKey(m_db, m_profile, 0, 4, MacroAssignment(macro, L"m")),
              AssignOutcome::Stored);
    // Deleting the macro also removes the key row that played it.
    ASSERT_TRUE(m_db.DeleteMacro(macro));
    KeyMacroInfo row;
    EXPECT_FALSE(Row(4, row));
}

TEST(KeyAssignmentTables, LabelsKeyboardTablesAndFilterReleases) {
    // Codes 89 and 98 share the labels "1" and "0" with 30 and 39. Codes 50, 231 and 0 have no
    // label.
    const std::pair<int, const wchar_t*> labels[] = {
        {4, L"A"},    {29, L"Z"},     {30, L"1"},   {38, L"9"},         {39, L"0"},  {89, L"1"},
        {98, L"0"},   {58, L"F1"},    {69, L"F12"}, {42, L"backspace"}, {49, L"\\"}, {72, L"PASE"},
        {175, L"FN"}, {230, L"RALT"}, {50, L""},    {231, L""},         {0, L""},
    };
    for (const auto& [code, label] : labels) {
        EXPECT_EQ(KeyLabel(code), label) << code;
    }
    // The default kind has no table. Macros and shortcuts share one slot table, and keys and
    // disabled keys share the other.
    EXPECT_EQ(KeyboardTableOf(kAssignDefault), KeyboardTable::None);
    EXPECT_EQ(KeyboardTableOf(kAssignMacro), KeyboardTable::MacroSlot);
    EXPECT_EQ(KeyboardTableOf(kAssignShortcut), KeyboardTable::MacroSlot);
    EXPECT_EQ(KeyboardTableOf(kAssignKey), KeyboardTable::RemapSlot);
    EXPECT_EQ(KeyboardTableOf(kAssignDisabled), KeyboardTable::RemapSlot);

    // Releases: keys and buttons go up, macros and shortcuts do nothing.
    const std::pair<KeyMacroInfo, FilterAction::Kind> releases[] = {
        {PickerAssignment(58, 0, 0, L""), FilterAction::Kind::Key},
        {MouseAssignment(8, L""), FilterAction::Kind::MouseButton},
        {MacroAssignment(3, L""), FilterAction::Kind::Nothing},
        {ShortcutAssignment(3, L""), FilterAction::Kind::Nothing},
    };
    for (const auto& [row, kind] : releases) {
        // On release, keys and buttons send their up event with pressed false, while macros and
        // shortcuts do nothing.
        const FilterAction action = ResolveFilterAction(row, false);
        EXPECT_EQ(action.kind, kind) << row.macro_type;
        EXPECT_FALSE(action.pressed);
    }
    // Each pair is a button and its bit. Button 4 gets -1, which matches button 9 getting no
    // action above.
    const std::pair<int, int> buttons[] = {{1, 0}, {2, 2}, {3, 1}, {7, 4}, {8, 3}, {4, -1}};
    for (const auto& [button, bit] : buttons) {
        EXPECT_EQ(MouseButtonBit(button), bit) << button;
    }
}

// Records what a software action does instead of doing it.
class RecordingHost final : public SoftwareActionHost,
                            public ProgramLauncher,
                            public ClipboardPort,
                            public MacroOutput {
public:
    ProgramLauncher& GetLauncher() override { return *this; }
    ClipboardPort& GetClipboard() override { return *this; }
    MacroOutput& GetKeyOutput() override { return *this; }
    void SwitchKeyProfile(int profile) override { Log(L"profile " + std::to_wstring(profile)); }
    bool OpenPath(const std::wstring& path) override { return Log(L"path " + path); }
    bool OpenAddress(const std::wstring& address) override { return Log(L"open " + address); }
    bool SetText(const std::wstring& text) override { return Log(L"clip " + text); }
    void SendKey(int usage, bool pressed) override {
        Log(std::to_wstring(usage) + (pressed ? L" down" : L" up"));
    }
    void SendConsumerKey(int, bool) override { Log(L"consumer"); }
    void ReleaseAll() override { Log(L"release"); }
    void Pause(int ms) override { Log(L"wait " + std::to_wstring(ms)); }
    bool Log(const std::wstring& line) {
        log += line + L";";
        return true;
    }
    std::wstring log;
};

TEST_F(KeyAssignmentsTest, SoftwareActionsOfEachKind) {
    // Adds a t_key_otherdata row and returns its id for the case table.
    const auto other = [&](int kind, const std::wstring& text, const std::wstring& param) {
        return m_db.AddKeyOtherData(KeyOtherInfo{text, param, kind});
    };
    struct Case {
        int id;
        std::wstring log;
    };
    // The program path keeps its space and semicolon, unchanged. An empty website text still opens
    // an empty address. Typing a text sets the clipboard, sends a key chord around a 100 ms wait,
    // and clears the clipboard again. Malformed profile parameters, kind 4 and the missing row
    // 9999 log nothing.
    const Case cases[] = {
        {other(8, L"a b", L"/opt/my tool/run;rm"), L"path /opt/my tool/run;rm;"},
        {other(9, L"example.com", L""), L"open www.example.com;"},
        {other(9, L"http://www.x.org", L""), L"open http://www.x.org;"},
        {other(9, L"HTTPS://example.com", L""), L"open HTTPS://example.com;"},
        {other(9, L"", L""), L"open ;"},
        {other(10, L"hi", L""), L"clip hi;224 down;25 down;wait 100;25 up;224 up;clip ;"},
        {other(10, L"", L""), L""},
        {other(11, L"x", L"12"), L"profile 12;"},
        {other(11, L"x", L"12a"), L""},
        {other(11, L"x", L"-3"), L""},
        {other(4, L"x", L"1"), L""},
        {9999, L""},
    };
    for (const Case& c : cases) {
        // A fresh host per case keeps the logs apart.
        RecordingHost host;
        RunSoftwareAction(PlanSoftwareAction(m_db, c.id), host);
        EXPECT_EQ(host.log, c.log) << c.id;
    }
}

TEST(DesktopLauncherTest, ProgramGetsItsPathAsTheOnlyArgumentWithoutAShell) {
    QuillonTesting::TempDir dir;
    // A name a shell would split and run a second command from.
    const fs::path marker = dir.Path() / "ran";
    // The script writes its argument count and $0 to the marker. Its name contains ";touch x", so
    // a shell would also create x.
    const fs::path script = dir.WriteFile("my tool;touch x", "#!/bin/sh\nprintf '%s|' \"$#\" "
                                                             "\"$0\" > \"" +
                                                                 marker.string() + "\"\n");
    // Gives the owner read, write and execute rights so the script can run.
    fs::permissions(script, fs::perms::owner_all);
    DesktopLauncher launcher;
    ASSERT_TRUE(launcher.OpenPath(script.wstring()));
    // Waits up to 200 × 10 ms = 2 s for the child process to write the marker.
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(marker);
    const std::string args{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // "0|" means no arguments beyond the path, which the script sees as $0.
    EXPECT_EQ(args, "0|" + script.string() + "|");
    EXPECT_FALSE(fs::exists(dir.Path() / "x"));
    // A missing file, an empty path and a relative path are all refused.
    EXPECT_FALSE(launcher.OpenPath((dir.Path() / "missing").wstring()));
    EXPECT_FALSE(launcher.OpenPath(L""));
    EXPECT_EQ(AddressUri(L"www.example.com"), L"http://www.example.com");
    EXPECT_EQ(AddressUri(L"https://example.com/a"), L"https://example.com/a");
    EXPECT_EQ(AddressUri(L""), L"");
    // Only web addresses go to the desktop's handler.
    EXPECT_FALSE(launcher.OpenAddress(L"ftp://example.com"));
    EXPECT_FALSE(launcher.OpenPath(L"relative/tool"));
}

} // namespace
} // namespace Quillon::KeysTesting

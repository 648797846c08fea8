/*
 * Exercises MacroList against a fresh database per test: copying and pasting macros, deleting them
 * along with their key assignments, clamping play settings, naming by language and editing steps.
 * Every change is checked in the stored rows, not only in the list. StoredDescs reads a macro's
 * steps back as desc:record_index:delay, so order and renumbering are visible. The playback test
 * feeds stored steps to PlayMacro through RecordingOutput, which logs presses, releases and pauses
 * as text instead of sending them.
 */
#include "app/keys/MacroList.h"

#include "app/base/Language.h"
#include "app/keys/KeyAssignments.h"
#include "app/keys/MacroPlayback.h"
#include "app/keys/NameRules.h"
#include "app/keys/tests/KeysRig.h"

namespace Quillon::KeysTesting {
namespace {

class MacroListTest : public KeysTest {
protected:
    // Reads the stored rows rather than the list's own copy, so each check proves what was saved.
    std::vector<std::wstring> StoredDescs(int macro) {
        std::vector<MacroRecordInfo> steps;
        m_db.GetMacroRecords(macro, steps);
        std::vector<std::wstring> descs;
        for (const MacroRecordInfo& s : steps) {
            descs.push_back(s.desc + L":" + std::to_wstring(s.record_index) + L":" +
                            std::to_wstring(s.delay_time));
        }
        return descs;
    }

    // Bound to m_db from the base fixture; SetUp opens that database before any test body calls
    // into the list.
    MacroList m_list{m_db};
};

TEST_F(MacroListTest, CopyTwiceGivesNumberedCopiesWithTheSameSteps) {
    const int jump =
        AddMacro(m_db, L"Jump", {Step(2, 32, 40, L"Space"), Step(3, 32, 0, L"Space")}, 4);
    // Sets link_count directly on the file so the copies can be checked to carry it over.
    ExecRaw("UPDATE t_macro_data SET link_count = 3");
    ASSERT_TRUE(m_list.Rebuild());
    ASSERT_TRUE(m_list.CopySelected());
    ASSERT_TRUE(m_list.Paste());
    ASSERT_EQ(m_list.GetItems().size(), 3u);
    EXPECT_EQ(m_list.GetItems()[1].text, L"Jump - 1");
    EXPECT_EQ(m_list.GetItems()[2].text, L"Jump - 2");
    // Pasting leaves the selection on the original at index 0.
    EXPECT_EQ(m_list.GetCurSel(), 0);
    for (std::size_t i = 1; i < 3; ++i) {
        const int copy = m_list.GetItems()[i].id;
        MacroInfo info;
        ASSERT_TRUE(m_db.GetMacro(copy, info));
        EXPECT_EQ(info.play_times, 4);
        EXPECT_EQ(info.link_count, 3);
        EXPECT_EQ(StoredDescs(copy), StoredDescs(jump));
    }
    // Loading some macro's steps forgets the copy.
    ASSERT_TRUE(m_list.Select(1));
    EXPECT_EQ(m_list.GetCopiedMacro(), 0);
    EXPECT_FALSE(m_list.Paste());
}

TEST_F(MacroListTest, DeleteTakesTheAssignmentsOfEveryProfileAlong) {
    AddMacro(m_db, L"keep", {Step(2, 65, 0, L"A")});
    const int gone = AddMacro(m_db, L"gone", {Step(2, 65, 0, L"A")});
    // In both profiles, key 4 gets the macro and key 5 a picker assignment, so the delete can be
    // seen to remove only the macro's rows.
    for (int profile : {1, 2}) {
        ASSERT_EQ(AssignKey(m_db, profile, 0, 4, MacroAssignment(gone, L"gone")),
                  AssignOutcome::Stored);
        ASSERT_EQ(AssignKey(m_db, profile, 0, 5, PickerAssignment(58, 0, 0, L"F1")),
                  AssignOutcome::Stored);
    }
    ASSERT_TRUE(m_list.Rebuild());
    ASSERT_TRUE(m_list.Select(1));
    ASSERT_TRUE(m_list.DeleteSelected());
    // Deleting index 1 moves the selection to 0; deleting the last macro leaves -1, and a delete
    // with nothing selected fails.
    EXPECT_EQ(m_list.GetCurSel(), 0);
    EXPECT_EQ(m_list.GetItems().size(), 1u);
    for (int profile : {1, 2}) {
        KeyMacroInfo row;
        EXPECT_FALSE(m_db.GetKeyAssignment(profile, 0, 4, row));
        EXPECT_TRUE(m_db.GetKeyAssignment(profile, 0, 5, row));
    }
    EXPECT_TRUE(StoredDescs(gone).empty());
    ASSERT_TRUE(m_list.DeleteSelected());
    EXPECT_EQ(m_list.GetCurSel(), -1);
    EXPECT_FALSE(m_list.DeleteSelected());
}

TEST_F(MacroListTest, PlaySettingsAreKeptWithinTheirLimits) {
    // Either call succeeding leaves a selected macro for SavePlaySettings to write to.
    ASSERT_TRUE(m_list.Rebuild() || m_list.Add());
    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
    } cases[] = {{L"0", L"1"},  {L"150", L"99"},         {L"7", L"7"},   {L"abc", L"1"},
                 {L"-5", L"1"}, {L"99999999999", L"99"}, {L"12x", L"12"}};
    // Play times are held to 1..99: 0, text and negatives become 1, while 150 and an overflowing
    // number become 99. 12x keeps its leading 12, and the text is rewritten to the saved value.
    for (const auto& c : cases) {
        std::wstring text = c.typed;
        ASSERT_TRUE(m_list.SavePlaySettings(text, kDelayFixed, 50));
        EXPECT_EQ(text, c.shown);
        MacroInfo info;
        ASSERT_TRUE(m_db.GetMacro(m_list.GetSelectedMacro(), info));
        EXPECT_EQ(std::to_wstring(info.play_times), c.shown);
        EXPECT_EQ(info.delay_type, kDelayFixed);
        EXPECT_EQ(info.delay_time, 50);
    }
    std::wstring text = L"3";
    // With kDelayNone the 50 passed in is not kept; after reselecting, delay_time reads
    // kDefaultFixedDelayMs.
    ASSERT_TRUE(m_list.SavePlaySettings(text, kDelayNone, 50));
    ASSERT_TRUE(m_list.Select(0));
    EXPECT_EQ(m_list.GetPlaySettings().delay_type, kDelayNone);
    EXPECT_EQ(m_list.GetPlaySettings().delay_time, kDefaultFixedDelayMs);
    EXPECT_EQ(m_list.GetPlaySettings().play_times, 3);
}

TEST_F(MacroListTest, AddRenameAndNamesByLanguage) {
    m_list.SetLanguage(kLanguageEnglish, L"Macro");
    AddMacro(m_db, L"宏 1", {});
    ASSERT_TRUE(m_list.Rebuild());
    // The stored default name 宏 1 is shown in English as Macro 1, and Add then numbers the next
    // default name 2 and selects it.
    EXPECT_EQ(m_list.GetItems()[0].text, L"Macro 1");
    ASSERT_TRUE(m_list.Add());
    EXPECT_EQ(m_list.GetItems()[1].text, L"Macro 2");
    EXPECT_EQ(m_list.GetCurSel(), 1);
    const int id = m_list.GetSelectedMacro();
    const std::pair<const wchar_t*, MacroRenameOutcome> cases[] = {
        {L"Run", MacroRenameOutcome::Renamed},
        {L"GCD run", MacroRenameOutcome::Blocked},
        {L"", MacroRenameOutcome::Empty},
    };
    // Only the first rename changes anything; a blocked or empty name keeps Run both stored and
    // shown.
    for (const auto& [text, outcome] : cases) {
        EXPECT_EQ(m_list.RenameSelected(text), outcome);
        MacroInfo info;
        ASSERT_TRUE(m_db.GetMacro(id, info));
        EXPECT_EQ(info.name, L"Run");
        EXPECT_EQ(m_list.GetItems()[1].text, L"Run");
    }
    // Default names switch their word between Chinese and English, Portuguese shows Macro, and an
    // unlisted language code leaves the stored name as it is.
    EXPECT_EQ(MacroDisplayName(L"Macro 3", kLanguageChinese, L"宏"), L"宏 3");
    EXPECT_EQ(MacroDisplayName(L"Macro 3", kLanguagePortugueseBrazil, L"Macro"), L"Macro 3");
    EXPECT_EQ(MacroDisplayName(L"宏 3", 1031, L"Makro"), L"宏 3");
}

TEST_F(MacroListTest, StepEditsAreSavedInListOrder) {
    const int id =
        AddMacro(m_db, L"m", {Step(2, 65, 1, L"A"), Step(2, 66, 2, L"B"), Step(2, 67, 3, L"C")});
    ASSERT_TRUE(m_list.Rebuild());
    // Moving step 2 up swaps it with step 1 and moves the selection with it, renumbering
    // record_index while each delay stays with its step.
    m_list.SetStepSel(2);
    ASSERT_TRUE(m_list.MoveStepUp());
    EXPECT_EQ(m_list.GetStepSel(), 1);
    EXPECT_EQ(StoredDescs(id), (std::vector<std::wstring>{L"A:0:1", L"C:1:3", L"B:2:2"}));
    m_list.SetStepSel(0);
    EXPECT_FALSE(m_list.MoveStepUp());
    ASSERT_TRUE(m_list.MoveStepDown());
    EXPECT_EQ(StoredDescs(id), (std::vector<std::wstring>{L"C:0:3", L"A:1:1", L"B:2:2"}));
    m_list.SetStepSel(2);
    EXPECT_FALSE(m_list.MoveStepDown());
    // An empty delay stores 10, 1234567 keeps its first five digits as 12345, and 99999 is stored
    // as given.
    ASSERT_TRUE(m_list.SetStepDelay(0, L""));
    ASSERT_TRUE(m_list.SetStepDelay(1, L"1234567"));
    ASSERT_TRUE(m_list.SetStepDelay(2, L"99999"));
    EXPECT_EQ(StoredDescs(id), (std::vector<std::wstring>{L"C:0:10", L"A:1:12345", L"B:2:99999"}));
    m_list.SetStepSel(1);
    // Deleting step 1 keeps the selection at 1, now on B, and renumbers the rest.
    ASSERT_TRUE(m_list.DeleteStep());
    EXPECT_EQ(m_list.GetStepSel(), 1);
    EXPECT_EQ(StoredDescs(id), (std::vector<std::wstring>{L"C:0:10", L"B:1:99999"}));
}

TEST_F(MacroListTest, AFailedStepSaveKeepsTheStoredSteps) {
    const int id = AddMacro(m_db, L"m", {Step(2, 65, 1, L"A"), Step(2, 66, 2, L"B")});
    ASSERT_TRUE(m_list.Rebuild());
    // The trigger aborts any insert with B's value 66, so rewriting the steps fails partway;
    // MoveStepUp then returns false and the stored rows keep their old order.
    ExecRaw("CREATE TRIGGER refuse BEFORE INSERT ON t_macrorecord WHEN NEW.value = 66 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    m_list.SetStepSel(1);
    EXPECT_FALSE(m_list.MoveStepUp());
    EXPECT_EQ(StoredDescs(id), (std::vector<std::wstring>{L"A:0:1", L"B:1:2"}));
}

// Records playback as text; pauses are a virtual clock's.
class RecordingOutput final : public MacroOutput {
public:
    // A press is logged as v and a release as ^; consumer codes get a c prefix, ReleaseAll a bar,
    // and Pause its milliseconds.
    void SendKey(int usage, bool pressed) override {
        log += std::to_string(usage) + (pressed ? "v " : "^ ");
    }
    void SendConsumerKey(int code, bool pressed) override {
        log += "c" + std::to_string(code) + (pressed ? "v " : "^ ");
    }
    void ReleaseAll() override { log += "| "; }
    void Pause(int ms) override { log += std::to_string(ms) + " "; }
    std::string log;
};

TEST_F(MacroListTest, PlaybackPressesReleasesAndWaitsAtLeastFiveMilliseconds) {
    const std::vector<MacroRecordInfo> steps = {
        Step(2, 65, 0, L"A"), Step(3, 65, 120, L"A"),          Step(2, 175, 7, L"Vol Up"),
        Step(1, 0, 30, L""),  Step(3, 175, 200000, L"Vol Up"),
    };
    struct Case {
        int times;
        std::string log;
    };
    // Traced: A (65) is sent as usage 4 and its 0 delay becomes a 5 ms pause. Vol Up (175) is sent
    // as consumer 234, the type 1 step only pauses 30, and 200000 is capped at 99999. Each play
    // ends with ReleaseAll.
    const std::string once = "4v 5 4^ 120 c234v 7 30 c234^ 99999 | ";
    const Case cases[] = {
        {0, ""}, {-1, ""}, {1, "| " + once}, {3, "| " + once + once + once}, {1000, ""}};
    for (const Case& c : cases) {
        const int id = AddMacro(m_db, L"m", steps, c.times);
        RecordingOutput output;
        PlayMacro(m_db, id, output);
        if (c.times == 1000) {
            EXPECT_EQ(std::count(output.log.begin(), output.log.end(), '|'), kMaxPlayTimes + 1);
        } else {
            EXPECT_EQ(output.log, c.log) << c.times;
        }
    }
    RecordingOutput none;
    // An unknown macro id plays nothing.
    PlayMacro(m_db, 9999, none);
    EXPECT_EQ(none.log, "");
}

} // namespace
} // namespace Quillon::KeysTesting

#include "app/keys/ExchangeFiles.h"

#include <fstream>
#include <iterator>

#include "app/keys/KeyAssignments.h"
#include "app/keys/tests/KeysRig.h"

namespace Quillon::KeysTesting {
namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

KeyMacroInfo Row(int profile, int key, int type, int value, const std::wstring& desc) {
    KeyMacroInfo row;
    row.profile = profile;
    row.key_code = key;
    row.macro_type = type;
    row.macro_value = value;
    row.macro_desc = desc;
    return row;
}

class ExchangeTest : public KeysTest {
protected:
    // Profile "Gaming" with A → F1 and B → macro "Jump" of two steps, the
    // macro having id 7 (six others before it).
    int MakeGamingProfile() {
        for (int i = 1; i <= 6; ++i) {
            AddMacro(m_db, L"Other " + std::to_wstring(i), {});
        }
        m_macro = AddMacro(m_db, L"Jump", {Step(2, 65, 120, L"A"), Step(3, 65, 300, L"A")}, 2);
        ProfileInfo profile;
        profile.name = L"Gaming";
        const int id = m_db.AddProfile(profile);
        m_db.SaveKeyAssignment(Row(id, 4, kAssignKey, 58, L"F1"));
        m_db.SaveKeyAssignment(Row(id, 5, kAssignMacro, m_macro, L"Jump"));
        return id;
    }

    fs::path Fixture(const std::string& name) const {
        return fs::path(QUILLON_KEYS_TEST_DATA) / name;
    }

    QuillonTesting::TempDir m_dir;
    int m_macro = 0;
};

TEST_F(ExchangeTest, ProfileExportWritesTheFixtureBytes) {
    const int profile = MakeGamingProfile();
    ASSERT_EQ(m_macro, 7);
    const fs::path out = m_dir.Path() / "Gaming.xml";
    ASSERT_TRUE(ExportProfile(m_db, profile, L"Gaming", out));
    EXPECT_EQ(ReadBytes(out), ReadBytes(Fixture("profile_with_macro.xml")));
}

TEST_F(ExchangeTest, EmptyProfileAndEmptyMacroWriteEmptyElements) {
    ProfileInfo p;
    p.name = L"Empty";
    const int profile = m_db.AddProfile(p);
    EXPECT_EQ(BuildProfileDocument(m_db, profile, L"Shown"),
              L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n"
              L"<profileinfo name=\"Shown\"/>\r\n<keyitems/>\r\n</profile>\r\n");
    const int macro = AddMacro(m_db, L"'M'", {});
    EXPECT_EQ(BuildMacroDocument(m_db, macro),
              L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n<macroinfo "
              L"name=\"&apos;M&apos;\" times=\"1\" type=\"1\" delaytime=\"0\"/>\r\n"
              L"<macroitems/>\r\n</macro>\r\n");
    EXPECT_EQ(BuildMacroDocument(m_db, 999), L"");
}

TEST_F(ExchangeTest, ProfileRoundTripIntoTheSameAndIntoAnotherDatabase) {
    const int profile = MakeGamingProfile();
    const fs::path file = m_dir.Path() / "Gaming.old.xml";
    ASSERT_TRUE(ExportProfile(m_db, profile, L"Gaming", file));

    // Same database: macro 7 is still there under its name, nothing added.
    ProfileImportResult same = ImportProfile(m_db, file);
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.name, L"Gaming");
    EXPECT_TRUE(same.macros.empty());
    KeyMacroInfo b;
    ASSERT_TRUE(m_db.GetKeyAssignment(same.profile_id, 0, 5, b));
    EXPECT_EQ(b.macro_value, 7);
    EXPECT_EQ(BuildProfileDocument(m_db, same.profile_id, L"Gaming"),
              BuildProfileDocument(m_db, profile, L"Gaming"));

    // Another database with one macro of its own: the macro comes in new.
    KeyboardDB other;
    ASSERT_TRUE(Open(other, "other"));
    AddMacro(other, L"Mine", {Step(2, 66, 0, L"B")});
    ProfileImportResult moved = ImportProfile(other, file);
    ASSERT_TRUE(moved.ok);
    ASSERT_EQ(moved.macros.size(), 1u);
    EXPECT_EQ(moved.macros[0].name, L"Jump");
    EXPECT_EQ(moved.macros[0].id, 2);
    ASSERT_TRUE(other.GetKeyAssignment(moved.profile_id, 0, 5, b));
    EXPECT_EQ(b.macro_value, 2);
    MacroInfo jump;
    ASSERT_TRUE(other.GetMacro(2, jump));
    EXPECT_EQ(jump.play_times, 2);
    std::vector<MacroRecordInfo> steps;
    ASSERT_EQ(other.GetMacroRecords(2, steps), 2);
    EXPECT_EQ(steps[1].delay_time, 300);
    EXPECT_EQ(steps[1].type, 3);
    // Exported again from there, only the macro's id differs.
    std::wstring again = BuildProfileDocument(other, moved.profile_id, L"Gaming");
    std::wstring original = BuildProfileDocument(m_db, profile, L"Gaming");
    original.replace(original.find(L"macro_value=\"7\""), 15, L"macro_value=\"2\"");
    original.replace(original.find(L"macro_id=\"7\""), 12, L"macro_id=\"2\"");
    EXPECT_EQ(again, original);
}

TEST_F(ExchangeTest, TwoKeysPlayingOneMacroGiveTwoCopiesAndBothKeysPlayTheSecond) {
    const int macro = AddMacro(m_db, L"Jump", {Step(2, 65, 0, L"A")});
    ProfileInfo p;
    p.name = L"P";
    const int profile = m_db.AddProfile(p);
    m_db.SaveKeyAssignment(Row(profile, 4, kAssignMacro, macro, L"Jump"));
    m_db.SaveKeyAssignment(Row(profile, 5, kAssignMacro, macro, L"Jump"));
    // A key whose macro is gone is written without a macro; it keeps its value.
    ExecRaw("INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, "
            "macro_type, macro_value, macro_value2, macro_value3, macro_desc) VALUES (" +
            std::to_string(profile) + ", 0, 7, 0, '', 3, 42, 0, 0, 'lost')");
    const fs::path file = m_dir.Path() / "Two.xml";
    ASSERT_TRUE(ExportProfile(m_db, profile, L"P", file));
    const std::wstring text = BuildProfileDocument(m_db, profile, L"P");
    EXPECT_NE(text.find(L"<macroinfo"), text.rfind(L"<macroinfo"));
    EXPECT_EQ(text.find(L"macro_id=\"42\""), std::wstring::npos);

    KeyboardDB other;
    ASSERT_TRUE(Open(other, "other"));
    ProfileImportResult result = ImportProfile(other, file);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.macros.size(), 2u);
    EXPECT_EQ(result.macros[0].name, L"Jump");
    EXPECT_EQ(result.macros[1].name, L"Jump");
    KeyMacroInfo row;
    ASSERT_TRUE(other.GetKeyAssignment(result.profile_id, 0, 4, row));
    EXPECT_EQ(row.macro_value, result.macros[1].id);
    ASSERT_TRUE(other.GetKeyAssignment(result.profile_id, 0, 5, row));
    EXPECT_EQ(row.macro_value, result.macros[1].id);
    ASSERT_TRUE(other.GetKeyAssignment(result.profile_id, 0, 7, row));
    EXPECT_EQ(row.macro_value, 42);
}

TEST_F(ExchangeTest, KeyItemWithoutItsMacroInfoKeepsItsValue) {
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"x\"/>\r\n"
        "<keyitems>\r\n<item fn_layer=\"0\" key_code=\"4\" layout_value=\"0\" layout_desc=\"\" "
        "macro_type=\"3\" macro_value=\"9\" macro_value2=\"0\" macro_value3=\"0\" "
        "macro_desc=\"M\"/>\r\n</keyitems>\r\n</profile>\r\n";
    ProfileImportResult result = ImportProfile(m_db, m_dir.WriteFile("Keep.xml", file));
    ASSERT_TRUE(result.ok);
    KeyMacroInfo row;
    ASSERT_TRUE(m_db.GetKeyAssignment(result.profile_id, 0, 4, row));
    EXPECT_EQ(row.macro_value, 9);
    EXPECT_EQ(row.macro_desc, L"M");
}

TEST_F(ExchangeTest, MacroExportEscapesTheNameAndImportTakesTheFileName) {
    const int macro = AddMacro(m_db, L"A&B", {Step(2, 65, 10, L"A<"), Step(3, 65, 0, L"A\"")}, 3);
    const std::wstring text = BuildMacroDocument(m_db, macro);
    EXPECT_NE(text.find(L"name=\"A&amp;B\""), std::wstring::npos);
    EXPECT_EQ(text.find(L"macro_id"), std::wstring::npos);
    const fs::path file = m_dir.Path() / "X.xml";
    ASSERT_TRUE(ExportMacro(m_db, macro, file));

    MacroImportResult result = ImportMacro(m_db, file);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.name, L"X");
    MacroInfo imported;
    ASSERT_TRUE(m_db.GetMacro(result.macro_id, imported));
    EXPECT_EQ(imported.name, L"X");
    EXPECT_EQ(imported.play_times, 3);
    std::vector<MacroRecordInfo> steps;
    ASSERT_EQ(m_db.GetMacroRecords(result.macro_id, steps), 2);
    EXPECT_EQ(steps[0].desc, L"A<");
    EXPECT_EQ(steps[1].desc, L"A\"");
    EXPECT_EQ(steps[0].delay_time, 10);
}

TEST_F(ExchangeTest, MacroFileWithTheProfileLayoutImportsWithoutSteps) {
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n<macroinfo name=\"n\" "
        "times=\"2\" type=\"1\" delaytime=\"0\">\r\n<macroitems>\r\n<item desc=\"A\" type=\"2\" "
        "value=\"65\" delay_time=\"5\"/>\r\n</macroitems>\r\n</macroinfo>\r\n</macro>\r\n";
    MacroImportResult result = ImportMacro(m_db, m_dir.WriteFile("In.side.xml", file));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.name, L"In");
    std::vector<MacroRecordInfo> steps;
    EXPECT_EQ(m_db.GetMacroRecords(result.macro_id, steps), 0);
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Files an import must refuse whole, leaving the database as it was.
struct HostileFile {
    const char* what;
    const char* name;
    std::string bytes;
    bool profile; // import as a profile file, else as a macro file
};

std::vector<HostileFile> HostileFiles() {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const std::string item = "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" "
                             "macro_value=\"58\"/>\r\n";
    const std::string step = "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"1\"/>\r\n";
    const std::string good = head + "<profile>\r\n<profileinfo name=\"x\"/>\r\n<keyitems>\r\n" +
                             item + "</keyitems>\r\n<macroinfo name=\"m\" macro_id=\"1\">" +
                             "<macroitems>" + step + "</macroitems></macroinfo>\r\n</profile>\r\n";
    return {
        {"truncated profile", "t.xml", good.substr(0, good.size() - 20), true},
        {"truncated in a tag", "t.xml", good.substr(0, good.find("macro_value")), true},
        {"wrong root", "w.xml", head + "<macro><macroinfo/></macro>", true},
        {"profile file as a macro", "w.xml", good, false},
        {"two roots", "r.xml", good + "<profile/>", true},
        {"empty file", "e.xml", "", true},
        {"binary garbage", "g.xml", std::string("\x00\xff\xfe<\x01profile", 11), true},
        {"too many keys", "k.xml",
         head + "<profile><keyitems>" + Repeat(item, 1025) + "</keyitems></profile>", true},
        {"too many steps", "s.xml",
         head + "<macro><macroinfo/><macroitems>" + Repeat(step, 20001) + "</macroitems></macro>",
         false},
        {"too many macros", "m.xml",
         head + "<profile>" + Repeat("<macroinfo name=\"m\"/>", 1025) + "</profile>", true},
        {"overlong name", "n.xml",
         head + "<profile><macroinfo name=\"" + std::string(5000, 'x') + "\"/></profile>", true},
        {"overlong step text", "d.xml",
         head + "<macro><macroinfo/><macroitems><item desc=\"" + std::string(5000, 'x') +
             "\"/></macroitems></macro>",
         false},
        {"entity bomb", "b.xml",
         head +
             "<!DOCTYPE profile [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">"
             "<!ENTITY c \"&b;&b;&b;&b;&b;\">]>\r\n<profile><macroinfo name=\"&c;&c;&c;\"/>" +
             "</profile>",
         true},
        {"unclosed comment", "c.xml", head + "<profile><!-- <keyitems>" + item, true},
        {"deep nesting", "n.xml",
         head + "<profile>" + Repeat("<keyitems>", 100000) + item + Repeat("</keyitems>", 99999) +
             "</profile>",
         true},
    };
}

TEST_F(ExchangeTest, HostileFilesChangeNothing) {
    const int profile = MakeGamingProfile();
    (void)profile;
    const std::string before = Snapshot();
    for (const HostileFile& hostile : HostileFiles()) {
        SCOPED_TRACE(hostile.what);
        const fs::path path = m_dir.WriteFile(hostile.name, hostile.bytes);
        if (hostile.profile) {
            EXPECT_FALSE(ImportProfile(m_db, path).ok);
        } else {
            EXPECT_FALSE(ImportMacro(m_db, path).ok);
        }
        EXPECT_EQ(Snapshot(), before);
    }
    // Neither a folder nor a missing file is read.
    EXPECT_FALSE(ImportProfile(m_db, m_dir.Path()).ok);
    EXPECT_FALSE(ImportMacro(m_db, m_dir.Path() / "missing.xml").ok);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ExchangeTest, OddButWellFormedValuesAreBoundedAndNamesSurviveBadBytes) {
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<keyitems>\r\n"
        "<item key_code=\"99999999999\" macro_type=\"2\" macro_value=\"58\"/>\r\n"
        "<item key_code=\"-4\" macro_type=\"2\" macro_value=\"58\"/>\r\n"
        "<item key_code=\" 6\" macro_type=\"2\" macro_value=\"x\" macro_value2=\"7z\"/>\r\n"
        "</keyitems>\r\n<macroinfo name=\"m\xff\" macro_id=\"-1\" times=\"-99999999999\" "
        "delaytime=\"2147483647\"><macroitems><item delay_time=\"99999999999\"/>"
        "</macroitems></macroinfo>\r\n</profile>\r\n";
    // A file name that is not UTF-8.
    ProfileImportResult result = ImportProfile(m_db, m_dir.WriteFile("G\xe9nial.v2.xml", file));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.name, L"G\uFFFDnial");
    std::vector<KeyMacroInfo> rows;
    ASSERT_EQ(m_db.GetKeyAssignments(result.profile_id, 0, rows), 1);
    EXPECT_EQ(rows[0].key_code, 6);
    EXPECT_EQ(rows[0].macro_value, 0);
    EXPECT_EQ(rows[0].macro_value2, 7);
    ASSERT_EQ(result.macros.size(), 1u);
    MacroInfo macro;
    ASSERT_TRUE(m_db.GetMacro(result.macros[0].id, macro));
    EXPECT_EQ(macro.play_times, 1);
    EXPECT_EQ(macro.delay_time, 99999);
    std::vector<MacroRecordInfo> steps;
    ASSERT_EQ(m_db.GetMacroRecords(macro.macro_id, steps), 1);
    EXPECT_EQ(steps[0].delay_time, 99999);
}

TEST_F(ExchangeTest, AFailedWriteHalfWayLeavesNoMacroAndNoProfile) {
    const int profile = MakeGamingProfile();
    const fs::path file = m_dir.Path() / "Gaming.xml";
    ASSERT_TRUE(ExportProfile(m_db, profile, L"Gaming", file));
    KeyboardDB other;
    ASSERT_TRUE(Open(other, "other"));
    // The second key's row cannot be stored: the macro and the profile that
    // went in before it must go again.
    ExecRaw("CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data WHEN NEW.key_code = 5 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END",
            1);
    const std::string before = Snapshot(1);
    EXPECT_FALSE(ImportProfile(other, file).ok);
    EXPECT_EQ(Snapshot(1), before);
    // The connection is usable afterwards.
    EXPECT_GT(other.AddMacro(L"after"), 0);
}

} // namespace
} // namespace Quillon::KeysTesting

/*
 * Tests profile and macro export and import against a KeyboardDB, using helpers from KeysRig.h.
 * The tests check exact file bytes against a fixture and the XML built for empty profiles and
 * macros. They also run round trips into the same database and into a second one, rewrite macro
 * ids when they move, and refuse malformed or oversized files without touching the database.
 * ExchangeTest adds a temporary folder and a builder for a profile whose macro gets a known id.
 * Most tests export, import the file, then compare either a re-export or a Snapshot() of the
 * database taken before.
 */
#include "app/keys/ExchangeFiles.h"

#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "app/keys/KeyAssignments.h"
#include "app/keys/tests/KeysRig.h"

namespace Quillon::KeysTesting {
namespace {

// Reads the whole file as raw bytes, so comparisons also see line endings and encoding.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a key assignment row. Fields it does not set keep KeyMacroInfo's defaults.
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
        // Six macros come first so that "Jump" gets id 7 in the fixture's fresh database. The
        // fixture file and the id rewrites below depend on that number.
        for (int i = 1; i <= 6; ++i) {
            AddMacro(m_db, L"Other " + std::to_wstring(i), {});
        }
        // The trailing 2 comes back as play_times after an import into another database, as the
        // round-trip test checks.
        m_macro = AddMacro(m_db, L"Jump", {Step(2, 65, 120, L"A"), Step(3, 65, 300, L"A")}, 2);
        ProfileInfo profile;
        profile.name = L"Gaming";
        const int id = m_db.AddProfile(profile);
        // Key 4 is remapped to value 58, which KeyLabel shows as "F1". Key 5 plays the macro.
        m_db.SaveKeyAssignment(Row(id, 4, kAssignKey, 58, L"F1"));
        m_db.SaveKeyAssignment(Row(id, 5, kAssignMacro, m_macro, L"Jump"));
        return id;
    }

    // Fixture files live under the folder that the build passes in as QUILLON_KEYS_TEST_DATA.
    fs::path Fixture(const std::string& name) const {
        return fs::path(QUILLON_KEYS_TEST_DATA) / name;
    }

    // Each test gets its own folder for the files it writes.
    QuillonTesting::TempDir m_dir;
    int m_macro = 0;
};

TEST_F(ExchangeTest, ProfileExportWritesTheFixtureBytes) {
    const int profile = MakeGamingProfile();
    // The fixture holds macro_id 7, so the id is checked before the bytes are compared.
    ASSERT_EQ(m_macro, 7);
    const fs::path out = m_dir.Path() / "Gaming.xml";
    ASSERT_TRUE(ExportProfile(m_db, profile, L"Gaming", out));
    // The comparison is byte for byte, including the XML header and the CRLF line endings.
    EXPECT_EQ(ReadBytes(out), ReadBytes(Fixture("profile_with_macro.xml")));
}

TEST_F(ExchangeTest, EmptyProfileAndEmptyMacroWriteEmptyElements) {
    ProfileInfo p;
    p.name = L"Empty";
    const int profile = m_db.AddProfile(p);
    // The document uses the name passed in ("Shown"), not the stored name "Empty". A profile
    // without keys writes an empty keyitems element and no macroinfo.
    EXPECT_EQ(BuildProfileDocument(m_db, profile, L"Shown"),
              L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n"
              L"<profileinfo name=\"Shown\"/>\r\n<keyitems/>\r\n</profile>\r\n");
    const int macro = AddMacro(m_db, L"'M'", {});
    // Apostrophes in the name become &apos;. A macro without steps still writes its play
    // attributes and an empty macroitems element.
    EXPECT_EQ(BuildMacroDocument(m_db, macro),
              L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n<macroinfo "
              L"name=\"&apos;M&apos;\" times=\"1\" type=\"1\" delaytime=\"0\"/>\r\n"
              L"<macroitems/>\r\n</macro>\r\n");
    // An unknown macro id gives an empty document instead of a stub.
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
    // Equal documents show that every key row came back with the same values as the exported one.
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
    // The other database already holds "Mine" as macro 1, so Jump is added as 2. The key's
    // macro_value is then rewritten from 7 to 2.
    EXPECT_EQ(moved.macros[0].id, 2);
    ASSERT_TRUE(other.GetKeyAssignment(moved.profile_id, 0, 5, b));
    EXPECT_EQ(b.macro_value, 2);
    MacroInfo jump;
    ASSERT_TRUE(other.GetMacro(2, jump));
    EXPECT_EQ(jump.play_times, 2);
    std::vector<MacroRecordInfo> steps;
    // Both steps travel with the macro, keeping their order, type and delay.
    ASSERT_EQ(other.GetMacroRecords(2, steps), 2);
    EXPECT_EQ(steps[1].delay_time, 300);
    EXPECT_EQ(steps[1].type, 3);
    // Exported again from there, only the macro's id differs.
    std::wstring again = BuildProfileDocument(other, moved.profile_id, L"Gaming");
    std::wstring original = BuildProfileDocument(m_db, profile, L"Gaming");
    // 15 and 12 are the lengths of macro_value="7" and macro_id="7". Each replace therefore swaps
    // just that attribute, at its only occurrence in this document.
    original.replace(original.find(L"macro_value=\"7\""), 15, L"macro_value=\"2\"");
    original.replace(original.find(L"macro_id=\"7\""), 12, L"macro_id=\"2\"");
    EXPECT_EQ(again, original);
}

// The file's macro ids rewritten through `map`: the "macro_id" of each
// "macroinfo" and the "macro_value" of each macro key item.
std::string RemapMacroIds(const std::string& text, const std::map<int, int>& map) {
    // Group 1 is either a macroinfo's macro_id=" or the value prefix of a type-3 (macro) key item.
    // Group 2 is the signed number after it. Values of other key kinds are left alone even when
    // they equal a macro id.
    static const std::regex kMacroId(R"re((macro_id="|macro_type="3" macro_value=")(-?\d+)")re");
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), kMacroId), end; it != end; ++it) {
        // Ids missing from the map are written back unchanged. For example, with the map {2→3},
        // macro_id="2" becomes macro_id="3" while macro_id="5" stays.
        const int id = std::stoi((*it)[2].str());
        const auto found = map.find(id);
        // The text between the previous match and this one is copied as it is.
        out.append(last, (*it)[0].first);
        out += (*it)[1].str() + std::to_string(found != map.end() ? found->second : id) + "\"";
        // The next copy starts after the closing quote, which was already rewritten above.
        last = (*it)[0].second;
    }
    // Copies the tail after the last match.
    out.append(last, text.cend());
    return out;
}

// A profile with every stored kind of assignment, texts that need escaping
// or are not ASCII, one macro played by two keys, a macro without steps and
// steps of every type and delay bound, exported and imported back.
TEST_F(ExchangeTest, ExportedProfileImportsBackIdentically) {
    // "Unused" takes id 1, so the macros the profile plays get ids 2, 3 and 4, which the next
    // assert pins. The fresh database then numbers them differently.
    AddMacro(m_db, L"Unused", {Step(2, 66, 0, L"B")});
    // The steps cover delays of 0, 31000 and 99999, a type-1 step with quoted non-ASCII text, and
    // a play count of 99.
    const int run = AddMacro(m_db, L"Jump&<Run>",
                             {Step(2, 160, 0, L"Shift"), Step(2, 103, 31000, L"Num 7"),
                              Step(1, 0, 99999, L"\u4e2d \"x\""), Step(3, 103, 5, L"Num 7"),
                              Step(3, 160, 0, L"Shift")},
                             99);
    const int two = AddMacro(m_db, L"Zwei '\u00e9'", {Step(2, 65, 50, L"A"), Step(3, 65, 0, L"A")});
    MacroInfo fixed;
    ASSERT_TRUE(m_db.GetMacro(two, fixed));
    fixed.play_times = 3;
    fixed.delay_type = 3;
    fixed.delay_time = 50;
    // Stores non-default play_times, delay_type and delay_time, so the exported macroinfo
    // attributes differ from the defaults.
    ASSERT_TRUE(m_db.UpdateMacroPlay(fixed));
    const int empty = AddMacro(m_db, L"Empty", {});
    ASSERT_EQ(std::vector<int>({run, two, empty}), std::vector<int>({2, 3, 4}));

    ProfileInfo p;
    p.name = L"Gaming";
    const int profile = m_db.AddProfile(p);
    // ASSERT_GT inside a lambda that returns void stops only the lambda, so a failing row is
    // reported with its key but later rows are still attempted.
    auto row = [&](int key, int kind, int value, const std::wstring& desc, int value2 = 0,
                   int value3 = 0, int layoutValue = 0, const std::wstring& layoutDesc = {}) {
        KeyMacroInfo r = Row(profile, key, kind, value, desc);
        r.macro_value2 = value2;
        r.macro_value3 = value3;
        r.layout_value = layoutValue;
        r.layout_desc = layoutDesc;
        ASSERT_GT(m_db.SaveKeyAssignment(r), 0) << key;
    };
    // The layout description needs & and < > escaped.
    row(4, kAssignKey, 58, L"F1", 1, 0, 3, L"F1 & <Esc>");
    row(5, kAssignMacro, run, L"Jump&<Run>");
    row(6, kAssignDisabled, 1, L"Disabled");
    row(7, kAssignMacro, two, L"Zwei");
    row(8, kAssignMouse, 2, L"Right \"button\"");
    // Key 9 plays the same macro as key 5, so the file carries two macroinfo copies of it.
    row(9, kAssignMacro, run, L"Jump&<Run>");
    row(10, kAssignShortcut, 15, L"Ctrl+Alt+Del");
    row(11, kAssignWebsite, 3, L"https://x.example/?a=1&b='2'");
    // The description includes a character outside the Basic Multilingual Plane, and value2 is
    // negative.
    row(12, kAssignFunction, 512, L"\u97f3\u91cf \U0001F600", -1, 7);
    row(13, kAssignMacro, empty, L"Empty");
    row(254, kAssignListFunction, 7, L"List");
    const fs::path file = m_dir.Path() / "Gaming.xml";
    ASSERT_TRUE(ExportProfile(m_db, profile, L"Gaming", file));
    const std::string original = ReadBytes(file);

    // Into the same database: every macro is there already, so the new
    // profile writes the very same bytes.
    ProfileImportResult same = ImportProfile(m_db, file);
    ASSERT_TRUE(same.ok);
    EXPECT_TRUE(same.macros.empty());
    const fs::path sameFile = m_dir.Path() / "same" / "Gaming.xml";
    fs::create_directories(sameFile.parent_path());
    ASSERT_TRUE(ExportProfile(m_db, same.profile_id, same.name, sameFile));
    // No macro is created in the same database, so every id and therefore every byte stays the
    // same.
    EXPECT_EQ(ReadBytes(sameFile), original);

    // Into a fresh database: each "macroinfo" becomes a macro of its own
    // (1, 2, 3, 4 in file order) and the keys play the last copy of theirs,
    // so only the macro ids change.
    KeyboardDB fresh;
    ASSERT_TRUE(Open(fresh, "fresh"));
    ProfileImportResult moved = ImportProfile(fresh, file);
    ASSERT_TRUE(moved.ok);
    EXPECT_EQ(moved.name, L"Gaming");
    ASSERT_EQ(moved.macros.size(), 4u);
    const fs::path movedFile = m_dir.Path() / "fresh" / "Gaming.xml";
    fs::create_directories(movedFile.parent_path());
    ASSERT_TRUE(ExportProfile(fresh, moved.profile_id, moved.name, movedFile));
    const std::string moved_bytes = ReadBytes(movedFile);
    EXPECT_NE(moved_bytes, original);
    // Keys 5 and 9 give two copies of run, imported as 1 and 3, and both keys end on 3. Two
    // becomes 2 and empty becomes 4. Copy 1 is played by no key, so it is not exported again.
    EXPECT_EQ(moved_bytes, RemapMacroIds(original, {{run, 3}, {two, 2}, {empty, 4}}));

    // A macro file comes back the same under a name that is its file's.
    const fs::path macroFile = m_dir.Path() / "Jump&<Run>.xml";
    // The file name contains & < >, which the macro name is later taken from.
    ASSERT_TRUE(ExportMacro(m_db, run, macroFile));
    MacroImportResult macro = ImportMacro(fresh, macroFile);
    ASSERT_TRUE(macro.ok);
    const fs::path macroAgain = m_dir.Path() / "fresh" / "Jump&<Run>.xml";
    ASSERT_TRUE(ExportMacro(fresh, macro.macro_id, macroAgain));
    // The imported macro is named after its file ("Jump&<Run>"), so the re-export matches byte for
    // byte, name included.
    EXPECT_EQ(ReadBytes(macroAgain), ReadBytes(macroFile));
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
    // Different first and last positions mean at least two macroinfo elements, one per key playing
    // the macro.
    EXPECT_NE(text.find(L"<macroinfo"), text.rfind(L"<macroinfo"));
    // The key whose macro is missing adds no macroinfo to the file.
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
    // Both keys end on the second copy, and the first copy stays in the database unplayed.
    EXPECT_EQ(row.macro_value, result.macros[1].id);
    ASSERT_TRUE(other.GetKeyAssignment(result.profile_id, 0, 5, row));
    EXPECT_EQ(row.macro_value, result.macros[1].id);
    ASSERT_TRUE(other.GetKeyAssignment(result.profile_id, 0, 7, row));
    // The value is kept even though the importing database has no macro 42.
    EXPECT_EQ(row.macro_value, 42);
}

TEST_F(ExchangeTest, KeyItemWithoutItsMacroInfoKeepsItsValue) {
    // A handwritten file with one type-3 key item and no macroinfo.
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"x\"/>\r\n"
        "<keyitems>\r\n<item fn_layer=\"0\" key_code=\"4\" layout_value=\"0\" layout_desc=\"\" "
        "macro_type=\"3\" macro_value=\"9\" macro_value2=\"0\" macro_value3=\"0\" "
        "macro_desc=\"M\"/>\r\n</keyitems>\r\n</profile>\r\n";
    ProfileImportResult result = ImportProfile(m_db, m_dir.WriteFile("Keep.xml", file));
    ASSERT_TRUE(result.ok);
    KeyMacroInfo row;
    ASSERT_TRUE(m_db.GetKeyAssignment(result.profile_id, 0, 4, row));
    // Without a macroinfo to map it, the value 9 is stored as it is, together with its
    // description.
    EXPECT_EQ(row.macro_value, 9);
    EXPECT_EQ(row.macro_desc, L"M");
}

TEST_F(ExchangeTest, MacroExportEscapesTheNameAndImportTakesTheFileName) {
    const int macro = AddMacro(m_db, L"A&B", {Step(2, 65, 10, L"A<"), Step(3, 65, 0, L"A\"")}, 3);
    // The name contains &, and the step descriptions contain < and ", so both need escaping.
    const std::wstring text = BuildMacroDocument(m_db, macro);
    EXPECT_NE(text.find(L"name=\"A&amp;B\""), std::wstring::npos);
    // A macro file carries no macro_id, unlike the macroinfo of a profile file.
    EXPECT_EQ(text.find(L"macro_id"), std::wstring::npos);
    const fs::path file = m_dir.Path() / "X.xml";
    ASSERT_TRUE(ExportMacro(m_db, macro, file));

    MacroImportResult result = ImportMacro(m_db, file);
    ASSERT_TRUE(result.ok);
    // The name comes from the file name X.xml, not from the stored "A&B".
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
    // The steps are nested inside macroinfo, as in a profile file, rather than beside it as
    // BuildMacroDocument writes them.
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n<macroinfo name=\"n\" "
        "times=\"2\" type=\"1\" delaytime=\"0\">\r\n<macroitems>\r\n<item desc=\"A\" type=\"2\" "
        "value=\"65\" delay_time=\"5\"/>\r\n</macroitems>\r\n</macroinfo>\r\n</macro>\r\n";
    MacroImportResult result = ImportMacro(m_db, m_dir.WriteFile("In.side.xml", file));
    ASSERT_TRUE(result.ok);
    // The name stops at the first dot of "In.side.xml".
    EXPECT_EQ(result.name, L"In");
    std::vector<MacroRecordInfo> steps;
    // The nested steps are not read, so the macro comes in without steps while the import still
    // succeeds.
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
    // Used as the SCOPED_TRACE label.
    const char* what;
    // The file name written into the temporary folder.
    const char* name;
    std::string bytes;
    bool profile; // import as a profile file, else as a macro file
};

std::vector<HostileFile> HostileFiles() {
    // The valid profile is built first, so the truncated cases are cut from a file that would
    // otherwise import.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const std::string item = "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" "
                             "macro_value=\"58\"/>\r\n";
    const std::string step = "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"1\"/>\r\n";
    const std::string good = head + "<profile>\r\n<profileinfo name=\"x\"/>\r\n<keyitems>\r\n" +
                             item + "</keyitems>\r\n<macroinfo name=\"m\" macro_id=\"1\">" +
                             "<macroitems>" + step + "</macroitems></macroinfo>\r\n</profile>\r\n";
    // The counts and lengths below are large enough that the import must refuse the file. In the
    // entity case, a expands to 10 characters, b to 50 and c to 250, so the name would be 750
    // characters.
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

// The Gaming profile gives the database content, so the Snapshot comparison can show that nothing
// was changed or removed.
TEST_F(ExchangeTest, HostileFilesChangeNothing) {
    const int profile = MakeGamingProfile();
    (void)profile;
    const std::string before = Snapshot();
    for (const HostileFile& hostile : HostileFiles()) {
        // Labels each failure with the case that caused it.
        SCOPED_TRACE(hostile.what);
        const fs::path path = m_dir.WriteFile(hostile.name, hostile.bytes);
        if (hostile.profile) {
            EXPECT_FALSE(ImportProfile(m_db, path).ok);
        } else {
            EXPECT_FALSE(ImportMacro(m_db, path).ok);
        }
        // Each hostile file must leave the database exactly as it was, not just fail.
        EXPECT_EQ(Snapshot(), before);
    }
    // Neither a folder nor a missing file is read.
    EXPECT_FALSE(ImportProfile(m_db, m_dir.Path()).ok);
    EXPECT_FALSE(ImportMacro(m_db, m_dir.Path() / "missing.xml").ok);
    EXPECT_EQ(Snapshot(), before);
}

// The key items carry values that are out of range, negative or padded. The macroinfo has a
// non-UTF-8 name byte and oversized numbers.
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
    // A non-UTF-8 byte in the file name becomes U+FFFD, and the name stops at the first dot.
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.name, L"G\uFFFDnial");
    std::vector<KeyMacroInfo> rows;
    // key_code 99999999999 and -4 are dropped. " 6" is read as 6.
    ASSERT_EQ(m_db.GetKeyAssignments(result.profile_id, 0, rows), 1);
    EXPECT_EQ(rows[0].key_code, 6);
    // "x" gives 0 and "7z" gives 7, so numbers are read from the leading digits.
    EXPECT_EQ(rows[0].macro_value, 0);
    EXPECT_EQ(rows[0].macro_value2, 7);
    ASSERT_EQ(result.macros.size(), 1u);
    MacroInfo macro;
    ASSERT_TRUE(m_db.GetMacro(result.macros[0].id, macro));
    // A negative play count falls back to 1.
    EXPECT_EQ(macro.play_times, 1);
    // Both the macro delay and the step delay are capped at 99999.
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
    // An equal snapshot means every row written before the refused key row was removed again.
    EXPECT_FALSE(ImportProfile(other, file).ok);
    EXPECT_EQ(Snapshot(1), before);
    // The connection is usable afterwards.
    EXPECT_GT(other.AddMacro(L"after"), 0);
}

} // namespace
} // namespace Quillon::KeysTesting

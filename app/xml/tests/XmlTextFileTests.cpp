/*
 * Exercises reading and writing text files through XmlDocument: how a load picks an encoding from
 * byte order marks, XML declarations, an html meta charset or a UTF-8 check, which file flags it
 * reports, and which entries it writes to the log. Most cases write raw bytes into a temporary
 * folder, call the static LoadTextFile or SaveTextFile with text, log and flags passed by
 * reference, and compare the decoded text, the flags and one log entry. Later tests go through a
 * document's Load, Save and GetResult to check failures, appends, byte-exact round trips and
 * whole-file replacement.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/xml/XmlDocument.h"
#include "tools/testing/LogCapture.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

// Reads in binary mode so that marks, zero bytes and CR LF pairs compare exactly; a file that
// cannot be opened yields an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches a substring, because a log can hold several entries and an entry can carry more
// attributes after the part a test names.
bool Has(const std::wstring& log, const std::wstring& entry) {
    return log.find(entry) != std::wstring::npos;
}

// An html head as browsers accept it: meta left unclosed, html still open
// where the first kilobyte ends.
const std::string kHtmlHead = "<html><head><meta http-equiv=\"Content-Type\" "
                              "content=\"text/html; charset=ISO-8859-1\"><title>t</title></head>";
// Widening byte by byte is exact here only because kHtmlHead is plain ASCII.
const std::wstring kHtmlHeadWide(kHtmlHead.begin(), kHtmlHead.end());
// More than a kilobyte, so placing this filler before or after the head decides whether the
// charset falls inside the part that is scanned.
constexpr std::size_t kPastHead = 1100;

TEST(XmlTextFileTest, LoadDetectsMarksDeclarationsAndUtf8) {
    struct Case {
        const char* label;
        std::string bytes;
        std::wstring text;
        unsigned flags;
        const wchar_t* logged;
    };
    // Strings with embedded zero bytes are built with an explicit length; a plain literal would
    // end at the first zero. The odd UTF-16 case has 11 bytes, so the last byte cannot form a
    // unit: it is dropped and a truncation_error is logged while the load still succeeds.
    const Case cases[] = {
        {"UTF-16LE mark", std::string("\xFF\xFE<\0a\0/\0>\0\x3D\xD8\x00\xDE", 14),
         L"<a/>\U0001F600", XmlDocument::kFileUtf16LE, L"<bom encoding=\"UTF-16LE\"/>"},
        {"UTF-16BE mark", std::string("\xFE\xFF\0<\0a\0/\0>\0\xE9", 12), L"<a/>\u00E9",
         XmlDocument::kFileUtf16BE, L"<endian_swap/>"},
        {"UTF-8 mark", "\xEF\xBB\xBF<a>\xC3\xA9</a>", L"<a>\u00E9</a>", XmlDocument::kFileUtf8Bom,
         L"<bom encoding=\"UTF-8\"/>"},
        {"plain UTF-8", "\n<a>\xE2\x82\xAC</a>", L"\n<a>\u20AC</a>", 0, L"<utf8_detection/>"},
        {"not UTF-8: ANSI", "\n<a>\xE9\x80</a>", L"\n<a>\u00E9\u20AC</a>", 0, L"<utf8_detection/>"},
        {"starts with <: UTF-8", "<a>\xC3\xA9</a>", L"<a>\u00E9</a>", 0,
         L"<read encoding=\"UTF-8\""},
        {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
         L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00E9</a>", 0,
         L"<read encoding=\"ISO-8859-1\""},
        {"declared Shift_JIS", "<?xml encoding='shift_jis'?><a>\x82\xA0</a>",
         L"<?xml encoding='shift_jis'?><a>\u3042</a>", 0, L"<converted_to"},
        {"unknown name: ANSI", "<?xml encoding=\"x-bogus\"?><a>\xE9</a>",
         L"<?xml encoding=\"x-bogus\"?><a>\u00E9</a>", 0, L"<converted_to"},
        {"iconv options refused", "<?xml encoding=\"utf-8//IGNORE\"?>\xE9",
         L"<?xml encoding=\"utf-8//IGNORE\"?>\u00E9", 0, L"<converted_to"},
        {"html meta charset",
         "<html><head><title>t</title><meta http-equiv=\"content-type\" "
         "content=\"text/html; charset=ISO-8859-1\"></head><body>\xE9</body></html>",
         L"<html><head><title>t</title><meta http-equiv=\"content-type\" "
         L"content=\"text/html; charset=ISO-8859-1\"></head><body>\u00E9</body></html>",
         0, L"<read encoding=\"ISO-8859-1\""},
        {"html longer than the head", kHtmlHead + std::string(kPastHead, 'x') + "\xE9",
         kHtmlHeadWide + std::wstring(kPastHead, L'x') + L"\u00E9", 0,
         L"<read encoding=\"ISO-8859-1\""},
        {"zero bytes dropped", std::string("<a>\0b</a>", 9), L"<a>b</a>", 0,
         L"<nulls_removed count=\"1\"/>"},
        {"odd UTF-16", std::string("\xFF\xFE<\0a\0/\0>\0!", 11), L"<a/>", XmlDocument::kFileUtf16LE,
         L"<truncation_error"},
    };
    QuillonTesting::TempDir dir;
    for (const Case& c : cases) {
        auto path = dir.WriteFile("case.xml", c.bytes);
        std::wstring text, log;
        // A nonzero start value lets the cases that expect 0 show that the load overwrote the
        // flags rather than adding to them.
        unsigned flags = XmlDocument::kFileUtf16BE; // a load replaces these
        EXPECT_TRUE(XmlDocument::LoadTextFile(path, text, log, flags)) << c.label;
        EXPECT_EQ(text, c.text) << c.label;
        EXPECT_EQ(flags, c.flags) << c.label;
        EXPECT_TRUE(Has(log, c.logged)) << c.label << ": " << testing::PrintToString(log);
    }
}

TEST(XmlTextFileTest, MissingOrOversizedFileFailsWithFileError) {
    QuillonTesting::TempDir dir;
    // A gigabyte of nothing, and a device that never ends: neither is read
    // into memory.
    auto huge = dir.WriteFile("huge.xml", "<a/>");
    // Extends the file to 1 GiB, so the load must turn it down by size instead of reading it.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    // Each case gives the expected log entry; n carries the errno number for the message.
    // /dev/zero has no end, so the read itself must stop at the limit.
    const std::pair<std::filesystem::path, const wchar_t*> cases[] = {
        {dir.Path() / "absent.xml", L"<file_error msg=\"No such file or directory\" n=\"2\"/>"},
        {huge, L"<file_error msg=\"File too large\" n=\"27\"/>"},
        {"/dev/zero", L"<file_error msg=\"File too large\" n=\"27\"/>"},
    };
    // One document serves all three cases, so each failed load is checked to leave the text empty
    // whatever came before.
    XmlDocument doc;
    for (const auto& [path, logged] : cases) {
        EXPECT_FALSE(doc.Load(path)) << path;
        EXPECT_TRUE(doc.GetText().empty()) << path;
        EXPECT_TRUE(Has(doc.GetResult(), logged)) << testing::PrintToString(doc.GetResult());
    }
    // A missing parent folder makes the save fail, and its result log then reports a file_error.
    EXPECT_FALSE(doc.Save(dir.Path() / "no" / "such" / "folder.xml"));
    EXPECT_TRUE(Has(doc.GetResult(), L"<file_error"));
}

// Files that cannot be read, parsed or written are logged with their path
// and the result log's reason.
TEST(XmlTextFileTest, FailedLoadsAndSavesAreLogged) {
    QuillonTesting::TempDir dir;
    const std::string absent = (dir.Path() / "absent.xml").string();
    const std::string broken = dir.WriteFile("broken.xml", "<a/><b/>").string();
    const std::string nowhere = (dir.Path() / "no" / "folder.xml").string();
    // Captures the lines logged while it is alive; each failed load or save is expected to log
    // exactly one line.
    QuillonTesting::LogCapture log;
    XmlDocument doc;
    EXPECT_FALSE(doc.Load(absent));
    // Two top-level elements are not well formed, so Load returns false even though the file was
    // read.
    EXPECT_FALSE(doc.Load(broken));
    EXPECT_FALSE(doc.Save(nowhere));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u) << log.Text();
    // rfind with position 0 tests for a prefix: it returns 0 only when the line starts with the
    // expected text.
    EXPECT_EQ(lines[0].rfind("input file: cannot read XML file " + absent +
                                 ": <file_error msg=\"No such file or directory\"",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("input file: XML file " + broken + " is not well formed: ", 0), 0u)
        << lines[1];
    EXPECT_NE(lines[1].find("<root_has_sibling"), std::string::npos) << lines[1];
    // A failed save is logged under a different prefix than a failed load.
    EXPECT_EQ(lines[2].rfind("device: cannot write XML file " + nowhere + ": <file_error", 0), 0u)
        << lines[2];
}

TEST(XmlTextFileTest, SaveWritesTheDeclaredEncodingAndRequestedMarks) {
    QuillonTesting::TempDir dir;
    auto path = dir.Path() / "out.xml";
    const std::wstring body = L"<a v=\"\u00E9\u20AC\"/>";
    struct Case {
        const char* label;
        std::wstring text;
        unsigned flags;
        std::string bytes;
    };
    // Flags choose the mark to write, while a declared encoding chooses how the characters are
    // encoded. In the last case the charset lies past the first kilobyte, so the save falls back
    // to UTF-8, just as a load would.
    const Case cases[] = {
        {"UTF-8 by default", body, 0, "<a v=\"\xC3\xA9\xE2\x82\xAC\"/>"},
        {"UTF-8 mark", body, XmlDocument::kFileUtf8Bom,
         "\xEF\xBB\xBF<a v=\"\xC3\xA9\xE2\x82\xAC\"/>"},
        {"UTF-16LE", L"<a/>\U0001F600", XmlDocument::kFileUtf16LE,
         std::string("\xFF\xFE<\0a\0/\0>\0\x3D\xD8\x00\xDE", 14)},
        {"UTF-16BE", L"<a/>", XmlDocument::kFileUtf16BE, std::string("\xFE\xFF\0<\0a\0/\0>", 10)},
        {"declared windows-1252", L"<?xml encoding=\"windows-1252\"?>" + body, 0,
         "<?xml encoding=\"windows-1252\"?><a v=\"\xE9\x80\"/>"},
        // A load looks no further than the head, so neither does a save.
        {"charset past the head", std::wstring(kPastHead, L' ') + kHtmlHeadWide + L"\u00E9", 0,
         std::string(kPastHead, ' ') + kHtmlHead + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::wstring log;
        // A copy, because SaveTextFile takes the flags by reference.
        unsigned flags = c.flags;
        ASSERT_TRUE(XmlDocument::SaveTextFile(path, c.text, log, flags)) << c.label;
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.label;
        EXPECT_TRUE(Has(log, L"<write")) << c.label;
        // What was written loads back as the same text and flags.
        std::wstring text;
        // Starts at 0 so that only the flags set by the load itself are compared with those used
        // to save.
        unsigned loaded = 0;
        ASSERT_TRUE(XmlDocument::LoadTextFile(path, text, log, loaded));
        EXPECT_EQ(text, c.text) << c.label;
        EXPECT_EQ(loaded, c.flags) << c.label;
    }
}

// The declaration alone makes the save write a UTF-16BE mark, even with no flags set, and the same
// text loads back.
TEST(XmlTextFileTest, DeclaredUtf16IsWrittenWithItsMark) {
    QuillonTesting::TempDir dir;
    auto path = dir.Path() / "utf16.xml";
    const std::wstring text = L"<?xml encoding=\"UTF-16BE\"?><a>\u00E9</a>";
    std::wstring log;
    unsigned flags = 0;
    ASSERT_TRUE(XmlDocument::SaveTextFile(path, text, log, flags));
    EXPECT_TRUE(ReadBytes(path).starts_with(std::string_view("\xFE\xFF\0<\0?", 6)));
    std::wstring loaded;
    ASSERT_TRUE(XmlDocument::LoadTextFile(path, loaded, log, flags));
    EXPECT_EQ(loaded, text);
}

TEST(XmlTextFileTest, SaveReportsCharactersTheEncodingCannotHold) {
    QuillonTesting::TempDir dir;
    auto path = dir.Path() / "latin1.xml";
    std::wstring log;
    unsigned flags = 0;
    // The euro sign has no ISO-8859-1 byte: it is written as "?", the save still returns true, and
    // the loss is logged.
    ASSERT_TRUE(XmlDocument::SaveTextFile(
        path, L"<?xml encoding=\"ISO-8859-1\"?><a>\u00E9\u20AC</a>", log, flags));
    EXPECT_EQ(ReadBytes(path), "<?xml encoding=\"ISO-8859-1\"?><a>\xE9?</a>");
    EXPECT_TRUE(Has(log, L"<conversion_loss/>"));
}

TEST(XmlTextFileTest, AppendWritesNoSecondMark) {
    QuillonTesting::TempDir dir;
    auto path = dir.Path() / "append.xml";
    std::wstring log;
    // With kFileAppend the mark is written only at the start of the file, so the second save adds
    // just its text.
    unsigned flags = XmlDocument::kFileUtf8Bom | XmlDocument::kFileAppend;
    ASSERT_TRUE(XmlDocument::SaveTextFile(path, L"<a/>", log, flags));
    ASSERT_TRUE(XmlDocument::SaveTextFile(path, L"<b/>", log, flags));
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF<a/><b/>");
}

// The flags a load reports are kept by the document and used again by Save, so the UTF-16LE mark
// and encoding come back unchanged.
TEST(XmlTextFileTest, LoadedDocumentSavesBackByteForByte) {
    QuillonTesting::TempDir dir;
    const std::string original("\xFF\xFE<\0r\0>\0\xE9\0<\0/\0r\0>\0", 18);
    auto in = dir.WriteFile("in.xml", original);
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(in));
    ASSERT_TRUE(doc.Save(dir.Path() / "out.xml"));
    EXPECT_EQ(ReadBytes(dir.Path() / "out.xml"), original);
}

} // namespace
} // namespace Quillon

namespace Quillon {
namespace {

TEST(XmlTextFileTest, SaveReplacesTheFileWholeAndLeavesNothingBehind) {
    QuillonTesting::TempDir dir;
    auto path = dir.WriteFile("profile.xml", "<old/>");
    // Read and write for the owner only, so that permissions copied from the old file can be told
    // apart from defaults.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    std::wstring log;
    unsigned flags = 0;
    ASSERT_TRUE(XmlDocument::SaveTextFile(path, L"<new/>", log, flags));
    EXPECT_EQ(ReadBytes(path), "<new/>");
    // The replacement keeps the permissions of the file it replaced.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A single entry in the folder shows the save left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(XmlTextFileTest, FailedSaveKeepsTheOldFile) {
    QuillonTesting::TempDir dir;
    // A target that is a folder cannot be replaced: the save fails, reports
    // it, and removes its temporary file.
    std::filesystem::create_directories(dir.Path() / "busy.xml" / "inner");
    std::wstring log;
    unsigned flags = 0;
    EXPECT_FALSE(XmlDocument::SaveTextFile(dir.Path() / "busy.xml", L"<a/>", log, flags));
    EXPECT_TRUE(Has(log, L"<file_error"));
    // The folder and its contents survive the failed save.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "busy.xml" / "inner"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace Quillon

// Extraction of update archives: the name clean-up, hostile item names,
// links, damaged archives, archives that expand past their bounds, and
// starting only a program the extraction wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

#include "app/update/Archive.h"
#include "app/update/testing/UpdateRig.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;
using QuillonTesting::TempDir;
using Testing::WriteZip;
using Testing::ZipItem;

// Unix mode stored with an item: the regular-file type bits plus rw-r--r-- permissions; items
// given a mode of 0 carry no Unix mode at all.
constexpr unsigned kRegular = S_IFREG | 0644;
// Same as kRegular but with the execute bits set, so an extraction that keeps stored modes leaves
// the file runnable.
constexpr unsigned kProgram = S_IFREG | 0755;
// Link type bits; for an item with this mode, WriteZip's content string is the link target, e.g.
// "../outside" below.
constexpr unsigned kLink = S_IFLNK | 0777;

// Runs every stored name through CleanItemName and then through SafeItemComponents, so each case
// checks both steps chained. For example, "a/../../../out.txt" cleans to "out.txt" and gives the
// one component "out.txt", while "../out.txt" comes through cleaning unchanged and is then
// rejected.
TEST(ArchiveNames, CleanUpOfStoredNames) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* cleaned;
        // An empty vector stands for both a rejected name and a name with no usable part, so ".",
        // "" and "a/.." all expect {}.
        std::vector<std::wstring> components; // empty = skipped
    };
    const Case cases[] = {
        {L"..\\..\\a.exe", L"a.exe", {L"a.exe"}},
        {L"C:\\x\\y.txt", L"x\\y.txt", {L"x", L"y.txt"}},
        {L"/abs/path.txt", L"abs/path.txt", {L"abs", L"path.txt"}},
        {L"\\\\server\\share\\f", L"server\\share\\f", {L"server", L"share", L"f"}},
        {L"a/../../../out.txt", L"out.txt", {L"out.txt"}},
        {L"a\\../b/..\\c", L"c", {L"c"}},
        {L"../out.txt", L"../out.txt", {}},
        {L"a/..\\..\\out", L"..\\out", {}},
        {L"D:../out", L"../out", {}},
        {L"c:/d:/e:\\f", L"f", {L"f"}},
        {L"sub/./ok.txt", L"sub/./ok.txt", {L"sub", L"ok.txt"}},
        {L"sub//ok.txt", L"sub//ok.txt", {L"sub", L"ok.txt"}},
        {L"a/..", L"a/..", {}},
        {L"..", L"..", {}},
        {L".", L".", {}},
        {L"", L"", {}},
        {L"..a/b..", L"..a/b..", {L"..a", L"b.."}},
    };
    // Both checks stream the stored name, so a failure names the case that broke.
    for (const Case& c : cases) {
        EXPECT_EQ(CleanItemName(c.stored), c.cleaned) << c.stored;
        // The components step drops "." and empty parts ("sub/./ok.txt" and "sub//ok.txt" both
        // give sub, ok.txt). It rejects the whole name when a ".." part survives cleaning ("a/.."
        // gives {}). Dots inside a part, as in "..a" and "b..", are kept.
        EXPECT_EQ(SafeItemComponents(CleanItemName(c.stored)), c.components) << c.stored;
    }
    // A 300-character name is cut to 260 characters rather than rejected.
    EXPECT_EQ(CleanItemName(std::wstring(300, L'a')).size(), 260u);
}

// Regular files below `root`, relative to it, not following links.
std::vector<std::string> FilesBelow(const fs::path& root) {
    // Relative paths as strings, so the expected lists in the tests can be written as plain text.
    std::vector<std::string> files;
    // recursive_directory_iterator does not descend through directory links by default, so the
    // "escape" link shows up as one entry and nothing of its target is listed.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Links are kept whatever they point at, since is_regular_file follows the link and would
        // drop a link to a directory.
        if (entry.is_symlink() || entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(root).string());
    }
    // Sorted so the comparisons do not depend on the order the file system lists entries.
    std::sort(files.begin(), files.end());
    return files;
}

// Builds an archive of names that try to leave the extraction folder, with a link planted in the
// folder beforehand. It checks that nothing lands outside, what each name is cleaned to, and which
// items are reported as skipped.
TEST(ArchiveExtraction, HostileNamesStayInsideTheFolder) {
    TempDir root;
    const fs::path folder = root.Path() / "home/data/temp";
    const fs::path outside = root.Path() / "outside";
    fs::create_directories(folder);
    // Target of the planted link; it must stay empty after extraction.
    fs::create_directories(outside);
    // A link an earlier run (or someone else) left in the folder.
    fs::create_directory_symlink(outside, folder / "escape");
    const fs::path archive = root.Path() / "hostile.zip";
    // Each item is {name, content, mode}; a mode of 0 means the item has no Unix mode.
    ASSERT_TRUE(WriteZip(archive, {
                                      {"../outside1.txt", "x", kRegular},
                                      {"../../../outside/o2.txt", "x", 0},
                                      {"/abs/path.txt", "abs", 0},
                                      {"..\\..\\a.exe", "a", 0},
                                      {"C:\\x\\y.txt", "y", 0},
                                      {"a/../../../o3.txt", "o3", 0},
                                      {"a/..\\..\\outside/o4", "x", 0},
                                      {"D:../o5", "x", 0},
                                      {"..", "x", 0},
                                      {"link", "../outside", kLink},
                                      {"link/through.txt", "t", kRegular},
                                      {"escape/planted.txt", "x", kRegular},
                                      {"fifo", "", S_IFIFO | 0644},
                                      {"dir/", "", S_IFDIR | 0755},
                                      {"dup.txt", "first", kRegular},
                                      {"dup.txt", "second", kRegular},
                                  }));
    // The folder is passed with a trailing separator, as every caller in these tests does.
    const ExtractResult result = ExtractArchiveItems(archive.wstring(), folder.wstring() + L"/");
    EXPECT_TRUE(result.opened);
    // Covers both the ".." names and "escape/planted.txt", which would reach this folder through
    // the planted link.
    EXPECT_TRUE(fs::is_empty(outside));
    // Names that clean to something safe land inside the folder: "..\\..\\a.exe" becomes a.exe and
    // "C:\\x\\y.txt" becomes x/y.txt. "escape" is only the planted link, and "link" is a real
    // directory made for link/through.txt, because the link item itself was refused.
    EXPECT_EQ(FilesBelow(root.Path()),
              (std::vector<std::string>{"home/data/temp/a.exe", "home/data/temp/abs/path.txt",
                                        "home/data/temp/dup.txt", "home/data/temp/escape",
                                        "home/data/temp/link/through.txt", "home/data/temp/o3.txt",
                                        "home/data/temp/x/y.txt", "hostile.zip"}));
    // A directory item is created even though it has no content.
    EXPECT_TRUE(fs::is_directory(folder / "dir"));
    // The link item was not written as a link; "link" exists only as the directory above.
    EXPECT_FALSE(fs::is_symlink(folder / "link"));
    // A duplicate name is overwritten by the later item.
    EXPECT_EQ(Testing::ReadFile(folder / "dup.txt"), "second");
    EXPECT_EQ(Testing::ReadFile(folder / "x/y.txt"), "y");
    // The skipped list holds the stored names, not the cleaned ones. It gains names still holding
    // ".." after cleaning ("D:../o5" cleans to "../o5"), the link and FIFO items, and a path that
    // runs through a link already in the folder. It is sorted so the check does not depend on
    // archive order.
    std::vector<std::wstring> skipped = result.skipped;
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::wstring>{
                           L"..", L"../../../outside/o2.txt", L"../outside1.txt", L"D:../o5",
                           L"a/..\\..\\outside/o4", L"escape/planted.txt", L"fifo", L"link"}));
    // One entry per path, for the file written last.
    EXPECT_EQ(std::count_if(
                  result.files.begin(), result.files.end(),
                  [&](const ExtractedFile& f) { return f.path == (folder / "dup.txt").wstring(); }),
              1);
}

// Checks three cases. An archive that cannot be opened at all makes ExtractArchive return false. A
// file with one corrupt item still opens, skips that item and extracts the rest.
TEST(ArchiveExtraction, DamagedArchives) {
    TempDir root;
    const fs::path whole = root.Path() / "whole.zip";
    ASSERT_TRUE(WriteZip(whole, {{"first.txt", std::string(5000, 'f'), 0, true},
                                 {"second.txt", std::string(5000, 's'), 0, true}}));
    // The whole archive's bytes, reused below both for the half-length copy and for the one-byte
    // corruption.
    std::string bytes = Testing::ReadFile(whole);

    // Cut short: the directory at its end is gone, so nothing opens.
    std::ofstream(root.Path() / "cut.zip", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(ExtractArchive((root.Path() / "cut.zip").wstring(), root.Path().wstring()));
    // A path that does not exist fails the same way as a damaged archive.
    EXPECT_FALSE(ExtractArchive((root.Path() / "none.zip").wstring(), root.Path().wstring()));
    std::ofstream(root.Path() / "text.zip") << "<html>not found</html>";
    // A file that is not an archive at all, such as an error page saved in its place.
    EXPECT_FALSE(ExtractArchive((root.Path() / "text.zip").wstring(), root.Path().wstring()));

    // One damaged byte in the first item's data: its checksum fails, and the
    // file is not left behind; the second item is fine.
    const std::size_t data = bytes.find(std::string(100, 'f'));
    ASSERT_NE(data, std::string::npos);
    // Offset 10 lands inside that run, so the change hits item data and not a header.
    bytes[data + 10] = 'X';
    std::ofstream(root.Path() / "bad.zip", std::ios::binary) << bytes;
    const fs::path out = root.Path() / "out";
    fs::create_directory(out);
    const ExtractResult result =
        ExtractArchiveItems((root.Path() / "bad.zip").wstring(), out.wstring());
    // The central directory is intact, so the archive still counts as opened even though one item
    // fails.
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.skipped, (std::vector<std::wstring>{L"first.txt"}));
    EXPECT_EQ(FilesBelow(out), (std::vector<std::string>{"second.txt"}));
}

// Checks that StartExtractedProgram runs only the path the extraction was asked to hold, only when
// that extraction wrote it, and only while the same file is still in place.
TEST(ArchiveExtraction, StartsOnlyTheProgramItWrote) {
    TempDir root;
    const fs::path folder = root.Path() / "temp";
    fs::create_directory(folder);
    const fs::path marker = root.Path() / "marker";
    // The script writes its own path to the marker when run; the final check reads the marker to
    // see which program started.
    const std::string script = Testing::MarkerScript(marker);
    const fs::path archive = root.Path() / "a.zip";
    // Made without Unix modes, as on Windows: the program is made executable.
    ASSERT_TRUE(WriteZip(archive, {{"tool", script, 0}, {"other", script, kProgram}}));
    // A program beside it that the archive did not bring.
    std::ofstream(folder / "stranger") << script;
    // owner_all makes the stranger executable, so refusing it cannot be put down to missing
    // permissions.
    fs::permissions(folder / "stranger", fs::perms::owner_all);

    const std::wstring base = folder.wstring() + L"/";
    // The file exists and is executable but came from outside the archive.
    EXPECT_FALSE(StartExtractedProgram(
        ExtractArchiveItems(archive.wstring(), base, base + L"stranger"), base + L"stranger"));
    // The requested program is not in the archive, so nothing was written under that name.
    EXPECT_FALSE(StartExtractedProgram(
        ExtractArchiveItems(archive.wstring(), base, base + L"missing"), base + L"missing"));
    // Only the program the extraction was asked to hold.
    EXPECT_FALSE(StartExtractedProgram(ExtractArchiveItems(archive.wstring(), base, base + L"tool"),
                                       base + L"other"));
    // Kept so it can be started after its file has been tampered with.
    const ExtractResult result = ExtractArchiveItems(archive.wstring(), base, base + L"other");
    // A file put in the program's place after extraction is not started.
    fs::remove(folder / "other");
    // Same content and the same permissions as the extracted file, yet it is refused below;
    // matching path, bytes and mode is not enough.
    std::ofstream(folder / "other") << script;
    fs::permissions(folder / "other", fs::perms::owner_all);
    EXPECT_FALSE(StartExtractedProgram(result, base + L"other"));
    // Nor one that became a link.
    fs::remove(folder / "other");
    // The link points at the executable stranger.
    fs::create_symlink(folder / "stranger", folder / "other");
    EXPECT_FALSE(StartExtractedProgram(result, base + L"other"));
    // None of the refused starts ran a script.
    EXPECT_FALSE(fs::exists(marker));

    // "tool" was stored with mode 0, so a successful start shows that the extraction made it
    // executable.
    ASSERT_TRUE(StartExtractedProgram(ExtractArchiveItems(archive.wstring(), base, base + L"tool"),
                                      base + L"tool"));
    EXPECT_EQ(Testing::WaitForFileText(marker), (folder / "tool").string());
}

// Sets the uncompressed size `name`'s local and central headers declare.
void SetDeclaredSize(std::string& zip, const std::string& name, std::uint32_t size) {
    // Byte offsets of one header kind, counted from the start of its signature.
    struct Header {
        const char* signature;
        std::size_t size_at, name_length_at, name_at;
    };
    // ZIP application note 4.3.7 (local file header) and 4.3.12 (central
    // directory header).
    static constexpr Header kHeaders[] = {{"PK\x03\x04", 22, 26, 30}, {"PK\x01\x02", 24, 28, 46}};
    // Reads a little-endian field of `bytes` bytes; for example, bytes 0x05 0x00 read as 5.
    const auto field = [&](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        // Walks from the highest byte down, shifting earlier bytes up by 8 bits each time.
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | static_cast<std::uint8_t>(zip[at + static_cast<std::size_t>(i)]);
        return value;
    };
    // Both header kinds are patched, so the local header and the central directory declare the
    // same size.
    for (const Header& header : kHeaders) {
        // Stepping 4 past each hit finds every occurrence of the signature. An occurrence whose
        // name field does not match is left alone.
        for (std::size_t at = zip.find(header.signature); at != std::string::npos;
             at = zip.find(header.signature, at + 4)) {
            // Compares the header's declared name length against the whole name, so only an exact
            // name match is patched.
            if (zip.compare(at + header.name_at, field(at + header.name_length_at, 2), name) != 0)
                continue;
            // Writes the size little-endian; for example, 100 becomes 0x64, 0, 0, 0.
            for (std::size_t i = 0; i < 4; ++i)
                zip[at + header.size_at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        }
    }
}

// Each case breaks one bound or lies about a size. Every case must leave no files, record no
// extracted files and start nothing. The over-limit cases must also remove every folder they made.
TEST(ArchiveLimits, HostileArchivesLeaveNothingAndStartNothing) {
    constexpr std::size_t kItem = 4096;
    constexpr std::size_t kTotal = 6000;
    // Bounds are {total bytes, bytes per item, item count}: 6000, 4096 and 3.
    const ExtractLimits limits{kTotal, kItem, 3};
    // The script's content matters only for its size; it targets /dev/null, so a start would leave
    // no trace.
    const std::string script = Testing::MarkerScript("/dev/null");
    struct Case {
        const char* what;
        std::vector<ZipItem> items;
        // Null means the archive is left as WriteZip wrote it.
        const char* lie = nullptr; // the item whose declared size is set to `declared`
        std::uint32_t declared = 0;
        // False marks the cases that fail on their checksum rather than on a bound.
        bool over_limit = true;
    };
    const Case cases[] = {
        // A megabyte of zeros packs into about a kilobyte.
        {"item past its bound", {{"tool", std::string(1 << 20, '\0')}}},
        {"total past its bound",
         {{"tool", script + std::string(kItem - script.size(), '#')},
          {"notes", std::string(2000, 'n')}}},
        {"too many items", {{"tool", script}, {"a", "a"}, {"b", "b"}, {"c", "c"}}},
        // The folders it made go with the files; the one that was there stays.
        {"total past its bound, in folders",
         {{"sub/dir/", ""},
          {"sub/dir/deeper/one", std::string(2000, '1')},
          {"kept/two", std::string(kItem, 'x')}}},
        // The data runs past its declared size: the reader stops there and
        // the checksum fails.
        {"declared size too small", {{"tool", std::string(kItem, 'x')}}, "tool", 100, false},
        // Its data ends before its declared size.
        {"declared size too large", {{"tool", script}}, "tool", kItem, false},
    };
    for (const Case& c : cases) {
        TempDir root;
        const fs::path folder = root.Path() / "temp";
        // "kept" exists before extraction, so the over-limit cases can show that a folder that was
        // already there survives.
        fs::create_directories(folder / "kept");
        const fs::path archive = root.Path() / "a.zip";
        ASSERT_TRUE(WriteZip(archive, c.items)) << c.what;
        if (c.lie) {
            std::string bytes = Testing::ReadFile(archive);
            SetDeclaredSize(bytes, c.lie, c.declared);
            // Truncates before writing so the patched bytes fully replace the old file.
            std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
        }
        const std::wstring base = folder.wstring() + L"/";
        const ExtractResult result =
            ExtractArchiveItems(archive.wstring(), base, base + L"tool", limits);
        EXPECT_TRUE(result.opened) << c.what;
        // For the "total past its bound" case, the tool's 4096 bytes plus the notes' 2000 come to
        // 6096, above 6000.
        EXPECT_EQ(result.over_limit, c.over_limit) << c.what;
        // ExtractArchive returns false only when a bound is passed. An item that fails its
        // checksum still lets it return true.
        EXPECT_EQ(ExtractArchive(archive.wstring(), folder.wstring(), limits), !c.over_limit)
            << c.what;
        // This holds for every case, including the checksum failures: the damaged item leaves no
        // file behind.
        EXPECT_TRUE(FilesBelow(folder).empty()) << c.what;
        if (c.over_limit) {
            std::vector<fs::path> left;
            // Directories are listed as well, so "sub", "sub/dir" and "kept/two" would all show up
            // here if left behind.
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                left.push_back(entry.path().lexically_relative(folder));
            EXPECT_EQ(left, std::vector<fs::path>{"kept"}) << c.what;
        }
        EXPECT_TRUE(result.files.empty()) << c.what;
        // Even the checksum cases, whose extraction returned true, must not start "tool".
        EXPECT_FALSE(StartExtractedProgram(result, base + L"tool")) << c.what;
    }
}

// An archive that meets each bound exactly must extract whole and run its program, so each bound
// allows its limit value itself.
TEST(ArchiveLimits, ArchiveAtTheBoundsExtractsWhole) {
    TempDir root;
    const fs::path folder = root.Path() / "temp";
    fs::create_directory(folder);
    const fs::path marker = root.Path() / "marker";
    const std::string script = Testing::MarkerScript(marker);
    const std::string notes(4096, 'n');
    // Sized so the three items add up to exactly 6000 bytes: 4096 for the notes, then the script,
    // then the rest.
    const std::string rest(6000 - notes.size() - script.size(), 'r');
    const fs::path archive = root.Path() / "a.zip";
    ASSERT_TRUE(WriteZip(archive, {{"notes", notes}, {"tool", script}, {"rest", rest, 0, true}}));
    const std::wstring base = folder.wstring() + L"/";
    const ExtractResult result =
        ExtractArchiveItems(archive.wstring(), base, base + L"tool", {6000, notes.size(), 3});
    EXPECT_FALSE(result.over_limit);
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"notes", "rest", "tool"}));
    // The last item's content arrives intact when the running total reaches the bound exactly.
    EXPECT_EQ(Testing::ReadFile(folder / "rest"), rest);
    ASSERT_TRUE(StartExtractedProgram(result, base + L"tool"));
    EXPECT_EQ(Testing::WaitForFileText(marker), (folder / "tool").string());
}

} // namespace
} // namespace Quillon

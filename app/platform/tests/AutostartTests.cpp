/*
 * Checks the autostart entry functions against a temporary home, so every path they build lands in
 * that home's config folder. The tests cover where an entry lives, a write, read and delete round
 * trip with the entry's keys, a write that fails when the autostart folder cannot be made, the
 * quoting of the Exec value, and a name with a line break.
 */
#include "app/platform/Autostart.h"

#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AutostartTest, WriteReadDelete) {
    QuillonTesting::TempHome home;
    const std::wstring name = L"Quillon";
    EXPECT_EQ(Quillon::GetAutostartPath(name),
              (home.ConfigHome() / "autostart" / "Quillon.desktop").string());
    EXPECT_FALSE(Quillon::ReadAutostart(name));
    EXPECT_TRUE(Quillon::DeleteAutostart(name)); // nothing to remove is no failure

    ASSERT_TRUE(Quillon::WriteAutostart(name, L"/opt/Quillon/quillon"));
    EXPECT_TRUE(Quillon::ReadAutostart(name));
    std::string entry = ReadAll(Quillon::GetAutostartPath(name));
    // rfind from position 0 returns 0 only when the entry starts with the group header.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nExec=\"/opt/Quillon/quillon\"\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Quillon\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    // Entries are kept per name, so a name that was never written reads as absent.
    EXPECT_FALSE(Quillon::ReadAutostart(L"Quillon Pro"));

    ASSERT_TRUE(Quillon::DeleteAutostart(name));
    EXPECT_FALSE(Quillon::ReadAutostart(name));
}

TEST(AutostartTest, AFolderThatCannotBeMadeFailsWithoutAnEntry) {
    QuillonTesting::TempHome home;
    std::filesystem::create_directories(home.ConfigHome());
    // A plain file sitting where the autostart folder should be makes creating that folder fail.
    std::ofstream(home.ConfigHome() / "autostart") << "a file, not a folder";
    EXPECT_FALSE(Quillon::WriteAutostart(L"Quillon", L"/opt/quillon"));
    EXPECT_FALSE(Quillon::ReadAutostart(L"Quillon"));
}

// In every expected value the program is wrapped in double quotes; a quote, dollar sign or
// backtick gets two backslashes before it, a backslash becomes four, and a percent sign is
// doubled.
TEST(AutostartTest, ExecValuesAreQuoted) {
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/opt/quillon", R"("/opt/quillon")"},
        {"/opt/my programs/quillon", R"("/opt/my programs/quillon")"},
        {"/opt/a\"b", R"("/opt/a\\"b")"},
        {"/opt/$HOME`x`", R"("/opt/\\$HOME\\`x\\`")"},
        {"/opt/a\\b", R"("/opt/a\\\\b")"},
        {"/opt/100%", R"("/opt/100%%")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quillon::QuoteExec(c.program), c.exec) << c.program;
}

TEST(AutostartTest, ALineBreakInTheNameCannotAddKeys) {
    QuillonTesting::TempHome home;
    ASSERT_TRUE(Quillon::WriteAutostart(L"Quillon\nHidden=true", L"/opt/quillon"));
    std::string entry = ReadAll(Quillon::GetAutostartPath(L"Quillon\nHidden=true"));
    // Had the line break been written through, the entry would hold a line starting with
    // Hidden=true.
    EXPECT_EQ(entry.find("\nHidden=true"), std::string::npos);
}

} // namespace

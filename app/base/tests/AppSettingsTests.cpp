/*
 * Tests the per-device settings store, DecimalValue and the path helpers. The store is
 * settings.ini under the config home in a folder named after the device name. The first read
 * creates it, while a write before that creates nothing. A garbled store reads as 0, and an
 * unusable one gives 1033 for the language. The path tests cover the XDG variables, the passwd
 * fallback, the program folder override, EnsureDirectory and PathComponentOf.
 */
#include "app/base/AppSettings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/base/AppPaths.h"
#include "app/base/IniFile.h"
#include "common/Installation.h"
#include "common/Utf.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;

class AppSettingsTest : public ::testing::Test {
protected:
    // Fixes the device name so that Store() names the same file the settings code uses, as the
    // first test checks against GetSettingsFilePath.
    void SetUp() override { Common::SetDeviceName(L"Corvane Q400"); }
    fs::path Store() const { return m_home.ConfigHome() / "Corvane Q400" / "settings.ini"; }
    void WriteStore(const std::string& bytes) {
        fs::create_directories(Store().parent_path());
        // Binary mode, so NUL bytes and stray CR or high bytes reach the disk exactly as given.
        std::ofstream(Store(), std::ios::binary) << bytes;
    }
    std::string ReadStore() const {
        std::ifstream in(Store(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    QuillonTesting::TempHome m_home;
};

TEST_F(AppSettingsTest, FirstReadCreatesTheStoreAndWritesNeedIt) {
    EXPECT_EQ(GetSettingsFilePath(), Store());
    // Writing before any read creates nothing, like writing to a missing key.
    WriteLanguageSetting(1046);
    EXPECT_FALSE(fs::exists(Store()));

    // Reading an existing but empty store or a missing key gives 0, unlike the 1033 that an
    // unusable store gives.
    EXPECT_EQ(ReadLanguageSetting(), 0);
    EXPECT_TRUE(fs::exists(Store()));
    EXPECT_EQ(ReadLanguageSetting(), 0); // store there, value not yet

    WriteLanguageSetting(1046);
    WriteAppSetting(kSettingExitMode, L"7");
    EXPECT_EQ(ReadLanguageSetting(), 1046);
    EXPECT_EQ(ReadAppSetting(kSettingExitMode), 7);
    WriteAppSetting(kSettingExitMode, L"1");
    EXPECT_EQ(ReadAppSetting(kSettingExitMode), 1);
    EXPECT_EQ(ReadLanguageSetting(), 1046);
    // Parses the raw file to check that both keys sit under [Settings] with the names LCID and
    // exit_mode.
    const IniFile stored(ReadStore());
    EXPECT_EQ(stored.GetValue(L"Settings", L"LCID").value_or(L""), L"1046");
    EXPECT_EQ(stored.GetValue(L"Settings", L"exit_mode").value_or(L""), L"1");
}

TEST_F(AppSettingsTest, ExitModeReadCreatesTheStoreToo) {
    EXPECT_EQ(ReadAppSetting(kSettingExitMode), 0);
    EXPECT_TRUE(fs::exists(Store()));
}

TEST_F(AppSettingsTest, GarbledStoreReadsDefaultsAndTakesNewValues) {
    // The length is passed explicitly because the bytes begin with a NUL, which would otherwise
    // end the string.
    WriteStore(std::string("\0\xff\xfe[[[=\n\x80LCID\n", 14));
    EXPECT_EQ(ReadLanguageSetting(), 0);
    EXPECT_EQ(ReadAppSetting(kSettingExitMode), 0);
    WriteLanguageSetting(2052);
    EXPECT_EQ(ReadLanguageSetting(), 2052);

    // The values follow DecimalValue: "abc" gives 0, while " 12xyz" skips the space and stops at
    // the x, giving 12.
    WriteStore("[Settings]\nLCID=abc\nexit_mode= 12xyz\n");
    EXPECT_EQ(ReadLanguageSetting(), 0);
    EXPECT_EQ(ReadAppSetting(kSettingExitMode), 12);
}

TEST_F(AppSettingsTest, UnusableStoreGivesTheFailureDefaults) {
    // A folder where the file should be: the store can be neither opened nor made.
    fs::create_directories(Store());
    // 1033 here but 0 for an empty store, so the language can tell "unusable" from "never set".
    EXPECT_EQ(ReadLanguageSetting(), 1033);
    EXPECT_EQ(ReadAppSetting(kSettingExitMode), 0);
    WriteLanguageSetting(2052);
    // The failed write leaves the folder in place and does not replace it with a file.
    EXPECT_TRUE(fs::is_directory(Store()));
}

TEST_F(AppSettingsTest, EachDeviceNameHasItsOwnStore) {
    ReadLanguageSetting();
    WriteLanguageSetting(2052);
    // The "/" in the name becomes "_" in the folder name, so it cannot create a subfolder.
    Common::SetDeviceName(L"Other/Keyboard");
    EXPECT_EQ(ReadLanguageSetting(), 0);
    EXPECT_TRUE(fs::exists(m_home.ConfigHome() / "Other_Keyboard" / "settings.ini"));
    Common::SetDeviceName(L"Corvane Q400");
    EXPECT_EQ(ReadLanguageSetting(), 2052);
}

// DecimalValue skips leading spaces and takes an optional sign. It stops at the first
// non-ASCII-digit and clamps to the int range, so 99999999999 gives 2147483647 and an Arabic-Indic
// digit gives 0.
TEST(DecimalValue, ReadsTheLeadingNumber) {
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"1046", 1046},
        {L"", 0},
        {L"x12", 0},
        {L"12x", 12},
        {L"  -3", -3},
        {L"+7", 7},
        {L"99999999999", 2147483647},
        {L"-99999999999", -2147483647 - 1},
        {L"٣", 0}, // only ASCII digits count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalValue(c.text), c.value) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(AppPaths, FoldersFollowTheXdgVariablesAndTheDeviceName) {
    QuillonTesting::TempHome home;
    Common::SetDeviceName(L"Corvane 键盘");
    const std::wstring data = Common::Utf8ToWide(home.DataHome().string());
    EXPECT_EQ(GetDataFolder(), data + L"/Corvane 键盘 Files/");
    EXPECT_EQ(GetDatabaseFolder(), data + L"/Corvane 键盘 Files/db/");
    EXPECT_EQ(GetDownloadFolder(), data + L"/Corvane 键盘 Files/temp/");

    QuillonTesting::ScopedEnv env;
    env.Unset("XDG_DATA_HOME");
    // A relative XDG_CONFIG_HOME is ignored, and the fallback is HOME/.config. With XDG_DATA_HOME
    // unset, the data folder falls back to HOME/.local/share.
    env.Set("XDG_CONFIG_HOME", "relative/ignored");
    const std::wstring homeText = Common::Utf8ToWide(home.Home().string());
    EXPECT_EQ(GetDataFolder(), homeText + L"/.local/share/Corvane 键盘 Files/");
    EXPECT_EQ(GetSettingsFolder(), homeText + L"/.config/Corvane 键盘/");

    // Without HOME the account's home is used, never a folder all users share.
    env.Unset("HOME");
    // The expected home comes from the passwd entry of the current user id.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(GetDataFolder(),
              Common::Utf8ToWide(account->pw_dir) + L"/.local/share/Corvane 键盘 Files/");
}

TEST(AppPaths, ProgramFolderHoldsTheExecutable) {
    const std::wstring folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_TRUE(fs::exists(fs::path(Common::WideToUtf8(folder)) / "quillon_base_tests"));
    EXPECT_EQ(GetConfigFilePath(), folder + L"config.xml");
    EXPECT_EQ(GetLanguageFilePath(2052), folder + L"language/2052.lan");
    EXPECT_EQ(GetSkinFolder(), folder + L"skins/theme1/");
    // The toolkit's program folder is the one: data files and skins agree.
    Common::SetProgramFolder(L"/opt/quillon");
    EXPECT_EQ(GetLanguageFilePath(1046), L"/opt/quillon/language/1046.lan");
    EXPECT_EQ(GetSkinFolder(), L"/opt/quillon/skins/theme1/");
    Common::SetProgramFolder(L"");
    EXPECT_EQ(GetProgramFolder(), folder);
}

TEST(AppPaths, EnsureDirectoryMakesEveryParent) {
    QuillonTesting::TempDir dir;
    const fs::path deep = dir.Path() / "A" / "B" / "C";
    EXPECT_TRUE(EnsureDirectory(Common::Utf8ToWide(deep.string())));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(EnsureDirectory(Common::Utf8ToWide(deep.string() + "/")));
    const fs::path file = dir.WriteFile("plain", "x");
    // Fails when a path component is an existing regular file, both below it and at the path
    // itself.
    EXPECT_FALSE(EnsureDirectory(Common::Utf8ToWide((file / "sub").string())));
    EXPECT_FALSE(EnsureDirectory(Common::Utf8ToWide(file.string())));
}

TEST(AppPaths, PathComponents) {
    EXPECT_EQ(PathComponentOf(L"Corvane"), L"Corvane");
    EXPECT_EQ(PathComponentOf(L"a/b"), L"a_b");
    // ".." gets a "_" prefix so it cannot point to the parent, and an empty name becomes "_".
    EXPECT_EQ(PathComponentOf(L".."), L"_..");
    EXPECT_EQ(PathComponentOf(L""), L"_");
}

} // namespace
} // namespace Quillon

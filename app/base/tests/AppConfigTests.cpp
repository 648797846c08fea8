/*
 * Checks LoadDeviceName against config.xml files. It returns true only for parseable XML with a
 * software element directly under config, and then sets the device name from that element's name
 * attribute, with entities decoded and non-ASCII text kept. A missing attribute gives an empty
 * name. On false the earlier name is left untouched. Further cases cover a wide non-ASCII path and
 * the shipped file.
 */
#include "app/base/AppConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/base/AppPaths.h"
#include "common/Installation.h"
#include "common/Utf.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

TEST(AppConfig, DeviceNameComesFromTheSoftwareElement) {
    QuillonTesting::TempDir dir;
    // Each case gives the file text, the expected return value and the device name expected
    // afterwards.
    const struct {
        const char* what;
        const char* text; // nullptr: no file at all
        bool read;
        const wchar_t* name; // the device name afterwards
    } cases[] = {
        {"no file", nullptr, false, L"before"},
        {"not xml", "this is not xml", false, L"before"},
        {"no software element", "<config><device.info/></config>", false, L"before"},
        {"software outside config", "<other><software name=\"X\"/></other>", false, L"before"},
        {"named",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><device.info>"
         "<keyboard name=\"Q400\"/></device.info><software name=\"Corvane &amp; Co 键盘\" "
         "version=\"1.0.3\"><website url=\"http://x\"/></software></config>",
         true, L"Corvane & Co 键盘"},
        {"empty name", "<config><software name=\"\"/></config>", true, L""},
        {"no name attribute", "<config><software/></config>", true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset before every case, so a remaining "before" proves that a failed read wrote
        // nothing.
        Common::SetDeviceName(L"before");
        // The "no file" case passes a path inside the temp folder that is never created.
        const auto path = c.text ? dir.WriteFile("config.xml", c.text) : dir.Path() / "none.xml";
        EXPECT_EQ(LoadDeviceName(path), c.read);
        EXPECT_EQ(Common::GetDeviceName(), c.name);
    }
}

TEST(AppConfig, AWidePathOutsideAsciiIsRead) {
    QuillonTesting::TempDir dir;
    const auto folder = dir.Path() / "Programas Corvane 键盘";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "config.xml") << "<config><software name=\"Q\"/></config>";
    Common::SetDeviceName(L"before");
    // The path goes through the wide-string overload, which must turn it back into UTF-8 to open
    // the folder with the Chinese name.
    EXPECT_TRUE(LoadDeviceName(Common::Utf8ToWide((folder / "config.xml").string())));
    EXPECT_EQ(Common::GetDeviceName(), L"Q");
}

TEST(AppConfig, TheShippedConfigNamesTheInstallation) {
    const std::filesystem::path path = Common::WideToUtf8(GetConfigFilePath());
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "config.xml is not in the runtime folder yet";
    }
    // Emptied first, so a non-empty name afterwards can only come from this read.
    Common::SetDeviceName(L"");
    EXPECT_TRUE(LoadDeviceName(path));
    EXPECT_FALSE(Common::GetDeviceName().empty());
}

} // namespace
} // namespace Quillon

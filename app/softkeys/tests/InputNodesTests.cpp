/*
 * Tests how the keyboard's input nodes are found and checked. HID device directory names are
 * matched against vendor and product ids, and a fake sysfs tree is built from symlinks in a
 * temporary directory so that FindKeyboardEventNodes, EvdevKeyFilter and UinputDriverSetup can be
 * pointed at its sys and dev roots instead of the system ones. The other cases check three things:
 * how InstallDriver decides to install and when it explains itself, using the simulated setup;
 * that a missing helper is reported; and how the ids are read from the modes in config.xml.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/softkeys/DriverSetup.h"
#include "app/softkeys/EvdevKeyFilter.h"
#include "app/softkeys/InputNodes.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SoftKeyServices.h"
#include "tools/testing/LogCapture.h"
#include "tools/testing/TestEnvironment.h"

namespace {

using namespace Quillon;
namespace fs = std::filesystem;

// A name must have a bus field, then the vid and pid in hex, then a dot and an instance suffix.
// Bus 0003 and 0005 both match, and so does a hex suffix like 000A. A wrong pid or vid fails, as
// does a missing suffix, a five-digit suffix, a non-HID name, or a bus field that is not hex.
TEST(InputNodes, HidDeviceNames) {
    const UsbIds q400{0x37F1, 0x4A01};
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"0003:37F1:4A01.0005", true},
        {"0005:37F1:4A01.000A", true},
        {"0003:37F1:4A02.0005", false},
        {"0003:37F2:4A01.0005", false},
        {"0003:37F1:4A01", false},
        {"0003:37F1:4A01.00050", false},
        {"input5", false},
        {"zzzz:37F1:4A01.0005", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsHidDeviceName(c.name, q400), c.matches) << c.name;
    }
}

// A sysfs tree with the keyboard's two input devices below its HID device,
// another keyboard, and a non-event entry.
class FakeSysfs : public ::testing::Test {
protected:
    // event3 and event4 sit under two interfaces with the same ids (HID instances .0001 and
    // .0002). event7 sits under other ids. mouse0 shares event3's input directory but is not an
    // event entry, so it must be skipped.
    void SetUp() override {
        const fs::path devices = dir.Path() / "sys/devices/pci0000:00/usb1";
        Add("event3", devices / "1-1/1-1:1.0/0003:37F1:4A01.0001/input/input5/event3");
        Add("event4", devices / "1-1/1-1:1.1/0003:37F1:4A01.0002/input/input6/event4");
        Add("event7", devices / "1-2/1-2:1.0/0003:046D:C31C.0003/input/input9/event7");
        Add("mouse0", devices / "1-1/1-1:1.0/0003:37F1:4A01.0001/input/input5/mouse0");
    }

    // Each class/input entry is a symlink into the devices tree, as in real sysfs. Calling
    // create_directories on the class directory again each time does nothing once it exists.
    void Add(const std::string& name, const fs::path& target) {
        fs::create_directories(target);
        fs::create_directories(dir.Path() / "sys/class/input");
        fs::create_directory_symlink(target, dir.Path() / "sys/class/input" / name);
    }

    // Nothing exists under the dev root until a test writes a file there, so node paths can be
    // computed without the nodes being openable.
    std::string Sys() const { return (dir.Path() / "sys").string(); }
    std::string Dev() const { return (dir.Path() / "dev").string(); }

    QuillonTesting::TempDir dir;
};

// Each expected path is the dev root plus input/<name>, in sysfs order. The second id pair has no
// entry and adds nothing. Ids that match nothing, and a sysfs root that does not exist, both give
// an empty list rather than an error.
TEST_F(FakeSysfs, FindsTheEventNodesOfTheKeyboardOnly) {
    const std::vector<std::string> nodes =
        FindKeyboardEventNodes({{0x37F1, 0x4A01}, {0x37F1, 0x4A02}}, Sys(), Dev());
    EXPECT_EQ(nodes, (std::vector<std::string>{Dev() + "/input/event3", Dev() + "/input/event4"}));
    EXPECT_TRUE(FindKeyboardEventNodes({{0x37F1, 0x4A03}}, Sys(), Dev()).empty());
    EXPECT_TRUE(FindKeyboardEventNodes({{0x37F1, 0x4A01}}, Sys() + "/missing", Dev()).empty());
}

// The key filter says which event node it could not read and why: one is
// missing, the other is a plain file.
TEST_F(FakeSysfs, KeyFilterLogsTheNodesItCannotRead) {
    // event4 becomes an empty plain file, while event3 is never created. The two nodes therefore
    // fail for different reasons, and each reason appears in its own log line, in node order.
    dir.WriteFile("dev/input/event4", "");
    QuillonTesting::LogCapture log;
    EvdevKeyFilter filter({{0x37F1, 0x4A01}}, std::make_shared<RecordingDevice>(), Sys(), Dev());
    ASSERT_TRUE(filter.Open());
    // Open succeeds on the recording device, but with both nodes unreadable AttachDevices returns
    // false.
    EXPECT_FALSE(filter.AttachDevices());
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"device: key filter: cannot read key events from " + Dev() +
                                            "/input/event3: No such file or directory",
                                        "device: key filter: cannot read key events from " + Dev() +
                                            "/input/event4: not an event device"}));
    filter.Close();
}

TEST_F(FakeSysfs, UsableNeedsTheVirtualDeviceAndEveryPresentKeyboardNode) {
    // An empty regular file at the uinput path is enough to count as the virtual device here. No
    // real uinput is needed.
    const std::string uinput = dir.WriteFile("dev/uinput", "").string();
    // The helper path never exists. These IsUsable cases pass regardless, so usability does not
    // depend on the helper.
    const std::string helper = "/nonexistent/quillon-driver";
    // The keyboard with ids 4A03 is not plugged in: only uinput counts.
    UinputDriverSetup absentKeyboard({{0x37F1, 0x4A03}}, helper, "", uinput, Sys(), Dev());
    EXPECT_TRUE(absentKeyboard.IsUsable());
    UinputDriverSetup noUinput({{0x37F1, 0x4A03}}, helper, "", uinput + ".missing", Sys(), Dev());
    EXPECT_FALSE(noUinput.IsUsable());
    // The keyboard is present but its nodes cannot be opened (none exist).
    UinputDriverSetup present({{0x37F1, 0x4A01}}, helper, "", uinput, Sys(), Dev());
    // Once the keyboard's ids are present in sysfs, IsUsable needs every one of its event nodes.
    // Plain files at both paths are enough to turn it true.
    EXPECT_FALSE(present.IsUsable());
    dir.WriteFile("dev/input/event3", "");
    dir.WriteFile("dev/input/event4", "");
    EXPECT_TRUE(present.IsUsable());
}

// virtual_device and keyboard_nodes set what the simulated setup reports as usable, and
// installable says whether installing helps. Traced row by row: already usable gives true with no
// install and no message. Nothing usable but installable gives one install, true, and no message.
// A failed install without the virtual device gives false and a message. A present virtual device
// with refused nodes gives one install and true, but still a message.
TEST(DriverCheck, InstallsOnlyWhenNeededAndFailsOnlyWithoutTheVirtualDevice) {
    const struct {
        bool virtual_device;
        bool keyboard_nodes;
        bool installable;
        bool result;
        int installs;
        bool says_why;
    } cases[] = {
        {true, true, false, true, 0, false},
        {false, false, true, true, 1, false},
        {false, true, false, false, 1, true},
        // The keyboard's nodes refuse, the virtual device is there: the
        // program runs and no key is withheld.
        {true, false, false, true, 1, true},
    };
    for (const auto& c : cases) {
        SimDriverSetup setup;
        setup.SetUsable(c.virtual_device, c.keyboard_nodes);
        setup.SetInstallable(c.installable);
        std::string message;
        EXPECT_EQ(InstallDriver(setup, message), c.result);
        EXPECT_EQ(setup.GetInstallCount(), c.installs);
        EXPECT_EQ(!message.empty(), c.says_why) << message;
    }
}

TEST(DriverCheck, MissingHelperIsReportedWithItsPath) {
    // With no ids and all three paths nonexistent, InstallDriver fails. The message must name the
    // helper's path so the user can see what is missing.
    UinputDriverSetup setup({}, "/nonexistent/quillon-driver", "/nonexistent/config.xml",
                            "/nonexistent/uinput");
    std::string message;
    EXPECT_FALSE(InstallDriver(setup, message));
    EXPECT_NE(message.find("/nonexistent/quillon-driver"), std::string::npos) << message;
}

TEST(KeyboardIds, ReadFromTheModesOfConfigXml) {
    // The comparison is by order and length, so both the order in which modes are read and the
    // number of distinct ids matter.
    const auto same = [](const std::vector<UsbIds>& got, const std::vector<UsbIds>& want) {
        return std::equal(
            got.begin(), got.end(), want.begin(), want.end(),
            [](const UsbIds& a, const UsbIds& b) { return a.vid == b.vid && a.pid == b.pid; });
    };
    EXPECT_TRUE(same(ReadKeyboardIds(QuillonTesting::RuntimeDir() / "config.xml"),
                     {{0x37F1, 0x4A01}, {0x37F1, 0x4A02}, {0x37F1, 0x4A03}}));

    QuillonTesting::TempDir dir;
    // vid and pid are read as hex in either case and with or without leading zeros, so "1a2b"/"3c"
    // and "1A2B"/"003C" both give 0x1A2B/0x3C. That repeat in the second keyboard element appears
    // once. Modes are dropped if they have a "0x" prefix, a value over 16 bits, or no vid. A pid
    // of "0" is kept.
    const fs::path config = dir.WriteFile(
        "config.xml", "<config><device.info>"
                      "<keyboard><mode vid=\"1a2b\" pid=\"3c\"/><mode vid=\"0x12\" pid=\"1\"/>"
                      "<mode vid=\"12345\" pid=\"1\"/><mode pid=\"1\"/></keyboard>"
                      "<keyboard><mode vid=\"1A2B\" pid=\"003C\"/><mode vid=\"FFFF\" pid=\"0\"/>"
                      "</keyboard></device.info></config>");
    EXPECT_TRUE(same(ReadKeyboardIds(config), {{0x1A2B, 0x3C}, {0xFFFF, 0}}));
    // A missing file yields an empty list, not a failure.
    EXPECT_TRUE(ReadKeyboardIds(dir.Path() / "missing.xml").empty());
}

} // namespace

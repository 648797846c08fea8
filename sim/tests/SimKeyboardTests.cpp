// The simulated Q400 itself: enumeration in each mode, hot-plug, the transfer
// log, the set of simulated back ends and the hot-plug pipe.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <future>

#include "app/device/HidapiBackend.h"
#include "sim/SimControl.h"
#include "sim/SimHidBackend.h"
#include "sim/SimServices.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

using QuillonTesting::ReadLines;

// Each case attaches a fresh keyboard in one mode and checks that every enumerated path contains
// that mode's identifier string, carries vendor 0x37F1 and opens; interfaces on page 0xFF01 number
// two in modes 0 and 1 and one in mode 2.
TEST(SimKeyboard, EnumeratesEachModeLikeTheKernelNamesIt) {
    struct Case {
        int mode;
        const char* hid_id;
        std::size_t interfaces;
    };
    for (const Case& c : {Case{0, "0003:37F1:4A01", 5}, Case{1, "0003:37F1:4A02", 5},
                          Case{2, "0005:37F1:4A03", 3}}) {
        auto keyboard = std::make_shared<SimKeyboard>(Q400Description());
        ASSERT_TRUE(keyboard->Attach(c.mode));
        SimHidBackend backend(keyboard);
        const auto list = backend.Enumerate();
        ASSERT_EQ(list.size(), c.interfaces);
        int vendor = 0;
        for (const HidInterfaceInfo& info : list) {
            EXPECT_NE(info.path.find(c.hid_id), std::string::npos) << info.path;
            EXPECT_EQ(info.vid, 0x37F1);
            vendor += info.usage_page == 0xFF01 ? 1 : 0;
            EXPECT_NE(backend.Open(info.path), nullptr);
        }
        EXPECT_EQ(vendor, c.mode == 2 ? 1 : 2);
    }
    // An unknown mode is refused, and a keyboard never attached enumerates nothing.
    auto keyboard = std::make_shared<SimKeyboard>(Q400Description());
    EXPECT_FALSE(keyboard->Attach(7));
    EXPECT_TRUE(SimHidBackend(keyboard).Enumerate().empty());
}

// Attaching again in the same mode counts as a replug: handles and paths from before stop working,
// while a newly enumerated path accepts the same report.
TEST(SimKeyboard, ReplugGivesNewPathsAndKillsOldHandles) {
    auto keyboard = std::make_shared<SimKeyboard>(Q400Description());
    keyboard->Attach(0);
    SimHidBackend backend(keyboard);
    // The third interface, the one the logging test records as main.
    const std::string old_path = backend.Enumerate()[2].path;
    auto old_device = backend.Open(old_path);
    keyboard->Attach(0); // replug
    // Only the first two bytes are given; the other six are zero.
    const std::uint8_t report[8] = {7, 0xF7};
    // The old handle belongs to the previous attachment, so its transfer is refused with -1
    // instead of a byte count.
    EXPECT_EQ(old_device->SendFeature(report), -1);
    EXPECT_EQ(backend.Open(old_path), nullptr);
    auto fresh = backend.Open(backend.Enumerate()[2].path);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->SendFeature(report), 8);
}

// Switches the numeric locale to one with a decimal comma, where the machine
// has one, the way a desktop program inherits it from its environment.
class CommaLocale {
public:
    // The old name is copied into a string because later setlocale calls may overwrite the
    // returned text; if no candidate exists, the locale stays as it was.
    CommaLocale() : m_old(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr) {
                return;
            }
        }
    }
    // Restores the saved locale so later tests do not inherit the decimal comma.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_old.c_str()); }

private:
    std::string m_old;
};

// Timestamps must keep a dot under a decimal-comma locale: 1532118 us is logged as 1532.118, and
// 16000 us more as 1548.118; each line then names the transfer, the interface role and the bytes
// in lowercase hex.
TEST(SimKeyboard, LogsEveryTransferInTheDocumentedFormat) {
    CommaLocale locale;
    QuillonTesting::TempDir dir;
    const auto log = dir.Path() / "q400.log";
    VirtualClock clock;
    auto keyboard = std::make_shared<SimKeyboard>(Q400Description(), clock);
    ASSERT_TRUE(keyboard->SetLogFile(log.string()));
    keyboard->Attach(0);
    SimHidBackend backend(keyboard);
    const auto list = backend.Enumerate();
    // list[2] is logged as main and list[3] as aux.
    auto main = backend.Open(list[2].path);
    auto aux = backend.Open(list[3].path);

    clock.AdvanceUs(1532118);
    const std::uint8_t light[8] = {0x07, 0xF7, 0x00, 0x00, 0x00, 0x02, 0x03, 0x00};
    main->SendFeature(light);
    clock.AdvanceUs(16000);
    const std::uint8_t version[8] = {0x07, 0xFD};
    main->SendFeature(version);
    std::uint8_t reply[8] = {0x07, 0xFD};
    main->GetFeature(reply);
    // The write is 65 bytes: a leading zero, then 64 bytes, the rest zero.
    std::uint8_t chunk[65] = {0x00, 0xF1, 0x3C};
    aux->Write(chunk);

    const auto lines = ReadLines(log);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "1532.118 set_feature main 07 f7 00 00 00 02 03 00");
    EXPECT_EQ(lines[1], "1548.118 set_feature main 07 fd 00 00 00 00 00 00");
    EXPECT_EQ(lines[2], "1548.118 get_feature main 07 01 03 00 00 00 00 00");
    EXPECT_EQ(lines[3].substr(0, 35), "1548.118 write aux 00 f1 3c 00 00 0");
    // The prefix is 18 characters and each byte adds " xx", so the line is 18 + 65 * 3 = 213
    // characters long.
    EXPECT_EQ(lines[3].size(), std::string("1548.118 write aux").size() + 65 * 3);
}

// The second and third fields are left empty, so no control pipe is created, yet backend, monitor
// and keyboard always are; an unknown mode name leaves the keyboard detached at -1.
TEST(SimServices, ModeNameAttachesTheKeyboard) {
    struct Case {
        const char* value;
        int mode;
    };
    const Case cases[] = {
        {"wired", 0}, {"wireless", 1}, {"receiver", 1}, {"bluetooth", 2}, {"other", -1}};
    for (const Case& c : cases) {
        SimServices services = CreateSimServices({c.value, {}, {}});
        ASSERT_NE(services.backend, nullptr) << c.value;
        ASSERT_NE(services.monitor, nullptr) << c.value;
        ASSERT_NE(services.keyboard, nullptr) << c.value;
        EXPECT_EQ(services.keyboard->AttachedMode(), c.mode) << c.value;
        EXPECT_EQ(dynamic_cast<HidapiBackend*>(services.backend.get()), nullptr);
        EXPECT_EQ(services.control, nullptr) << c.value;
    }
}

// The cases share one keyboard, so a refused command leaves whatever mode the previous case set.
TEST(SimControl, Commands) {
    auto keyboard = std::make_shared<SimKeyboard>(Q400Description());
    SimControl control(keyboard);
    struct Case {
        const char* line;
        bool understood;
        int mode_after;
    };
    const Case cases[] = {
        {"attach bluetooth", true, 2}, {"attach receiver", true, 1}, {"attach usb", false, 1},
        {"detach", true, -1},          {"attach wired", true, 0},    {"firmware 0105", true, 0},
        {"firmware 1x", false, 0},     {"firmware 10000", false, 0}, {"", false, 0},
        {"reboot", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(control.Execute(c.line), c.understood) << c.line;
        EXPECT_EQ(keyboard->AttachedMode(), c.mode_after) << c.line;
    }
    SimHidBackend backend(keyboard);
    auto device = backend.Open(backend.Enumerate()[2].path);
    const std::uint8_t request[8] = {7, 0xFD};
    device->SendFeature(request);
    std::uint8_t reply[8] = {7, 0xFD};
    device->GetFeature(reply);
    // The digits given to "firmware 0105" come back as reply bytes 0x01 and 0x05.
    EXPECT_EQ(reply[1], 0x01);
    EXPECT_EQ(reply[2], 0x05);
}

// With a pipe path the services read commands from a FIFO; the unplug notification fires on
// another thread, so the test waits on a promise.
TEST(SimControl, PlugsTheKeyboardFromANamedPipe) {
    QuillonTesting::TempDir dir;
    const auto fifo = dir.Path() / "control";
    SimServices services = CreateSimServices({"wired", {}, fifo.string()});
    ASSERT_NE(services.control, nullptr);

    std::promise<std::string> unplugged;
    auto first = unplugged.get_future();
    bool seen = false;
    services.keyboard->AddHotplugListener([&](bool arrived, const std::string& path) {
        // A promise may be fulfilled only once, so later unplug notifications are ignored.
        if (!arrived && !seen) {
            seen = true;
            unplugged.set_value(path);
        }
    });
    {
        // Leaving the scope closes the write end after both commands are written.
        std::ofstream pipe(fifo);
        pipe << "firmware 0207\n"
             << "detach\n";
    }
    // The five-second bound makes a reader that never acts fail the test instead of hanging it.
    ASSERT_EQ(first.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(first.get().find("0003:37F1:4A01"), std::string::npos);
    EXPECT_EQ(services.keyboard->AttachedMode(), -1);
    services.control->Stop();
    // Stop removes the FIFO it created.
    EXPECT_FALSE(std::filesystem::exists(fifo));
}

} // namespace
} // namespace Quillon

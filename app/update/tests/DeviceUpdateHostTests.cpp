// The device half of the update host over the simulated Q400: the firmware
// version the check reads, and the keyboard closed for the firmware tool and
// connected again when the tool cannot start.
#include <gtest/gtest.h>

#include <fstream>

#include "app/device/tests/ConnectionRig.h"
#include "app/update/DeviceUpdateHost.h"
#include "app/update/testing/UpdateRig.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;
using QuillonTesting::TempDir;

// An update host whose window half only holds the sources; no transfers.
class WindowlessUpdateHost final : public DeviceUpdateHost {
public:
    using DeviceUpdateHost::DeviceUpdateHost;
    UpdateSources GetUpdateSources() const override { return sources; }
    void MarkSoftwareUpdate() override {}
    void MarkFirmwareUpdate() override {}
    void EndProgram() override { ended = true; }

    UpdateSources sources;
    bool ended = false;
};

class NoHttp final : public HttpClient {
public:
    std::unique_ptr<HttpSession> OpenSession(const std::string&) override { return nullptr; }
};

struct UpdateDeviceRig : Testing::ProtocolRig {
    UpdateDeviceRig() {
        definition.mode_list = Testing::Q400Modes();
        keyboard->SetFirmwareVersion(0x0109);
        keyboard->Attach(0);
        connection.ScanDevices();
        connection.UpdateConnectionState();
        tasks.codes.clear();
    }
    Testing::RecordingConnectionHost window;
    Testing::RecordingTaskPoster tasks;
    DeviceConnection connection{manager, definition, window, tasks};
    WindowlessUpdateHost host{manager, connection, tasks};
};

TEST(DeviceUpdateHost, ReadsTheKeyboardsFirmwareAndQueuesTasks) {
    UpdateDeviceRig rig;
    std::uint16_t version = 0;
    ASSERT_TRUE(rig.host.QueryFirmwareVersion(version));
    EXPECT_EQ(version, 0x0109);
    rig.host.QueueTask(15);
    EXPECT_EQ(rig.tasks.codes, (std::vector<int>{15}));
    // Unplugged: no version.
    rig.keyboard->Detach();
    rig.host.ReconnectKeyboard();
    EXPECT_FALSE(rig.connection.IsGateOpen());
    EXPECT_FALSE(rig.host.QueryFirmwareVersion(version));
}

TEST(DeviceUpdateHost, FirmwareToolThatCannotStartGivesTheKeyboardBack) {
    UpdateDeviceRig rig;
    TempDir program;
    fs::create_directories(program.Path() / "firmware");
    // Present but not executable.
    std::ofstream(program.Path() / "firmware/tool") << "#!/bin/true\n";
    rig.host.sources.firmware_file = L"tool";
    rig.host.sources.program_folder = program.Path().wstring() + L"/";
    NoHttp http;
    UpdateTasks tasks(rig.host, http, rig.clock);
    rig.clock.ClearPauses();
    tasks.StartFirmwareTool();
    EXPECT_FALSE(rig.host.ended);
    EXPECT_EQ(rig.clock.Pauses().front(), UpdateTasks::kToolRetryDelayMs);
    EXPECT_TRUE(rig.connection.IsGateOpen());
    EXPECT_TRUE(rig.manager.IsOpen());
    EXPECT_TRUE(rig.manager.SendFeature({7, 0xF7}));

    // The tool starts: the keyboard is left closed for it and the program ends.
    fs::permissions(program.Path() / "firmware/tool", fs::perms::owner_all);
    tasks.StartFirmwareTool();
    EXPECT_TRUE(rig.host.ended);
    EXPECT_FALSE(rig.manager.IsOpen());
}

} // namespace
} // namespace Quillon

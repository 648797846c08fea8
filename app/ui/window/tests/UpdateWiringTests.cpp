// The update work wired into the main window with the simulated Q400: the
// program's own config.xml and layout point at a local HTTPS server, so the
// start-up software check and the firmware check on connection ask it. The
// upgrade badges on the configuration page follow the answers, and the
// update buttons queue the downloads: an archive that holds no installer is
// fetched and unpacked, which leaves its notes in the download folder.
// Without a firmware version from the server the firmware button turns to
// the firmware tool that ships in the program folder.
#include "app/base/AppPaths.h"
#include "app/base/UITextIds.h"
#include "app/device/HidDeviceManager.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/layout/ConfigPageIds.h"
#include "app/ui/layout/HomePageIds.h"
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainRoutes.h"
#include "app/update/CurlHttpClient.h"
#include "app/update/testing/UpdateRig.h"
#include "common/Utf.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/core/Manager.h"
#include "toolkit/device/UpgradeButton.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace Quillon::Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The simulated Q400 reports firmware 0x0103, which counts as 103.
constexpr const char* kKeyboardFirmware = "103";
// config.xml's installed software version.
constexpr const char* kInstalledSoftware = "1.0.0.1";

// `text` with its one occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class UpdateWiringTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }

    UpdateWiringTest() : server(serverDir.Path()) {
        fs::create_directories(serverDir.Path() / "www/sw");
        fs::create_directories(serverDir.Path() / "www/fw");
        MakeProgramFolder();
    }
    ~UpdateWiringTest() override {
        StopWindow();
        VellumUI::Manager::SetProgramFolder(savedProgramFolder);
    }

    // The shipped program folder, linked item by item, except that the
    // update addresses of config.xml and the layout name the local server.
    void MakeProgramFolder() {
        const fs::path runtime = QuillonTesting::RuntimeDir();
        const fs::path folder = program.Path();
        for (const auto& entry : fs::directory_iterator(runtime)) {
            const fs::path name = entry.path().filename();
            if (name != "config.xml" && name != "layouts")
                fs::create_symlink(entry.path(), folder / name);
        }
        fs::create_directories(folder / "layouts");
        for (const auto& entry : fs::directory_iterator(runtime / "layouts")) {
            if (entry.path().filename() != "Q400.xml")
                fs::create_symlink(entry.path(), folder / "layouts" / entry.path().filename());
        }
        std::ofstream(folder / "config.xml")
            << Replaced(ReadFile(runtime / "config.xml"), "https://quillon.example/upgrade/",
                        server.Url("sw/"));
        std::ofstream(folder / "layouts/Q400.xml")
            << Replaced(ReadFile(runtime / "layouts/Q400.xml"),
                        "https://update.corvane.example/q400/firmware/", server.Url("fw/"));
        savedProgramFolder = VellumUI::Manager::GetProgramFolder();
        VellumUI::Manager::SetProgramFolder(folder.wstring() + L"/");
    }

    void Start() {
        env.Set(kCaBundleVariable, server.CaFile());
        StartWindow("wired");
    }

    // Waits for the keyboard to be connected and every queued task (the
    // checks and what they queue) to be done, then runs what they posted.
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] {
            return TitleOf(Control(HomePageId::kHeading)) == LoadUIText(kTextConnected) &&
                   session->IsIdle();
        }));
        Pump();
    }
    int Badge(unsigned id) {
        auto* button = dynamic_cast<VellumUI::UpgradeButton*>(Control(id));
        return button ? button->GetUpgradeStatus() : -1;
    }
    fs::path Downloads() const { return Common::WideToUtf8(GetDownloadFolder()); }
    // An archive without the program it should start: fetching it leaves
    // `notes` in the download folder and starts nothing.
    void ServeNotesArchive(const std::string& path, const std::string& notes) {
        ASSERT_TRUE(WriteZip(serverDir.Path() / "www" / path, {{notes, "notes", 0}}));
    }
    // Clicks `button` and closes the box it shows (answering it with yes);
    // the box's text, empty when none showed.
    std::wstring ClickAndRead(unsigned button) {
        std::wstring text;
        dlg->PostToUi([&text] {
            if (const CUIMessageBox* box = CUIMessageBox::GetShown()) {
                text = box->GetText();
                VellumUI::Platform::Current()->PostMessage(
                    box->GetSafeHwnd(), VellumUI::WM_USERCLOSE, VellumUI::IDOK, 0);
            }
        });
        EXPECT_EQ(dlg->OnMessage(button, kClick, 0, 0), 1);
        return text;
    }
    // Clicks the firmware button and answers its question with yes.
    void ConfirmFirmwareUpdate() {
        dlg->PostToUi([] {
            auto* platform = VellumUI::Platform::Current();
            const auto box = platform->FindWindow(L"VellumClient", L"MessageBox");
            platform->PostMessage(box, VellumUI::WM_USERCLOSE, VellumUI::IDOK, 0);
        });
        EXPECT_EQ(dlg->OnMessage(ConfigPageId::kFirmwareUpdate, kClick, 0, 0), 1);
    }

    QuillonTesting::TempDir serverDir;
    QuillonTesting::TempDir program;
    UpdateServer server;
    std::wstring savedProgramFolder;
};

TEST_F(UpdateWiringTest, BadgesFollowTheServersVersions) {
    struct Case {
        const char* software;
        const char* firmware;
        int badge;
    };
    const Case cases[] = {
        {"1.0.0.2", "104", 1},
        {kInstalledSoftware, kKeyboardFirmware, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.software);
        server.Serve("sw/version", std::string(c.software) + "\n");
        server.Serve("fw/version", std::string(c.firmware) + "\n");
        Start();
        Settle();
        EXPECT_EQ(Badge(ConfigPageId::kSoftwareUpdate), c.badge);
        EXPECT_EQ(Badge(ConfigPageId::kFirmwareUpdate), c.badge);
        StopWindow();
    }
}

TEST_F(UpdateWiringTest, UpdateButtonsQueueTheDownloads) {
    server.Serve("sw/version", "1.0.0.2\n");
    server.Serve("fw/version", std::string(kKeyboardFirmware) + "\n");
    ServeNotesArchive("sw/Keyboard-Software-1.0.0.2.zip", "software-notes.txt");
    ServeNotesArchive("fw/FirmwareUpdateTool-103.zip", "firmware-notes.txt");
    Start();
    Settle();
    // The newer software was fetched at once; it held no installer, so the
    // button offers it.
    ASSERT_EQ(Badge(ConfigPageId::kSoftwareUpdate), 1);
    ASSERT_TRUE(fs::remove(Downloads() / "software-notes.txt"));
    ASSERT_FALSE(fs::exists(Downloads() / "firmware-notes.txt"));

    EXPECT_EQ(dlg->OnMessage(ConfigPageId::kSoftwareUpdate, kClick, 0, 0), 1);
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(Downloads() / "software-notes.txt"); }));
    // The firmware is current; the user asks for it again.
    ConfirmFirmwareUpdate();
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(Downloads() / "firmware-notes.txt"); }));
}

// Without an answer from the server the buttons do not say the software or
// the firmware is current; the software button asks again, so a later click
// knows.
TEST_F(UpdateWiringTest, WithoutAnAnswerTheButtonsSaySoAndTheCheckRunsAgain) {
    Start();
    Settle();
    // The server answers from now on; what the buttons say comes from the
    // checks made so far, and the software button's click asks again.
    server.Serve("sw/version", std::string(kInstalledSoftware) + "\n");
    EXPECT_EQ(ClickAndRead(ConfigPageId::kSoftwareUpdate), LoadUIText(178));
    // No firmware tool ships in this program folder: nothing is offered.
    constexpr int kTextNoFirmwareTool = 1621;
    EXPECT_EQ(ClickAndRead(ConfigPageId::kFirmwareUpdate), LoadUIText(kTextNoFirmwareTool));
    Settle();
    EXPECT_EQ(ClickAndRead(ConfigPageId::kSoftwareUpdate), LoadUIText(175));
    Settle();
}

// Without a version from the server there is no archive name to fetch.
TEST_F(UpdateWiringTest, FirmwareButtonFetchesNothingBeforeTheServerAnswered) {
    ServeNotesArchive("fw/FirmwareUpdateTool-.zip", "firmware-notes.txt");
    Start();
    Settle();
    ConfirmFirmwareUpdate();
    Settle();
    EXPECT_FALSE(fs::exists(Downloads() / "firmware-notes.txt"));
}

// Without a version from the server, the firmware button offers the firmware
// tool the layout names in the program folder: every keyboard interface is
// let go for it. This one cannot start (it is not executable), so the
// keyboard is connected again after the pause.
TEST_F(UpdateWiringTest, FirmwareButtonStartsTheShippedToolWhenTheServerGaveNoVersion) {
    const fs::path tools = program.Path() / "firmware";
    fs::create_directories(tools);
    std::ofstream(tools / "FirmwareUpdateTool.exe") << "#!/bin/sh\n";
    fs::permissions(tools / "FirmwareUpdateTool.exe",
                    fs::perms::owner_read | fs::perms::owner_write);
    Start();
    Settle();
    HidDeviceManager& devices = HidDeviceManager::Instance();
    ASSERT_TRUE(devices.IsOpen());
    ConfirmFirmwareUpdate();
    EXPECT_TRUE(PumpUntil([&] { return !devices.IsOpen(); }));
    EXPECT_TRUE(PumpUntil([&] { return devices.IsOpen(); }));
}

} // namespace
} // namespace Quillon::Testing

// The update tasks end to end against a local HTTPS server: version checks,
// the archive download, the installer or firmware tool it brings started,
// and the program told to end; failures that must start nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "app/update/Archive.h"
#include "app/update/CurlHttpClient.h"
#include "app/update/UpdateTasks.h"
#include "app/update/testing/UpdateRig.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;
using QuillonTesting::TempDir;
using Testing::UpdateServer;
using Testing::WriteZip;

// Records host calls in the order they happen, so the tests can compare exact sequences of events.
class RecordingUpdateHost final : public UpdateHost {
public:
    UpdateSources GetUpdateSources() const override { return sources; }
    void MarkSoftwareUpdate() override { events.push_back("mark software"); }
    void MarkFirmwareUpdate() override { events.push_back("mark firmware"); }
    // A negative firmware value stands for a keyboard whose version cannot be read; any other
    // value is cut to 16 bits.
    bool QueryFirmwareVersion(std::uint16_t& version) override {
        if (firmware < 0)
            return false;
        version = static_cast<std::uint16_t>(firmware);
        return true;
    }
    void QueueTask(int code) override { events.push_back("queue " + std::to_string(code)); }
    void CloseKeyboard() override { events.push_back("close keyboard"); }
    void ReconnectKeyboard() override { events.push_back("reconnect"); }
    // Kept apart from the events, so the event lists stay short and exact.
    void PostDownloadProgress(int value) override { progress.push_back(value); }
    void EndProgram() override { events.push_back("end"); }

    UpdateSources sources;
    int firmware = -1;
    std::vector<std::string> events;
    std::vector<int> progress;
};

class UpdateTaskTest : public ::testing::Test {
protected:
    // The members are built in declaration order, so server, client, host and clock all exist
    // before tasks is built from them.
    UpdateTaskTest()
        : server(serverDir.Path()), client(CreateCurlHttpClient({server.CaFile()})),
          tasks(host, *client, clock) {
        // The server serves files from "www" under its folder, which is where ServeArchive also
        // writes.
        fs::create_directories(serverDir.Path() / "www/sw");
        fs::create_directories(serverDir.Path() / "www/fw");
        // The trailing separator lets the tasks append names such as "version" and
        // "Keyboard-Software-1.0.2.zip".
        host.sources.upgrade_url = server.WideUrl("sw/");
        // The installed version every software check compares against.
        host.sources.software_version = L"1.0.1";
        host.sources.firmware_url = server.WideUrl("fw/");
        host.sources.firmware_file = L"tool";
        host.sources.program_folder = (root.Path() / "program").wstring() + L"/";
        host.sources.download_folder = (root.Path() / "data/temp").wstring() + L"/";
    }

    fs::path Downloads() const { return root.Path() / "data/temp"; }
    fs::path Marker() const { return root.Path() / "marker"; }
    // An archive on the server holding `program` (a script that writes the
    // marker), served under `folder`/`archive`.
    void ServeArchive(const std::string& folder, const std::string& archive,
                      const std::string& program) {
        // Every archive holds a readme besides the program, so the tests can see that all items
        // were extracted.
        ASSERT_TRUE(WriteZip(serverDir.Path() / "www" / folder / archive,
                             {{"readme.txt", "notes", 0},
                              {program, Testing::MarkerScript(Marker()), S_IFREG | 0755}}));
    }

    TempDir root;
    TempDir serverDir;
    UpdateServer server;
    std::unique_ptr<HttpClient> client;
    RecordingUpdateHost host;
    VirtualClock clock;
    UpdateTasks tasks;
};

TEST_F(UpdateTaskTest, NewerSoftwareIsDownloadedAndItsInstallerStarted) {
    server.Serve("sw/version", "1.0.2\n");
    ServeArchive("sw", "Keyboard-Software-1.0.2.zip", "Keyboard-Software-1.0.2");
    // One call does the whole run. 1.0.2 is newer than 1.0.1, so the archive is downloaded,
    // extracted and deleted, its installer is started and the program is told to end, with no
    // "mark software".
    tasks.CheckSoftwareVersion();
    EXPECT_EQ(host.events, (std::vector<std::string>{"end"}));
    EXPECT_EQ(Testing::WaitForFileText(Marker()),
              (Downloads() / "Keyboard-Software-1.0.2").string());
    EXPECT_EQ(tasks.GetServerSoftwareVersion(), L"1.0.2");
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.front(), 0);
    EXPECT_EQ(host.progress.back(), 100);
    // The archive is gone once extracted.
    EXPECT_FALSE(fs::exists(Downloads() / "Keyboard-Software-1.0.2.zip"));
    EXPECT_TRUE(fs::exists(Downloads() / "readme.txt"));
}

TEST_F(UpdateTaskTest, SoftwareCheckAnswers) {
    struct Case {
        const char* answer; // null: no version file on the server
        const wchar_t* stored;
        std::vector<std::string> events;
    };
    // Versions compare as numbers, part by part: 1.0.10 is newer than 1.0.1, 1.1 is newer than
    // 1.0.1 and 1.0 is older. An answer that is too long, empty, markup or a path is neither
    // stored nor acted on.
    const Case cases[] = {
        {"1.0.1", L"1.0.1", {}},
        {"1.0.0", L"1.0.0", {}},
        {"1.0.10", L"1.0.10", {"end"}},
        {"1.1", L"1.1", {"end"}}, // different part count, but newer
        {"1.0", L"1.0", {}},      // different part count, older
        {"12345678901", L"", {}},
        {"", L"", {}},
        {"<html>", L"", {}},
        {"../../x", L"", {}},
        {nullptr, L"", {}},
        // Newer, but the archive is missing or lacks the installer: the
        // button offers the update.
        {"1.0.3", L"1.0.3", {"mark software"}},
        {"1.0.4", L"1.0.4", {"mark software"}},
        // The archive holds the installer among more items than an
        // extraction takes: nothing is started.
        {"1.0.6", L"1.0.6", {"mark software"}},
    };
    ServeArchive("sw", "Keyboard-Software-1.0.10.zip", "Keyboard-Software-1.0.10");
    ServeArchive("sw", "Keyboard-Software-1.1.zip", "Keyboard-Software-1.1");
    // The 1.0.4 archive holds the 1.0.5 installer, so the program name the check expects is
    // missing.
    ServeArchive("sw", "Keyboard-Software-1.0.4.zip", "Keyboard-Software-1.0.5");
    // kDefaultItems filler items plus the installer make one item more than the default bound.
    std::vector<Testing::ZipItem> crowded(ExtractLimits::kDefaultItems, {"", "x"});
    for (std::size_t i = 0; i < crowded.size(); ++i)
        crowded[i].name = "item" + std::to_string(i);
    crowded.push_back({"Keyboard-Software-1.0.6", Testing::MarkerScript(Marker()), S_IFREG | 0755});
    ASSERT_TRUE(WriteZip(serverDir.Path() / "www/sw/Keyboard-Software-1.0.6.zip", crowded));
    for (const Case& c : cases) {
        // Removed every round, so the "(none)" case really finds no version file.
        fs::remove(serverDir.Path() / "www/sw/version");
        if (c.answer)
            server.Serve("sw/version", c.answer);
        host.events.clear();
        // A new UpdateTasks for each case, so no stored version carries over from an earlier case.
        UpdateTasks fresh(host, *client, clock);
        fresh.CheckSoftwareVersion();
        EXPECT_EQ(host.events, c.events) << (c.answer ? c.answer : "(none)");
        EXPECT_EQ(fresh.GetServerSoftwareVersion(), c.stored);
        // For every answer, no downloaded archive is left behind.
        EXPECT_FALSE(fs::exists(
            Downloads() / ("Keyboard-Software-" + std::string(c.answer ? c.answer : "") + ".zip")));
    }
    // Nothing of the refused archive stays.
    EXPECT_FALSE(fs::exists(Downloads() / "item0"));
}

TEST_F(UpdateTaskTest, FirmwareCheckComparesHexDigitsAsDecimal) {
    struct Case {
        int firmware; // -1: cannot be read
        const char* answer;
        std::vector<std::string> events;
    };
    // The keyboard's version is read digit by digit as decimal: 0x0109 becomes 109, which is below
    // 110, so the update is marked and task 15 is queued. 0x0110 becomes 110, which is above 109,
    // so nothing happens.
    const Case cases[] = {
        {0x0109, "110", {"mark firmware", "queue 15"}},
        {0x0109, "109", {}},
        {0x0105, "106\n", {"mark firmware", "queue 15"}},
        {0x0105, "105", {}},
        {0x0110, "109", {}},
        {-1, "110", {}},
        {0x0109, "12345678901", {}},
    };
    for (const Case& c : cases) {
        server.Serve("fw/version", c.answer);
        host.firmware = c.firmware;
        host.events.clear();
        // The same tasks object runs every case, so each check must act only on its own answer.
        tasks.CheckFirmwareVersion();
        EXPECT_EQ(host.events, c.events) << c.firmware << " / " << c.answer;
    }
    // A failed check forgets the server's version of an earlier one.
    server.Serve("fw/version", "110");
    tasks.CheckFirmwareVersion();
    EXPECT_EQ(tasks.GetServerFirmwareVersion(), L"110");
    fs::remove(serverDir.Path() / "www/fw/version");
    tasks.CheckFirmwareVersion();
    EXPECT_EQ(tasks.GetServerFirmwareVersion(), L"");
}

TEST_F(UpdateTaskTest, FirmwareToolIsDownloadedAndStarted) {
    server.Serve("fw/version", "110");
    ServeArchive("fw", "FirmwareUpdateTool-110.zip", "FirmwareUpdateTool-110");
    host.firmware = 0x0109;
    tasks.CheckFirmwareVersion();
    // Uses the version stored by the check before it; the events combine the check's "mark
    // firmware" and "queue 15" with the download's "end".
    tasks.DownloadFirmwareUpdate();
    EXPECT_EQ(host.events, (std::vector<std::string>{"mark firmware", "queue 15", "end"}));
    EXPECT_EQ(Testing::WaitForFileText(Marker()),
              (Downloads() / "FirmwareUpdateTool-110").string());
}

TEST_F(UpdateTaskTest, ArchivesComeOnlyOverHttps) {
    server.Serve("sw/version", "1.0.3");
    tasks.CheckSoftwareVersion(); // no archive: marked
    ServeArchive("sw", "Keyboard-Software-1.0.3.zip", "Keyboard-Software-1.0.3");
    host.progress.clear();
    host.events.clear();
    host.sources.upgrade_url = L"http" + server.WideUrl("sw/").substr(5);
    tasks.DownloadSoftwareUpdate();
    // No progress was posted at all, so the plain-http download never began.
    EXPECT_TRUE(host.progress.empty());
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(fs::exists(Marker()));
    // Over https the same update runs.
    host.sources.upgrade_url = server.WideUrl("sw/");
    // The version stored by the earlier check is still used after the failed attempt.
    tasks.DownloadSoftwareUpdate();
    EXPECT_EQ(host.events, (std::vector<std::string>{"end"}));
}

TEST_F(UpdateTaskTest, LocalFirmwareTool) {
    const fs::path tools = root.Path() / "program/firmware";
    fs::create_directories(tools);
    // Left without execute permission.
    std::ofstream(tools / "plain") << Testing::MarkerScript(Marker());
    std::ofstream(tools / "tool") << Testing::MarkerScript(Marker());
    fs::permissions(tools / "tool", fs::perms::owner_all);
    struct Case {
        const wchar_t* file;
        std::vector<std::string> events;
        std::vector<int> pauses;
    };
    // A missing name, a name with "..", or an empty name starts nothing and never closes the
    // keyboard.
    const Case cases[] = {
        {L"missing", {}, {}},
        {L"../firmware/tool", {}, {}},
        {L"", {}, {}},
        // Not executable: the keyboard is connected again after 2 s.
        {L"plain", {"close keyboard", "reconnect"}, {UpdateTasks::kToolRetryDelayMs}},
        {L"tool", {"close keyboard", "end"}, {}},
    };
    for (const Case& c : cases) {
        host.sources.firmware_file = c.file;
        host.events.clear();
        // Pauses are cleared for each case, so each case's list holds only its own wait.
        clock.ClearPauses();
        tasks.StartFirmwareTool();
        EXPECT_EQ(host.events, c.events) << c.file;
        EXPECT_EQ(clock.Pauses(), c.pauses) << c.file;
    }
    // The tool runs from the program folder's "firmware" subfolder, not from the download folder.
    EXPECT_EQ(Testing::WaitForFileText(Marker()), (tools / "tool").string());
}

} // namespace
} // namespace Quillon

// The program keeps the user's work and leaves nothing behind, seen from
// outside on a private Xvfb with the simulated keyboard: a damaged database
// is moved aside and the user told, hostile settings files do not stop a
// start, and twenty starts and ends leave the runtime folder as it was.
// Exits 77 (skipped) without Xvfb or xdotool.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/storage/SQLiteDB.h"
#include "app/tests/ProgramRun.h"
#include "tools/testing/Processes.h"
#include "tools/testing/TestEnvironment.h"
#include "tools/testing/XServer.h"

namespace {

namespace fs = std::filesystem;
using QuillonTesting::kSkipped;

using QuillonTesting::kStartSeconds;
using QuillonTesting::kStartTime;
constexpr int kStartsAndEnds = 20;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class SafetyFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QuillonTesting::OnPath("Xvfb") || !QuillonTesting::OnPath("xdotool")) {
            std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
            std::fflush(nullptr);
            _exit(kSkipped);
        }
        ASSERT_TRUE(QuillonTesting::EnsurePrivateXServer({1920, 1080}));
        env.Unset("WAYLAND_DISPLAY");
        env.Unset("DBUS_SESSION_BUS_ADDRESS");
        env.Unset("VELLUMUI_PLATFORM");
        env.Set("QUILLON_SIMULATE", "wired");
        fs::create_directories(home.RuntimeDir());
        program = (QuillonTesting::RuntimeDir() / "quillon").string();
        ASSERT_TRUE(fs::exists(program));
    }
    void TearDown() override {
        for (pid_t pid : started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t Start() {
        const pid_t pid = QuillonTesting::SpawnProcess({program});
        if (pid > 0) {
            started.push_back(pid);
        }
        return pid;
    }
    // A visible window of the process with this exact title, or "".
    std::string WindowOf(pid_t pid, const std::string& title) {
        const std::string id = QuillonTesting::ProgramOutput(
            {"timeout", std::to_string(kStartSeconds), "xdotool", "search", "--sync",
             "--onlyvisible", "--pid", std::to_string(pid), "--name", "^" + title + "$"},
            kStartTime);
        return id.substr(0, id.find('\n'));
    }
    // Ends the program as a session end does; its exit code.
    std::optional<int> End(pid_t pid) {
        kill(pid, SIGTERM);
        const std::optional<int> code = QuillonTesting::WaitProcessExit(pid, kStartTime);
        std::erase(started, pid);
        return code;
    }
    fs::path DatabaseFolder() const { return home.DataHome() / "Quillon Files" / "db"; }

    QuillonTesting::TempHome home;
    QuillonTesting::ScopedEnv env;
    std::string program;
    std::vector<pid_t> started;
};

TEST_F(SafetyFlowTest, ADamagedDatabaseIsMovedAsideAndTheUserIsTold) {
    pid_t first = Start();
    ASSERT_FALSE(WindowOf(first, "Quillon").empty());
    EXPECT_EQ(End(first), 0);
    std::vector<fs::path> files; // the database, not its log beside it
    for (const auto& entry : fs::directory_iterator(DatabaseFolder())) {
        if (entry.path().extension() == ".db") {
            files.push_back(entry.path());
        }
    }
    ASSERT_EQ(files.size(), 1u);
    const fs::path file = files[0];
    // Bytes flipped through the file and its log (the quick exit leaves the
    // last commits there), as a failing disk leaves them.
    std::string bytes;
    for (const fs::path& damaged : {file, fs::path(file.string() + "-wal")}) {
        std::string content = ReadBytes(damaged);
        for (std::size_t at = 0; at < content.size(); at += 61) {
            content[at] = static_cast<char>(content[at] ^ 0xA5);
        }
        if (fs::exists(damaged)) {
            std::ofstream(damaged, std::ios::binary | std::ios::trunc) << content;
        }
        if (damaged == file) {
            bytes = content;
        }
    }

    pid_t next = Start();
    ASSERT_FALSE(WindowOf(next, "Quillon").empty());
    // The box saying what happened and where the old file went.
    EXPECT_FALSE(WindowOf(next, "MessageBox").empty());
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(DatabaseFolder())) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos &&
            entry.path().extension() == ".db") {
            aside.push_back(entry.path());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), bytes);
    EXPECT_EQ(End(next), 0);
    // The new file holds the first-start profiles again.
    Quillon::SQLiteDB db;
    ASSERT_TRUE(db.Open(file.string(), "", Quillon::kSQLiteOpenReadWrite));
    Quillon::SQLiteStatement count;
    ASSERT_EQ(db.Prepare(count, "SELECT count(*) FROM t_profile_data"), Quillon::kSQLiteOk);
    ASSERT_EQ(count.Step(), Quillon::kSQLiteRow);
    EXPECT_GT(count.ColumnInt(0), 0);
}

TEST_F(SafetyFlowTest, HostileSettingsFilesDoNotStopAStart) {
    const fs::path settings = home.ConfigHome() / "Quillon" / "settings.ini";
    fs::create_directories(settings.parent_path());
    std::string garbage(64 * 1024, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<char>((i * 7919) ^ (i >> 3));
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"binary garbage", garbage},
        {"a byte-order mark", "\xEF\xBB\xBF[Settings]\nexit_mode=2\n"},
        {"a line of 10 MB", "[Settings]\nLCID=" + std::string(10 << 20, '9') + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << c.bytes;
        pid_t pid = Start();
        EXPECT_FALSE(WindowOf(pid, "Quillon").empty());
        EXPECT_EQ(End(pid), 0);
    }
}

// A program folder whose description files were cut short or tampered
// with: the program starts with what it could read and ends normally; it
// never crashes on them.
TEST_F(SafetyFlowTest, DamagedDescriptionFilesDoNotCrashAStart) {
    const fs::path runtime = QuillonTesting::RuntimeDir();
    const std::string config = ReadBytes(runtime / "config.xml");
    const std::string layout = ReadBytes(runtime / "layouts" / "Q400.xml");
    ASSERT_FALSE(config.empty());
    ASSERT_FALSE(layout.empty());
    const std::string deep = std::string(20000, '<') + "a" + std::string(20000, '>');
    const struct {
        const char* name;
        std::string config;
        std::string layout;
    } cases[] = {
        {"config.xml cut in half", config.substr(0, config.size() / 2), layout},
        {"layout cut in half", config, layout.substr(0, layout.size() / 2)},
        {"layout replaced by deep nesting", config, deep},
        {"layout of binary noise", config, std::string(4096, '\xFE')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuillonTesting::TempDir folder;
        std::error_code error;
        fs::create_hard_link(program, folder.Path() / "quillon", error);
        if (error) {
            fs::copy_file(program, folder.Path() / "quillon");
        }
        for (const char* library : {"libvellumui.so", "libquillon_common.so"}) {
            fs::create_symlink(runtime / library, folder.Path() / library);
        }
        for (const char* shared : {"language", "skins", "driver"}) {
            if (fs::exists(runtime / shared)) {
                fs::create_directory_symlink(runtime / shared, folder.Path() / shared);
            }
        }
        fs::create_directories(folder.Path() / "layouts");
        std::ofstream(folder.Path() / "config.xml", std::ios::binary) << c.config;
        std::ofstream(folder.Path() / "layouts" / "Q400.xml", std::ios::binary) << c.layout;
        const pid_t pid = QuillonTesting::SpawnProcess({(folder.Path() / "quillon").string()});
        ASSERT_GT(pid, 0);
        started.push_back(pid);
        // Some window of its own comes up (the title depends on what could
        // be read), then a normal end.
        const std::string id = QuillonTesting::ProgramOutput(
            {"timeout", std::to_string(kStartSeconds), "xdotool", "search", "--sync",
             "--onlyvisible", "--pid", std::to_string(pid), "--name", "."},
            kStartTime);
        EXPECT_FALSE(id.empty());
        EXPECT_EQ(End(pid), 0);
    }
}

TEST_F(SafetyFlowTest, StartsAndEndsLeaveTheRuntimeFolderAsItWas) {
    const fs::path runtime = home.RuntimeDir();
    const std::set<std::string> before = Listing(runtime);
    // Font files that killed runs left: one of an earlier version, one named
    // after a process that is gone.
    std::ofstream(runtime / "vellumui-font-Ab12Cd") << "stale";
    std::ofstream(runtime / "vellumui-font-2147483646-Ab12Cd") << "stale";
    for (int run = 0; run < kStartsAndEnds; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        pid_t pid = Start();
        ASSERT_FALSE(WindowOf(pid, "Quillon").empty());
        ASSERT_EQ(End(pid), 0);
    }
    // Only the lock file stays (it is never removed: removing it could let
    // two copies lock two different files), and the sound library's own
    // folder, which every sound client makes.
    std::set<std::string> expected = before;
    expected.insert("Quillon.lock");
    std::set<std::string> after = Listing(runtime);
    after.erase("pulse");
    EXPECT_EQ(after, expected);
}

} // namespace

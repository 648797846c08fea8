// The quillon program as a user meets it, on a private Xvfb with the
// simulated keyboard: the window, a second start, the end, leftovers of a
// killed run and two installations side by side. Exits 77 (skipped) without
// Xvfb or xdotool.
#include "app/platform/SingleInstance.h"

#include "app/tests/ProgramRun.h"
#include "tools/testing/Processes.h"
#include "tools/testing/TestEnvironment.h"
#include "tools/testing/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using QuillonTesting::kSkipped;

// The private X server gets this size, and the centring checks derive the expected position from
// it: (1920 − 1280) / 2 = 320 and (1080 − 720) / 2 = 180.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
using QuillonTesting::kStartSeconds;
using QuillonTesting::kStartTime;

pid_t Spawn(const std::vector<std::string>& args) {
    return QuillonTesting::SpawnProcess(args);
}
// Every wait is bounded by kStartTime; ExpectEnded compares the optional with a plain int, so an
// empty result fails the expectation.
std::optional<int> WaitExit(pid_t pid) {
    return QuillonTesting::WaitProcessExit(pid, kStartTime);
}
std::string Output(const std::vector<std::string>& args) {
    return QuillonTesting::ProgramOutput(args, kStartTime);
}

// The defaults survive a failed parse, and no test expects them, so unreadable xdotool output
// fails the size and position checks.
struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

class ProgramTest : public ::testing::Test {
protected:
    // The whole process exits with 77 rather than skipping one test, and the stderr message is
    // flushed first because _exit does not flush stdio.
    void SetUp() override {
        if (!QuillonTesting::OnPath("Xvfb") || !QuillonTesting::OnPath("xdotool") ||
            !QuillonTesting::OnPath("xwininfo")) {
            std::fprintf(stderr, "Xvfb, xdotool or xwininfo missing: skipped\n");
            std::fflush(nullptr);
            _exit(kSkipped);
        }
        ASSERT_TRUE(QuillonTesting::EnsurePrivateXServer({kScreenWidth, kScreenHeight}));
        // With these unset, the program has only the private X display and the simulated keyboard
        // to use.
        env.Unset("WAYLAND_DISPLAY");
        env.Unset("DBUS_SESSION_BUS_ADDRESS");
        env.Unset("VELLUMUI_PLATFORM");
        env.Set("QUILLON_SIMULATE", "wired");
        // The runtime folder must exist before a start; the lock files checked below are created
        // there.
        fs::create_directories(home.RuntimeDir());
        program = (QuillonTesting::RuntimeDir() / "quillon").string();
        ASSERT_TRUE(fs::exists(program));
    }
    // Only processes still listed are killed and reaped. ExpectEnded removes reaped ones, so a pid
    // the system may have reused is never signalled.
    void TearDown() override {
        for (pid_t pid : started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The pid is recorded before any assertion can abort the test, so TearDown still ends the
    // program.
    pid_t Start(const std::string& binary) {
        pid_t pid = Spawn({binary});
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }
    // The process has ended (reaped here) with `code`.
    void ExpectEnded(pid_t pid, int code) {
        EXPECT_EQ(WaitExit(pid), code);
        std::erase(started, pid);
    }
    // The program's visible main window, titled with the device name,
    // waiting for it to be mapped (tips and pop-ups are windows too).
    std::string WindowOf(pid_t pid, const std::string& title = "Quillon") {
        // The timeout stops a --sync search that would otherwise wait forever. The anchors keep
        // "^Quillon$" from matching "Quillon Two". Only the first id is kept, and the result is ""
        // when none appears.
        std::string id =
            Output({"timeout", std::to_string(kStartSeconds), "xdotool", "search", "--sync",
                    "--onlyvisible", "--pid", std::to_string(pid), "--name", "^" + title + "$"});
        return id.substr(0, id.find('\n'));
    }
    static bool IsViewable(const std::string& window) {
        return Output({"xwininfo", "-id", window}).find("IsViewable") != std::string::npos;
    }
    // Waits (a bounded number of short looks) for the window to be mapped
    // or unmapped.
    static bool Becomes(const std::string& window, bool viewable) {
        // 30 × 10 looks, 100 ms apart, give about the same 30 s bound as kStartTime.
        for (int i = 0; i < kStartSeconds * 10; ++i) {
            if (IsViewable(window) == viewable)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    static Geometry GeometryOf(const std::string& window) {
        Geometry g;
        std::string text = Output({"xdotool", "getwindowgeometry", "--shell", window});
        // %*d skips the window id. The spaces in the format also match the newlines of the --shell
        // output.
        std::sscanf(text.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &g.x, &g.y, &g.width,
                    &g.height);
        return g;
    }
    static std::string NameOf(const std::string& window) {
        std::string name = Output({"xdotool", "getwindowname", window});
        return name.substr(0, name.find('\n'));
    }
    // Each call replaces the device's settings.ini with one [Settings] section holding just this
    // line.
    void WriteSetting(const std::string& device, const std::string& line) {
        fs::create_directories(home.ConfigHome() / device);
        std::ofstream(home.ConfigHome() / device / "settings.ini") << "[Settings]\n"
                                                                   << line << "\n";
    }

    QuillonTesting::TempHome home;
    QuillonTesting::ScopedEnv env;
    std::string program;
    std::vector<pid_t> started;
};

TEST_F(ProgramTest, WindowIsCentredTitledAndEndsWithZeroOnTerm) {
    pid_t first = Start(program);
    ASSERT_GT(first, 0);
    std::string window = WindowOf(first);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(NameOf(window), "Quillon");
    Geometry g = GeometryOf(window);
    EXPECT_EQ(g.width, 1280);
    EXPECT_EQ(g.height, 720);
    EXPECT_EQ(g.x, (kScreenWidth - 1280) / 2);
    EXPECT_EQ(g.y, (kScreenHeight - 720) / 2);

    // The session's end: the exit sequence runs and the name is free again.
    kill(first, SIGTERM);
    // Ending with 0 on SIGTERM shows the exit sequence ran. The Acquire below, returning First,
    // shows the instance name was released.
    ExpectEnded(first, 0);
    Quillon::SingleInstance next;
    EXPECT_EQ(next.Acquire(L"Quillon"), Quillon::SingleInstance::Role::First);
}

TEST_F(ProgramTest, SecondStartShowsTheHiddenFirstAndEndsWithZero) {
    WriteSetting("Quillon", "exit_mode=1"); // the close button hides to the tray
    pid_t first = Start(program);
    std::string window = WindowOf(first);
    ASSERT_FALSE(window.empty());
    // Let the first frame come before clicking the close button.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The click is relative to the window, 35 px left of its right edge in a 1280-wide window,
    // where the close button is.
    Output({"xdotool", "mousemove", "--window", window, "1245", "35", "click", "1"});
    // With exit_mode=1 the window only becomes unmapped; the process keeps running.
    ASSERT_TRUE(Becomes(window, false));

    pid_t second = Start(program);
    // The second start hands over to the first and ends at once with 0; the first window then
    // becomes viewable again.
    ExpectEnded(second, 0);
    EXPECT_TRUE(Becomes(window, true));
    // The first still runs.
    EXPECT_EQ(kill(first, 0), 0);
}

TEST_F(ProgramTest, CloseButtonInExitModeEndsWithZero) {
    WriteSetting("Quillon", "exit_mode=2");
    pid_t first = Start(program);
    std::string window = WindowOf(first);
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // With exit_mode=2 the same click ends the process itself, with 0.
    Output({"xdotool", "mousemove", "--window", window, "1245", "35", "click", "1"});
    ExpectEnded(first, 0);
}

TEST_F(ProgramTest, AKilledRunDoesNotBlockTheNextStart) {
    pid_t first = Start(program);
    ASSERT_FALSE(WindowOf(first).empty());
    kill(first, SIGKILL);
    // A process ended by SIGKILL is reported as 128 + 9 = 137.
    ExpectEnded(first, 128 + SIGKILL);

    // The killed run left its lock behind, yet this start still gets a window.
    pid_t next = Start(program);
    EXPECT_FALSE(WindowOf(next).empty());
}

TEST_F(ProgramTest, TwoInstallationsRunSideBySide) {
    // A second program folder whose config.xml names another installation.
    QuillonTesting::TempDir other;
    const fs::path runtime = QuillonTesting::RuntimeDir();
    std::error_code error;
    // A hard link fails across filesystems; the error overload reports this, and the binary is
    // copied instead.
    fs::create_hard_link(program, other.Path() / "quillon", error);
    if (error)
        fs::copy_file(program, other.Path() / "quillon");
    // The shared libraries (toolkit, common) lie beside the program.
    for (const char* library : {"libvellumui.so", "libquillon_common.so"})
        fs::create_symlink(runtime / library, other.Path() / library);
    for (const char* folder : {"layouts", "language", "skins"})
        fs::create_directory_symlink(runtime / folder, other.Path() / folder);
    std::ifstream in(runtime / "config.xml");
    std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = "<software name=\"Quillon\"";
    ASSERT_NE(config.find(name), std::string::npos);
    // Only the first occurrence is renamed. That gives the copy its own software name, its own
    // window title and its own lock.
    config.replace(config.find(name), name.size(), "<software name=\"Quillon Two\"");
    std::ofstream(other.Path() / "config.xml") << config;

    pid_t first = Start(program);
    pid_t second = Start((other.Path() / "quillon").string());
    std::string firstWindow = WindowOf(first);
    std::string secondWindow = WindowOf(second, "Quillon Two");
    ASSERT_FALSE(firstWindow.empty());
    ASSERT_FALSE(secondWindow.empty());
    EXPECT_EQ(NameOf(firstWindow), "Quillon");
    EXPECT_EQ(NameOf(secondWindow), "Quillon Two");
    // Each installation locks a file named after its software name, so the two do not block each
    // other.
    EXPECT_TRUE(fs::exists(home.RuntimeDir() / "Quillon.lock"));
    EXPECT_TRUE(fs::exists(home.RuntimeDir() / "Quillon Two.lock"));
}

} // namespace

namespace {

// Without DISPLAY the program cannot open a window, so it must end with 1. The Acquire afterwards
// shows it still released the name.
TEST_F(ProgramTest, WithoutADisplayItEndsWithOneAndFreesTheName) {
    env.Unset("DISPLAY");
    pid_t lonely = Start(program);
    ExpectEnded(lonely, 1);
    Quillon::SingleInstance next;
    EXPECT_EQ(next.Acquire(L"Quillon"), Quillon::SingleInstance::Role::First);
}

} // namespace

// The quillon program as a user meets it, on a private Xvfb with the
// simulated keyboard: the window, a second start, the end, leftovers of a
// killed run and two installations side by side. Exits 77 (skipped) without
// Xvfb or xdotool.
#include "app/platform/SingleInstance.h"

#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// How long a start, a window or an end may take under the sanitizers.
constexpr int kStartSeconds = 30;

bool OnPath(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code, or nullopt when the process is still running after
// `seconds` (it is then left running).
std::optional<int> WaitExit(pid_t pid, int seconds) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int ready = poll(&p, 1, seconds * 1000);
        close(pidfd);
        if (ready <= 0)
            return std::nullopt;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a tool to its end and returns what it printed (empty on failure).
std::string Output(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = Spawn(args, fds[1]);
    close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (pid < 0 || WaitExit(pid, kStartSeconds) != 0)
        return {};
    return text;
}

// One private X server for the whole test program.
class Xvfb {
public:
    static Xvfb& Get() {
        static Xvfb server;
        return server;
    }
    ~Xvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            WaitExit(m_pid, kStartSeconds);
        }
    }
    const std::string& Display() const { return m_display; }

private:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string screen =
            std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        m_pid =
            Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, fds[1]);
        close(fds[1]);
        char buffer[32] = {};
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, kStartSeconds * 1000) > 0 && read(fds[0], buffer, sizeof buffer - 1) > 0)
            m_display = ":" + std::string(buffer).substr(0, std::string(buffer).find('\n'));
        close(fds[0]);
    }
    pid_t m_pid = -1;
    std::string m_display;
};

struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xwininfo")) {
            std::fprintf(stderr, "Xvfb, xdotool or xwininfo missing: skipped\n");
            std::fflush(nullptr);
            _exit(kSkipped);
        }
        ASSERT_FALSE(Xvfb::Get().Display().empty());
        env.Set("DISPLAY", Xvfb::Get().Display());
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

    pid_t Start(const std::string& binary) {
        pid_t pid = Spawn({binary});
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }
    // The process has ended (reaped here) with `code`.
    void ExpectEnded(pid_t pid, int code) {
        EXPECT_EQ(WaitExit(pid, kStartSeconds), code);
        std::erase(started, pid);
    }
    // The program's visible main window, titled with the device name,
    // waiting for it to be mapped (tips and pop-ups are windows too).
    std::string WindowOf(pid_t pid, const std::string& title = "Quillon") {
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
        std::sscanf(text.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &g.x, &g.y, &g.width,
                    &g.height);
        return g;
    }
    static std::string NameOf(const std::string& window) {
        std::string name = Output({"xdotool", "getwindowname", window});
        return name.substr(0, name.find('\n'));
    }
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
    Output({"xdotool", "mousemove", "--window", window, "1245", "35", "click", "1"});
    ASSERT_TRUE(Becomes(window, false));

    pid_t second = Start(program);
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
    Output({"xdotool", "mousemove", "--window", window, "1245", "35", "click", "1"});
    ExpectEnded(first, 0);
}

TEST_F(ProgramTest, AKilledRunDoesNotBlockTheNextStart) {
    pid_t first = Start(program);
    ASSERT_FALSE(WindowOf(first).empty());
    kill(first, SIGKILL);
    ExpectEnded(first, 128 + SIGKILL);

    pid_t next = Start(program);
    EXPECT_FALSE(WindowOf(next).empty());
}

TEST_F(ProgramTest, TwoInstallationsRunSideBySide) {
    // A second program folder whose config.xml names another installation.
    QuillonTesting::TempDir other;
    const fs::path runtime = QuillonTesting::RuntimeDir();
    std::error_code error;
    fs::create_hard_link(program, other.Path() / "quillon", error);
    if (error)
        fs::copy_file(program, other.Path() / "quillon");
    // The toolkit's shared library lies beside the program.
    fs::create_symlink(runtime / "libvellumui.so", other.Path() / "libvellumui.so");
    for (const char* folder : {"layouts", "language", "skins"})
        fs::create_directory_symlink(runtime / folder, other.Path() / folder);
    std::ifstream in(runtime / "config.xml");
    std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = "<software name=\"Quillon\"";
    ASSERT_NE(config.find(name), std::string::npos);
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
    EXPECT_TRUE(fs::exists(home.RuntimeDir() / "Quillon.lock"));
    EXPECT_TRUE(fs::exists(home.RuntimeDir() / "Quillon Two.lock"));
}

} // namespace

namespace {

TEST_F(ProgramTest, WithoutADisplayItEndsWithOneAndFreesTheName) {
    env.Unset("DISPLAY");
    pid_t lonely = Start(program);
    ExpectEnded(lonely, 1);
    Quillon::SingleInstance next;
    EXPECT_EQ(next.Acquire(L"Quillon"), Quillon::SingleInstance::Role::First);
}

} // namespace

// A private X server for the tests that need a display: one Xvfb per test
// process on a display number it picks itself, dying with the process; the
// GTK platform installed on it; xdotool to drive the pointer and keys. A
// test without Xvfb or xdotool exits with 77 (skipped). The screen is
// 1600 × 900, larger than the shared test server's, so that the whole
// 1280 × 720 gallery window can be captured.
#pragma once

#include "toolkit/core/MDialog.h"
#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/gtk/GtkPlatform.h"
#include "toolkit/platform/select/PlatformSelect.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace VellumUI::Testing::X {

constexpr int kSkipped = 77;

inline bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    dirs += ':';
    for (size_t start = 0, end; (end = dirs.find(':', start)) != std::string::npos;
         start = end + 1) {
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Runs a program to its end; its exit code, -1 when it could not run.
inline int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Server {
public:
    static bool Ensure() {
        static Server server;
        return server.m_ready;
    }

private:
    Server() { m_ready = Start(); }
    ~Server() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) {
                _exit(1);
            }
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        return true;
    }

    pid_t m_pid = -1;
    bool m_ready = false;
};

// Skips the test without the X tools; else installs GTK on the server.
inline void StartGtk(GtkPlatform*& gtk) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) {
        std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
        std::fflush(stderr);
        _exit(kSkipped);
    }
    ASSERT_TRUE(Server::Ensure());
    std::unique_ptr<Platform> created = CreatePlatform("gtk");
    ASSERT_NE(created, nullptr);
    gtk = dynamic_cast<GtkPlatform*>(created.get());
    ASSERT_NE(gtk, nullptr);
    Platform::Install(std::move(created));
}

// Runs the loop for up to `ms` (a timer ends it) or until `done`.
inline void Loop(
    Platform& platform, MDialog& dialog, unsigned ms,
    const std::function<bool()>& done = [] { return false; }) {
    constexpr WPARAM kStopTimer = 4000;
    platform.SetTimer(dialog.GetSafeHwnd(), kStopTimer, ms);
    Msg msg;
    while (!done() && platform.GetMessage(msg)) {
        if (msg.message == WM_TIMER && msg.wParam == kStopTimer &&
            msg.hwnd == dialog.GetSafeHwnd()) {
            break;
        }
        if (!dialog.PreTranslateMessage(msg)) {
            platform.DispatchMessage(msg);
        }
    }
    platform.KillTimer(dialog.GetSafeHwnd(), kStopTimer);
}

// xdotool with the arguments, then the loop for `settleMs`.
inline void Tool(Platform& platform, MDialog& dialog, std::vector<std::string> args,
                 unsigned settleMs = 150) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(Run(args), 0);
    Loop(platform, dialog, settleMs);
}

} // namespace VellumUI::Testing::X

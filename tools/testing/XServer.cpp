#include "tools/testing/XServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QuillonTesting {

namespace {

class PrivateXServer {
public:
    explicit PrivateXServer(ScreenSize screen) : m_screen(screen) { m_ready = Start(); }
    ~PrivateXServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool IsReady() const { return m_ready; }
    bool Has(ScreenSize screen) const {
        return screen.width == m_screen.width && screen.height == m_screen.height;
    }

private:
    // Xvfb writes its display number to the descriptor given with
    // -displayfd once it accepts connections.
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        // 24-bit colour, as the screenshots compare against ARGB pictures.
        const std::string geometry =
            std::to_string(m_screen.width) + "x" + std::to_string(m_screen.height) + "x24";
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
            // -noreset: by default the server resets when its last client
            // leaves and refuses connections meanwhile, so a program started
            // right after another one ended could not open the display.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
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
        // The programs under test are in an X11 session now, whatever the
        // desktop the tests were started from.
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_SESSION_TYPE", "x11", 1);
        return true;
    }

    ScreenSize m_screen;
    pid_t m_pid = -1;
    bool m_ready = false;
};

} // namespace

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

bool EnsurePrivateXServer(ScreenSize screen) {
    if (!OnPath("Xvfb")) {
        return false;
    }
    static PrivateXServer server(screen);
    return server.IsReady() && server.Has(screen);
}

int RunProgram(std::vector<std::string> args) {
    if (args.empty()) {
        return -1;
    }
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

} // namespace QuillonTesting

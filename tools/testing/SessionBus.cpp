#include "tools/testing/SessionBus.h"

#include "tools/testing/Processes.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QuillonTesting {

namespace {

// How long the daemon may take to print its address on a loaded machine.
constexpr int kAddressWaitMs = 20000;

// A session bus that starts no services: a desktop's session.conf would
// start whatever the machine has installed (accessibility, settings
// daemons) when a client asks for it.
std::string Configuration(const std::string& folder) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" +
           folder +
           "</listen>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

} // namespace

PrivateSessionBus::PrivateSessionBus() {
    const auto config = m_dir.WriteFile("session.conf", Configuration(m_dir.Path().string()));
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    m_pid = SpawnProcess({"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                          "--nopidfile", "--print-address=1"},
                         fds[1]);
    close(fds[1]);
    // The address is one line; it may come in more than one read.
    std::string text;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAddressWaitMs);
    while (m_pid > 0 && text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (const auto line = text.find('\n'); line != std::string::npos)
        m_address = text.substr(0, line);
}

PrivateSessionBus::~PrivateSessionBus() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

} // namespace QuillonTesting

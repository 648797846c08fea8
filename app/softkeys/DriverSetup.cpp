/*
 * Checks whether the virtual device and the keyboard's event nodes can be opened, and runs the
 * installation helper when they cannot. InstallDriver checks, installs and checks again, so
 * success rests on what opens, not on the helper's status. UinputDriverSetup probes real paths
 * under its given roots and runs the helper through RunHelperProcess, which collects its combined
 * output; SimDriverSetup only flips flags.
 */
#include "app/softkeys/DriverSetup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace Quillon {

namespace {

// Exit status of the shell when the helper script cannot be run.
constexpr int kCommandNotRunnable = 126;

// Opens and closes at once only to test access; O_NONBLOCK keeps the open from waiting on a device
// node, and O_CLOEXEC keeps the descriptor out of a spawned helper.
bool CanOpen(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// Drops trailing newlines and spaces only, so a helper's text ending in "\n" shows without a blank
// line; output of only such characters becomes empty.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

} // namespace

bool InstallDriver(DriverSetup& setup, std::string& message) {
    message.clear();
    if (setup.IsUsable()) {
        return true;
    }
    // The install result is kept, but the second check decides: a helper that exits 0 while nodes
    // still refuse leads to the rules message below.
    const bool installed = setup.Install(message);
    if (setup.IsUsable()) {
        message.clear();
        return true;
    }
    if (installed) {
        // New rules reach open sessions through udev; a session that started
        // without them may need a new login.
        message = "The device rules are installed, but the devices still cannot be opened. Log "
                  "out and in again, or reconnect the keyboard.";
    }
    // When only the keyboard nodes refuse, this is true with the message set; without the virtual
    // device it is false.
    return setup.IsVirtualDeviceUsable();
}

UinputDriverSetup::UinputDriverSetup(std::vector<UsbIds> ids, std::string helper,
                                     std::string config, std::string uinput_path,
                                     std::string sysfs_root, std::string dev_root)
    : m_ids(std::move(ids)), m_helper(std::move(helper)), m_config(std::move(config)),
      m_uinputPath(std::move(uinput_path)), m_sysfsRoot(std::move(sysfs_root)),
      m_devRoot(std::move(dev_root)) {}

bool UinputDriverSetup::IsVirtualDeviceUsable() {
    return CanOpen(m_uinputPath, O_WRONLY);
}

bool UinputDriverSetup::IsUsable() {
    if (!IsVirtualDeviceUsable()) {
        return false;
    }
    // A keyboard that is not plugged in has no nodes; it is checked again at
    // the next start.
    for (const std::string& node : FindKeyboardEventNodes(m_ids, m_sysfsRoot, m_devRoot)) {
        if (!CanOpen(node, O_RDONLY)) {
            return false;
        }
    }
    return true;
}

bool UinputDriverSetup::Install(std::string& message) {
    std::string output;
    const int status =
        RunHelperProcess({"/bin/sh", m_helper, "install", "--config", m_config}, output);
    if (status == 0) {
        return true;
    }
    message = Trimmed(output);
    if (message.empty()) {
        // 126 is the shell's status for a script it cannot run, and -1 means the spawn or wait
        // failed; both get the "could not be run" text, while status 3 gives "failed with status
        // 3."
        message = status == kCommandNotRunnable || status < 0
                      ? "The driver helper " + m_helper + " could not be run."
                      : "The driver helper failed with status " + std::to_string(status) + ".";
    }
    return false;
}

bool SimDriverSetup::Install(std::string& message) {
    ++m_installs;
    if (!m_installable) {
        message = "Authorisation was refused.";
        return false;
    }
    m_virtualDevice = true;
    m_keyboardNodes = true;
    return true;
}

int RunHelperProcess(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    if (argv.empty()) {
        return -1;
    }
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go to the one write end, so `output` holds them interleaved in the order
    // written.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return -1;
    }
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipe_fds[0]);
    int status = 0;
    // Retries on EINTR so the child is reaped even when reading stopped early.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace Quillon

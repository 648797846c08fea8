/*
 * Starts programs with posix_spawnp, waits for them within a time limit and collects their
 * standard output. ProgramOutput chains the other two: it spawns with a pipe as stdout, reads to
 * end of file, then waits, and returns the text only for exit code 0.
 */
#include "tools/testing/Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace QuillonTesting {

pid_t SpawnProcess(const std::vector<std::string>& args, int stdoutFd) {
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

std::optional<int> WaitProcessExit(pid_t pid, std::chrono::milliseconds wait) {
    // A pidfd turns the wait into one bounded poll.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(wait.count()));
        close(pidfd);
        // A result of 0 means `wait` ran out with the process alive; it is left running and
        // unreaped.
        if (ready <= 0)
            return std::nullopt;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return std::nullopt;
    // A process killed by SIGKILL (9) gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ProgramOutput(const std::vector<std::string>& args, std::chrono::milliseconds wait) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = SpawnProcess(args, fds[1]);
    // The parent's write end must close or read never sees end of file; O_CLOEXEC keeps both ends
    // out of the child except the dup2 copy on its stdout.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (pid < 0 || WaitProcessExit(pid, wait) != 0)
        return {};
    return text;
}

} // namespace QuillonTesting

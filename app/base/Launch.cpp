/*
 * Starts child processes with posix_spawnp and leaves them running. OpenUrl screens the address
 * and passes it to xdg-open as one argument. Spawn resets the child's signals and detaches a
 * thread that waits for it.
 */
#include "app/base/Launch.h"

#include "common/Utf.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Quillon {

namespace {

bool Spawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // argv[0] is the program text itself, and the list ends with the null pointer posix_spawnp
    // requires.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child starts with no blocked signals and default actions, whatever
    // the program has blocked (it waits for SIGTERM on a thread of its own).
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int failed = ::posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    // Waiting on a detached thread collects the exit status, so an ended child does not stay a
    // zombie and the caller never blocks.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

bool IsOpenableUrl(const std::wstring& url) {
    for (wchar_t c : url) {
        // Any control character, such as a line break, rejects the address.
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    // A scheme prefix means the text cannot start with "-"; "-h" or "mailto:x" fail here.
    return StartsWith(url, L"http://") || StartsWith(url, L"https://") ||
           StartsWith(url, L"file:///");
}

bool OpenUrl(const std::wstring& url) {
    return IsOpenableUrl(url) && Spawn("xdg-open", {Common::WideToUtf8(url)});
}

bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    if (program.empty())
        return false;
    std::vector<std::string> converted;
    for (const std::wstring& argument : arguments)
        converted.push_back(Common::WideToUtf8(argument));
    return Spawn(Common::WideToUtf8(program), converted);
}

} // namespace Quillon

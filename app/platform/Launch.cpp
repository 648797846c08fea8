#include "app/platform/Launch.h"

#include "toolkit/platform/Utf.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Quillon {

namespace {

bool Spawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // argv[0] is the program itself and the list ends with nullptr. The casts exist only because
    // posix_spawnp takes non-const pointers.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        // waitpid is retried when a signal interrupts it.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    // rfind at position 0 matches only at the start, so this is a prefix test.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

bool IsOpenableUrl(const std::wstring& url) {
    for (wchar_t c : url) {
        // Characters below 0x20 and DEL, such as a newline, make the URL unopenable.
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return StartsWith(url, L"http://") || StartsWith(url, L"https://") ||
           StartsWith(url, L"file:///");
}

bool OpenUrl(const std::wstring& url) {
    return IsOpenableUrl(url) && Spawn("xdg-open", {VellumUI::WideToUtf8(url)});
}

bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    // An empty program fails without any spawn attempt.
    if (program.empty())
        return false;
    std::vector<std::string> converted;
    for (const std::wstring& argument : arguments)
        converted.push_back(VellumUI::WideToUtf8(argument));
    return Spawn(VellumUI::WideToUtf8(program), converted);
}

} // namespace Quillon

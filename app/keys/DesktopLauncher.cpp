// The launcher back end: posix_spawn for programs, GIO for documents and
// addresses. GIO's headers stay in this file.
#include <gio/gio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cwctype>
#include <thread>

#include "app/keys/ProgramLauncher.h"
#include "toolkit/platform/Utf.h"

extern char** environ;

namespace Quillon {

namespace {

bool LaunchUri(const std::string& uri) {
    GError* error = nullptr;
    const gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return ok != FALSE;
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

} // namespace

std::wstring AddressUri(const std::wstring& address) {
    if (address.empty()) {
        return {};
    }
    // A scheme is letters, digits, "+", "-" or "." after a first letter.
    std::size_t i = 0;
    while (i < address.size() && address[i] < 0x80 &&
           (std::iswalpha(static_cast<wint_t>(address[i])) ||
            (i > 0 && (std::iswdigit(static_cast<wint_t>(address[i])) || address[i] == L'+' ||
                       address[i] == L'-' || address[i] == L'.')))) {
        ++i;
    }
    if (i > 0 && address.compare(i, 3, L"://") == 0) {
        return address;
    }
    return L"http://" + address;
}

bool DesktopLauncher::OpenPath(const std::wstring& path) {
    if (path.empty()) {
        return false;
    }
    const std::string file = VellumUI::WideToUtf8(path);
    if (IsExecutableFile(file)) {
        std::string arg0 = file;
        char* argv[] = {arg0.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv, environ) != 0) {
            return false;
        }
        // The program runs on its own; only its exit status is collected so
        // that it leaves no zombie behind.
        std::thread([pid] {
            int status = 0;
            waitpid(pid, &status, 0);
        }).detach();
        return true;
    }
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        return false;
    }
    GFile* gfile = g_file_new_for_path(file.c_str());
    char* uri = g_file_get_uri(gfile);
    const bool ok = uri != nullptr && LaunchUri(uri);
    g_free(uri);
    g_object_unref(gfile);
    return ok;
}

bool DesktopLauncher::OpenAddress(const std::wstring& address) {
    const std::wstring uri = AddressUri(address);
    return !uri.empty() && LaunchUri(VellumUI::WideToUtf8(uri));
}

} // namespace Quillon

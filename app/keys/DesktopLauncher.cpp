// The launcher back end over the platform's process and address helpers
// (posix_spawn, xdg-open; never a shell).
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cwctype>

#include "app/keys/ProgramLauncher.h"
#include "app/base/Launch.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// "file://" and the path with every byte outside the unreserved characters
// and "/" percent-encoded.
std::wstring FileUri(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0x0F];
        }
    }
    return Common::Utf8ToWide(uri);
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
    // Only an absolute path: a bare name would be looked up in PATH instead.
    if (path.empty() || path.front() != L'/') {
        return false;
    }
    const std::string file = Common::WideToUtf8(path);
    if (IsExecutableFile(file)) {
        return StartProgram(path);
    }
    struct stat info {};
    return stat(file.c_str(), &info) == 0 && OpenUrl(FileUri(file));
}

bool DesktopLauncher::OpenAddress(const std::wstring& address) {
    // The platform opens http, https and file addresses only.
    const std::wstring uri = AddressUri(address);
    return !uri.empty() && OpenUrl(uri);
}

} // namespace Quillon

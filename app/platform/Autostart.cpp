/*
 * Creates, checks and removes one XDG autostart desktop entry per device name. GetAutostartPath
 * builds the entry's path from ConfigHome, "/autostart/" and the device name reduced to a path
 * component, and the three other public functions act only on that path. WriteAutostart makes the
 * folders, writes the entry to a ".new" file beside it and renames that file over the entry. The
 * Exec value passes through QuoteExec and then OneLine.
 */
#include "app/platform/Autostart.h"

#include "app/base/AppPaths.h"
#include "common/Utf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillon {

namespace {

// XDG_CONFIG_HOME counts only when it is an absolute path. Otherwise HOME plus "/.config" is used,
// and with HOME unset or empty the result is just "/.config".
std::string ConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

std::string FileComponent(const std::wstring& name) {
    return Common::WideToUtf8(PathComponentOf(name));
}

// A value of a desktop entry holds no line breaks.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

} // namespace

// Worked example: /a b$c becomes "/a b\\$c" and 50% becomes "50%%". A single backslash in the path
// comes out as four backslashes.
std::string QuoteExec(const std::string& program) {
    std::string quoted = "\"";
    for (char c : program) {
        // Quoting escapes the backslash, and the value's own escaping
        // doubles each backslash again.
        if (c == '\\') {
            quoted += "\\\\\\\\";
            continue;
        }
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += "\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string GetAutostartPath(const std::wstring& deviceName) {
    return ConfigHome() + "/autostart/" + FileComponent(deviceName) + ".desktop";
}

bool ReadAutostart(const std::wstring& deviceName) {
    // Only existence and read permission are checked; the entry's contents are never read.
    return ::access(GetAutostartPath(deviceName).c_str(), R_OK) == 0;
}

bool WriteAutostart(const std::wstring& deviceName, const std::wstring& program) {
    std::string folder = ConfigHome() + "/autostart";
    ::mkdir(ConfigHome().c_str(), 0700);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Written beside and renamed into place, so a reader never sees half an
    // entry and a failed write leaves the old one.
    std::string path = GetAutostartPath(deviceName);
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=" << OneLine(Common::WideToUtf8(deviceName)) << "\n"
            << "Exec=" << OneLine(QuoteExec(Common::WideToUtf8(program))) << "\n"
            << "Icon=quillon\n"
            << "Terminal=false\n"
            << "X-GNOME-Autostart-enabled=true\n";
        out.flush();
        if (!out) {
            ::unlink(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool DeleteAutostart(const std::wstring& deviceName) {
    std::string path = GetAutostartPath(deviceName);
    // An entry that was already absent (ENOENT) also counts as success.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace Quillon

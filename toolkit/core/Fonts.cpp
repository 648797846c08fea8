#include "toolkit/core/Fonts.h"

#include "common/Utf.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

namespace VellumUI {

namespace {

std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

// Pango caches what fontconfig knew when its font map was made.
void NotifyFontMap() {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map)) {
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    }
}

// Adds every face of `path` to the process's application fonts, and again
// renamed to `family` when one is given. Returns the family of the first
// face as registered.
std::string AddFaces(const std::string& path, const std::string& family) {
    FcConfig* config = FcConfigGetCurrent();
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    if (!FcConfigAppFontAddFile(config, file)) {
        return {};
    }
    int count = 0;
    std::string first;
    FcFontSet* appFonts = FcConfigGetFonts(config, FcSetApplication);
    for (int index = 0; index == 0 || index < count; ++index) {
        FcPattern* pattern = FcFreeTypeQuery(file, index, nullptr, &count);
        if (!pattern) {
            break;
        }
        if (!family.empty()) {
            FcPatternDel(pattern, FC_FAMILY);
            FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(family.c_str()));
        }
        FcChar8* name = nullptr;
        if (first.empty() && FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch) {
            first = reinterpret_cast<const char*>(name);
        }
        if (family.empty() || !appFonts || !FcFontSetAdd(appFonts, pattern)) {
            FcPatternDestroy(pattern);
        }
    }
    NotifyFontMap();
    return first;
}

// Writes all of `bytes` to `fd`; false when the write fell short.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The face in a memory file; its descriptor stays open for the process's
// life, because fontconfig and FreeType open the path again while drawing.
std::wstring AddMemoryFile(std::span<const std::uint8_t> bytes) {
    const int fd = memfd_create("vellumui-font", MFD_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::wstring family;
    if (WriteAll(fd, bytes)) {
        family = Common::Utf8ToWide(AddFaces("/proc/self/fd/" + std::to_string(fd), {}));
    }
    if (family.empty()) {
        close(fd);
    }
    return family;
}

constexpr const char* kFontFilePrefix = "vellumui-font-";

// True when some process has `path` mapped (FreeType maps the faces it
// draws with).
bool IsMappedByAnyProcess(const std::string& path) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream maps(entry.path() / "maps");
        std::string line;
        while (std::getline(maps, line)) {
            if (line.size() >= path.size() &&
                line.compare(line.size() - path.size(), path.size(), path) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Font files that a killed process left in `folder` ("vellumui-font-<pid>-
// XXXXXX", or "vellumui-font-XXXXXX" of earlier versions) are removed; one
// whose process lives, or that a process still draws from, stays.
void RemoveStaleFontFiles(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFontFilePrefix, 0) != 0 || !entry.is_regular_file(error)) {
            continue;
        }
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0 || info.st_uid != getuid()) {
            continue;
        }
        const std::string rest = name.substr(std::strlen(kFontFilePrefix));
        const std::size_t dash = rest.find('-');
        if (dash != std::string::npos && dash > 0 && rest.find_first_not_of("0123456789") == dash) {
            const long pid = std::strtol(rest.c_str(), nullptr, 10);
            if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) {
                continue;
            }
        } else if (IsMappedByAnyProcess(entry.path().string())) {
            continue;
        }
        std::filesystem::remove(entry.path(), error);
    }
}

// Where no memory file can be made: a private file in the runtime folder,
// named after this process so that the next start can tell it is stale,
// and removed at a normal exit.
std::string FontFileFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? runtime : "/tmp";
}

std::wstring AddRuntimeFile(std::span<const std::uint8_t> bytes) {
    const std::string folder = FontFileFolder();
    std::string pattern = folder + "/" + kFontFilePrefix + std::to_string(getpid()) + "-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const bool written = WriteAll(fd, bytes);
    close(fd);
    const std::wstring family = written ? Common::Utf8ToWide(AddFaces(pattern, {})) : std::wstring();
    if (family.empty()) {
        unlink(pattern.c_str());
        return {};
    }
    static std::vector<std::string> files;
    if (files.empty()) {
        std::atexit([] {
            for (const auto& f : files) {
                unlink(f.c_str());
            }
        });
    }
    files.push_back(pattern);
    return family;
}

} // namespace

bool Fonts::AddFile(const std::wstring& face, const std::wstring& path) {
    std::lock_guard guard(FontLock());
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(Common::WideToUtf8(path)), error)) {
        return false;
    }
    // Every window registers the font folder's face when it starts: add
    // the file once, not once more for each window and popup.
    static std::set<std::pair<std::wstring, std::wstring>> registered;
    if (registered.count({path, face})) {
        return true;
    }
    if (AddFaces(Common::WideToUtf8(path), Common::WideToUtf8(face)).empty()) {
        return false;
    }
    registered.insert({path, face});
    return true;
}

std::wstring Fonts::AddMemory(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return {};
    }
    std::lock_guard guard(FontLock());
    static std::map<const std::uint8_t*, std::wstring> registered;
    if (auto it = registered.find(bytes.data()); it != registered.end()) {
        return it->second;
    }
    // Files a killed run left (earlier versions wrote one at every start).
    static bool cleaned = false;
    if (!std::exchange(cleaned, true)) {
        RemoveStaleFontFiles(FontFileFolder());
    }
    // fontconfig reads faces from files only. The bytes go to an anonymous
    // memory file reached through /proc/self/fd: it has no name in any
    // folder, so nothing is left behind however the process ends.
    std::wstring family = AddMemoryFile(bytes);
    if (family.empty()) {
        family = AddRuntimeFile(bytes);
    }
    if (!family.empty()) {
        registered[bytes.data()] = family;
    }
    return family;
}

bool Fonts::HasFamily(const std::wstring& family) {
    const std::string name = Common::WideToUtf8(family);
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), name.c_str()) == 0;
    }
    g_free(families);
    return found;
}

} // namespace VellumUI

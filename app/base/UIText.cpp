/*
 * Looks up a numbered text in an INI-style language file and keeps the last parsed file in one
 * process-wide cache guarded by a mutex. LanguageFile stats the path first and returns the cached
 * IniFile only when the path and the whole stamp match; otherwise it parses the file again and
 * replaces the single cache entry. LoadUITextFrom reads the key written as the decimal id and cuts
 * the text to kUITextMaxLength. LoadUIText first resolves the current language file path. Every
 * failure yields an empty string.
 */
#include "app/base/UIText.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <optional>

#include "app/base/AppPaths.h"
#include "app/base/IniFile.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

// What identifies one version of a file on disk.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // Seconds times 1e9 plus nanoseconds, so 2 s and 5 ns give 2000000005.
    long long modified_ns = 0;

    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    // A directory or other non-regular file counts as missing and never reaches the cache.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                         info.st_mtim.tv_nsec};
}

// The last language file read, kept while its path and stamp stay the same.
struct CachedFile {
    std::string path;
    FileStamp stamp;
    std::shared_ptr<const IniFile> file;
};

std::mutex g_cacheLock;
CachedFile g_cache;

std::shared_ptr<const IniFile> LanguageFile(const std::string& path) {
    const std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp) {
        return nullptr;
    }
    // Stat runs before the lock. Parsing happens under the lock, so concurrent callers wait rather
    // than load twice.
    std::lock_guard guard(g_cacheLock);
    // The inode and size are compared as well as the time, so a file replaced by rename or
    // rewritten within one timestamp tick is still read again.
    if (g_cache.file && g_cache.path == path && g_cache.stamp == *stamp) {
        return g_cache.file;
    }
    std::optional<IniFile> loaded = IniFile::Load(path);
    if (!loaded) {
        return nullptr;
    }
    // Only one entry is kept, so alternating between two paths reloads each time. Callers holding
    // the old shared_ptr keep a valid file.
    g_cache = CachedFile{path, *stamp, std::make_shared<const IniFile>(std::move(*loaded))};
    return g_cache.file;
}

} // namespace

std::wstring LoadUIText(std::wstring_view section, int id) {
    return LoadUITextFrom(Common::WideToUtf8(GetLanguageFilePath()), section, id);
}

std::wstring LoadUITextFrom(const std::filesystem::path& path, std::wstring_view section, int id) {
    const std::shared_ptr<const IniFile> file = LanguageFile(path.string());
    if (!file) {
        return {};
    }
    std::optional<std::wstring> text = file->GetValue(section, std::to_wstring(id));
    if (!text) {
        return {};
    }
    // For example, a 300-character value comes back as its first 259 characters.
    if (text->size() > kUITextMaxLength) {
        text->resize(kUITextMaxLength);
    }
    return *text;
}

} // namespace Quillon

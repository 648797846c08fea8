#include "app/update/Archive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unzip.h>

#include "app/base/Launch.h"
#include "app/update/FileHandle.h"
#include "common/Log.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

// Item names are kept to this many characters before they are cleaned.
constexpr std::size_t kMaxNameLength = 260;
// A ZIP name field holds at most 65535 bytes.
constexpr std::size_t kMaxStoredName = 65535;
constexpr std::size_t kCopyBlock = 64 * 1024;

// "Version made by" host systems whose external attributes carry a Unix mode.
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOs = 19;
// MS-DOS attribute bit of a folder.
constexpr unsigned long kDosDirectory = 0x10;

constexpr mode_t kFileMode = 0600;
constexpr mode_t kProgramMode = 0700;
constexpr mode_t kFolderMode = 0700;

struct ZipCloser {
    void operator()(void* zip) const noexcept { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

enum class ItemKind { File, Folder, Other };

struct Item {
    std::wstring stored;
    std::vector<std::wstring> components;
    ItemKind kind = ItemKind::File;
    bool executable = false;
    std::uint64_t size = 0; // declared uncompressed size
};

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

ItemKind KindOf(const unz_file_info64& info, const std::wstring& stored, bool& executable) {
    executable = false;
    const unsigned host = static_cast<unsigned>(info.version >> 8);
    if (host == kHostUnix || host == kHostMacOs) {
        const mode_t mode = static_cast<mode_t>(info.external_fa >> 16);
        executable = (mode & 0111) != 0;
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
            return ItemKind::Other; // links, devices, pipes, sockets
        if (S_ISDIR(mode))
            return ItemKind::Folder;
    }
    if ((info.external_fa & kDosDirectory) != 0 || (!stored.empty() && IsSeparator(stored.back())))
        return ItemKind::Folder;
    return ItemKind::File;
}

std::wstring Join(const std::wstring& folder, const std::vector<std::wstring>& components,
                  std::size_t count) {
    std::wstring path = folder;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            path += L'/';
        path += components[i];
    }
    return path;
}

// Where an item goes: the extraction's base folder, open and by path.
struct Base {
    int fd;
    const std::wstring& path;
};

// Opens (making it when missing) each of the first `count` folders of
// `components` below `base`, never through a link; the folders it made are
// added to `made`. Closed handle when that fails.
FileHandle OpenFolders(const Base& base, const std::vector<std::wstring>& components,
                       std::size_t count, std::vector<ExtractedFile>& made) {
    FileHandle current(::fcntl(base.fd, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i < count && current.IsOpen(); ++i) {
        const std::string name = Common::WideToUtf8(components[i]);
        const bool created = ::mkdirat(current.Get(), name.c_str(), kFolderMode) == 0;
        current = FileHandle(
            ::openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (created && current.IsOpen() && ::fstat(current.Get(), &status) == 0)
            made.push_back({Join(base.path, components, i + 1), status.st_dev, status.st_ino});
    }
    return current;
}

// How an item's data went: whole, bad (a read, checksum or write error, or
// less data than declared: the item is skipped), or over its bounds (the
// extraction stops).
enum class ItemOutcome { Whole, Bad, OverLimit };

// Copies the current item's data into `fd` block by block; it must come to
// exactly `declared` bytes, which the caller has checked against its bounds.
// `written` counts the bytes written.
ItemOutcome CopyCurrentItem(unzFile zip, int fd, std::uint64_t declared, std::uint64_t& written) {
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return ItemOutcome::Bad;
    std::vector<std::uint8_t> block(kCopyBlock);
    ItemOutcome outcome = ItemOutcome::Whole;
    for (;;) {
        const int read = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()));
        if (read <= 0) {
            if (read < 0)
                outcome = ItemOutcome::Bad;
            break;
        }
        // Data running past the declared size is never written: the size is
        // what the item was measured against.
        if (static_cast<std::uint64_t>(read) > declared - written) {
            outcome = ItemOutcome::OverLimit;
            break;
        }
        if (!WriteAll(fd, block.data(), static_cast<std::size_t>(read))) {
            outcome = ItemOutcome::Bad;
            break;
        }
        written += static_cast<std::uint64_t>(read);
    }
    // Closing reports a bad checksum of data read to its declared end; data
    // that ends early is not checked there, so the count catches it.
    const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
    if (outcome == ItemOutcome::Whole && (!closed || written != declared))
        outcome = ItemOutcome::Bad;
    return outcome;
}

ItemOutcome ExtractFile(unzFile zip, const Base& base, const Item& item, ExtractedFile& written,
                        std::uint64_t& copied, std::vector<ExtractedFile>& made) {
    FileHandle folder = OpenFolders(base, item.components, item.components.size() - 1, made);
    if (!folder.IsOpen())
        return ItemOutcome::Bad;
    const std::string name = Common::WideToUtf8(item.components.back());
    // A file of an earlier run (or an earlier item) is replaced, not written
    // through: the new file is always one this extraction made.
    ::unlinkat(folder.Get(), name.c_str(), 0);
    FileHandle file(::openat(folder.Get(), name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             item.executable ? kProgramMode : kFileMode));
    if (!file.IsOpen())
        return ItemOutcome::Bad;
    struct stat status {};
    ItemOutcome outcome = CopyCurrentItem(zip, file.Get(), item.size, copied);
    if (outcome == ItemOutcome::Whole && ::fstat(file.Get(), &status) != 0)
        outcome = ItemOutcome::Bad;
    if (!file.Close() && outcome == ItemOutcome::Whole)
        outcome = ItemOutcome::Bad;
    // No partial or unwanted file stays behind.
    if (outcome != ItemOutcome::Whole) {
        ::unlinkat(folder.Get(), name.c_str(), 0);
        return outcome;
    }
    written.device = status.st_dev;
    written.inode = status.st_ino;
    return outcome;
}

// The file `written` names, opened read-only without following a link;
// closed handle when it is gone or another file.
FileHandle OpenSame(const ExtractedFile& written) {
    FileHandle file(
        ::open(Common::WideToUtf8(written.path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_dev != written.device || status.st_ino != written.inode)
        return FileHandle();
    return file;
}

bool ReadItem(unzFile zip, Item& item) {
    unz_file_info64 info{};
    std::vector<char> name(kMaxStoredName + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr,
                                0, nullptr, 0) != UNZ_OK)
        return false;
    const std::size_t length = std::min<std::size_t>(info.size_filename, kMaxStoredName);
    item.stored = Common::Utf8ToWide(std::string_view(name.data(), length));
    item.components = SafeItemComponents(CleanItemName(item.stored));
    item.kind = KindOf(info, item.stored, item.executable);
    item.size = info.uncompressed_size;
    return true;
}

void AddWritten(ExtractResult& result, ExtractedFile file) {
    auto same = std::find_if(result.files.begin(), result.files.end(),
                             [&](const ExtractedFile& f) { return f.path == file.path; });
    if (same != result.files.end())
        *same = std::move(file);
    else
        result.files.push_back(std::move(file));
}

std::wstring WithSeparator(std::wstring folder) {
    if (folder.empty() || folder.back() != L'/')
        folder += L'/';
    return folder;
}

// Extracts the current item under `base`, its data within `room` bytes;
// `copied` counts the bytes written for it, kept or not.
ItemOutcome ExtractItem(unzFile zip, const Base& base, const Item& item, std::uint64_t room,
                        std::uint64_t& copied, ExtractResult& result) {
    if (item.components.empty() || item.kind == ItemKind::Other)
        return ItemOutcome::Bad;
    if (item.kind == ItemKind::Folder) {
        return OpenFolders(base, item.components, item.components.size(), result.folders_made)
                       .IsOpen()
                   ? ItemOutcome::Whole
                   : ItemOutcome::Bad;
    }
    if (item.size > room)
        return ItemOutcome::OverLimit;
    ExtractedFile written;
    const ItemOutcome outcome = ExtractFile(zip, base, item, written, copied, result.folders_made);
    if (outcome == ItemOutcome::Whole) {
        written.path = Join(base.path, item.components, item.components.size());
        if (written.path == result.program)
            result.program_file = OpenSame(written);
        AddWritten(result, std::move(written));
    }
    return outcome;
}

// True when `path` still leads to `made` itself, not through a link.
bool IsStillThere(const std::string& path, const ExtractedFile& made) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && status.st_dev == made.device &&
           status.st_ino == made.inode;
}

// Removes the files the extraction wrote that are still in place, then the
// folders it made, deepest first, that nothing else has filled meanwhile.
void DiscardWritten(ExtractResult& result) {
    result.program_file = FileHandle();
    for (const ExtractedFile& file : result.files) {
        const std::string path = Common::WideToUtf8(file.path);
        if (IsStillThere(path, file))
            ::unlink(path.c_str());
    }
    result.files.clear();
    for (auto folder = result.folders_made.rbegin(); folder != result.folders_made.rend();
         ++folder) {
        const std::string path = Common::WideToUtf8(folder->path);
        if (IsStillThere(path, *folder))
            ::rmdir(path.c_str()); // refused unless empty
    }
    result.folders_made.clear();
}

} // namespace

std::wstring CleanItemName(const std::wstring& stored) {
    static constexpr std::array<const wchar_t*, 4> kParentSteps = {L"\\..\\", L"\\../", L"/../",
                                                                   L"/..\\"};
    std::wstring name = stored.substr(0, kMaxNameLength);
    for (bool changed = true; changed;) {
        changed = false;
        if (name.size() >= 2 && name[1] == L':' &&
            ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'))) {
            name.erase(0, 2);
            changed = true;
        }
        if (!name.empty() && IsSeparator(name.front())) {
            name.erase(0, 1);
            changed = true;
        }
        std::size_t first = std::wstring::npos;
        for (const wchar_t* step : kParentSteps)
            first = std::min(first, name.find(step));
        if (first != std::wstring::npos) {
            name.erase(0, first + 4);
            changed = true;
        }
    }
    return name;
}

std::vector<std::wstring> SafeItemComponents(const std::wstring& cleaned) {
    std::vector<std::wstring> components;
    std::wstring current;
    for (std::size_t i = 0; i <= cleaned.size(); ++i) {
        if (i < cleaned.size() && !IsSeparator(cleaned[i])) {
            current += cleaned[i];
            continue;
        }
        if (current == L"..")
            return {};
        // A NUL would cut the name short on its way to the file system.
        if (current.find(L'\0') != std::wstring::npos)
            return {};
        if (!current.empty() && current != L".")
            components.push_back(current);
        current.clear();
    }
    return components;
}

ExtractResult ExtractArchiveItems(const std::wstring& archive, const std::wstring& folder,
                                  const std::wstring& program, const ExtractLimits& limits) {
    ExtractResult result;
    result.program = program;
    ZipHandle zip(unzOpen64(Common::WideToUtf8(archive).c_str()));
    if (!zip) {
        Common::LogInputFault("update: " + Common::WideToUtf8(archive) +
                              " is no readable zip archive");
        return result;
    }
    result.opened = true;
    // Too many items are refused before anything is written; the walk counts
    // them too, as the reader need not stop at the directory's count.
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) == UNZ_OK && global.number_entry > limits.items) {
        Common::LogInputFault("update: " + Common::WideToUtf8(archive) + " holds " +
                              std::to_string(global.number_entry) + " items, more than " +
                              std::to_string(limits.items) + "; nothing is extracted");
        result.over_limit = true;
        return result;
    }
    const std::wstring base_path = WithSeparator(folder);
    FileHandle base(
        ::open(Common::WideToUtf8(base_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base.IsOpen())
        Common::LogDeviceFault("update: cannot open the extraction folder " +
                               Common::WideToUtf8(base_path) + ": " + std::strerror(errno));
    std::size_t count = 0;
    std::uint64_t total = 0; // bytes written, of removed files too
    for (int step = unzGoToFirstFile(zip.get()); step == UNZ_OK;
         step = unzGoToNextFile(zip.get())) {
        if (++count > limits.items) {
            result.over_limit = true;
            break;
        }
        Item item;
        if (!ReadItem(zip.get(), item))
            break;
        const std::uint64_t room = std::min(limits.item_bytes, limits.total_bytes - total);
        std::uint64_t copied = 0;
        const ItemOutcome outcome = base.IsOpen() ? ExtractItem(zip.get(), {base.Get(), base_path},
                                                                item, room, copied, result)
                                                  : ItemOutcome::Bad;
        total += copied;
        if (outcome != ItemOutcome::Whole) {
            Common::LogInputFault("update: item \"" + Common::WideToUtf8(item.stored) + "\" of " +
                                  Common::WideToUtf8(archive) + " not extracted");
            result.skipped.push_back(item.stored);
        }
        if (outcome == ItemOutcome::OverLimit) {
            result.over_limit = true;
            break;
        }
    }
    if (result.over_limit) {
        Common::LogInputFault("update: " + Common::WideToUtf8(archive) +
                              " is larger than allowed; what was extracted is removed");
        DiscardWritten(result);
    }
    return result;
}

bool ExtractArchive(const std::wstring& archive, const std::wstring& folder,
                    const ExtractLimits& limits) {
    const ExtractResult result = ExtractArchiveItems(archive, folder, {}, limits);
    return result.opened && !result.over_limit;
}

bool StartExtractedProgram(const ExtractResult& extracted, const std::wstring& program) {
    if (program.empty() || program != extracted.program || !extracted.program_file.IsOpen())
        return false;
    struct stat held {};
    if (::fstat(extracted.program_file.Get(), &held) != 0)
        return false;
    // The path must still lead to the held file itself; while it is held,
    // its inode number cannot pass to another file.
    const FileHandle current = OpenSame({program, held.st_dev, held.st_ino});
    if (!current.IsOpen() || ::fchmod(current.Get(), kProgramMode) != 0)
        return false;
    return StartProgram(program);
}

} // namespace Quillon

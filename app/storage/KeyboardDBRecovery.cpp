// KeyboardDB: checking an existing file at open, and moving an unusable one
// aside so that the user's work is never deleted and the program still
// starts with a fresh file.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "app/base/SafetyNotice.h"
#include "app/base/UITextIds.h"
#include "app/storage/KeyboardDB.h"
#include "common/Log.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

// Names tried for the moved file before giving up: "...-HHMMSS.db",
// "...-HHMMSS-2.db" and so on (two failures in one second).
constexpr int kMaxAsideNames = 100;

// "<folder>/<stem>.damaged-YYYYMMDD-HHMMSS[-n].db" beside the file.
std::string AsideName(const std::filesystem::path& file, std::time_t now, int attempt) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = file.stem().string() + ".damaged-" + stamp;
    if (attempt > 1) {
        name += "-" + std::to_string(attempt);
    }
    return (file.parent_path() / (name + file.extension().string())).string();
}

// Renames without ever replacing a file already at `to`. False with errno
// set when the rename failed.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: check, then rename (the db folder is
    // the user's own, so nobody races us for the new name).
    std::error_code error;
    if (std::filesystem::symlink_status(to, error).type() !=
        std::filesystem::file_type::not_found) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// A SQLite result that says the file itself is unusable rather than busy
// for a moment: not a database, damaged, or not openable for writing.
bool IsFileUnusable(int result) {
    const int primary = result & 0xFF; // extended codes carry the primary in the low byte
    return primary == kSQLiteCorrupt || primary == kSQLiteNotADb || primary == kSQLiteCantOpen ||
           primary == kSQLitePerm || primary == kSQLiteReadOnly;
}

} // namespace

KeyboardDB::FileCheck KeyboardDB::OpenExisting(std::string& reason) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(m_path, error);
    if (!std::filesystem::is_regular_file(status)) {
        reason = "not a regular file";
        return FileCheck::Damaged;
    }
    // An empty file holds nothing, unless its write-ahead log holds the
    // pages (a new file whose log was never copied back into it).
    std::error_code logError;
    const bool hasLog = std::filesystem::file_size(m_path + "-wal", logError) > 0 && !logError;
    if (std::filesystem::file_size(m_path, error) == 0 && !error && !hasLog) {
        reason = "empty file";
        return FileCheck::Damaged;
    }
    if (!m_database.Open(m_path, m_key, kSQLiteOpenReadWrite | kSQLiteOpenFullMutex)) {
        const int result = m_database.GetOpenResult();
        reason = "open failed with SQLite result " + std::to_string(result);
        return IsFileUnusable(result) ? FileCheck::Damaged : FileCheck::Failed;
    }
    if (m_database.IsReadOnly()) {
        m_database.Close();
        reason = "not writable";
        return FileCheck::Damaged;
    }
    // quick_check reads every page and checks its structure without the
    // slower index cross-checks; the program's file is small. It answers one
    // row "ok", or rows describing each fault.
    SQLiteStatement check;
    int result = m_database.Prepare(check, "PRAGMA quick_check");
    if (result == kSQLiteOk) {
        result = check.Step();
    }
    if (result == kSQLiteRow) {
        const char* text = check.ColumnText(0);
        if (text != nullptr && std::string_view(text) == "ok") {
            // A file that passes but holds no table at all (an empty file
            // whose log was lost) has nothing to keep and no schema to use.
            SQLiteStatement tables;
            if (m_database.Prepare(tables, "SELECT count(*) FROM sqlite_master") == kSQLiteOk &&
                tables.Step() == kSQLiteRow && tables.ColumnInt(0) > 0) {
                return FileCheck::Usable;
            }
            check.Finalize();
            tables.Finalize();
            m_database.Close();
            reason = "no tables";
            return FileCheck::Damaged;
        }
        reason = std::string("quick_check: ") + (text != nullptr ? text : "(no text)");
    } else {
        reason = "quick_check failed with SQLite result " + std::to_string(result);
    }
    check.Finalize();
    m_database.Close();
    return IsFileUnusable(result) || result == kSQLiteRow ? FileCheck::Damaged : FileCheck::Failed;
}

bool KeyboardDB::RecoverDamaged(const std::string& reason) {
    m_database.Close();
    const std::filesystem::path damaged(m_path);
    const std::time_t now = std::time(nullptr);
    std::string aside;
    bool moved = false;
    for (int attempt = 1; attempt <= kMaxAsideNames && !moved; ++attempt) {
        aside = AsideName(damaged, now, attempt);
        moved = RenameNoReplace(m_path, aside);
        if (!moved && errno != EEXIST && errno != ENOTEMPTY) {
            break;
        }
    }
    if (!moved) {
        const std::error_code cause(errno, std::generic_category());
        Common::LogDeviceFault("database " + m_path + " is unusable (" + reason +
                                 ") and could not be moved aside: " + cause.message());
        return false;
    }
    // A journal or log belongs to the file it was written for: it goes with
    // it, and must never be replayed into the new file.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string sibling = m_path + suffix;
        std::error_code error;
        if (std::filesystem::symlink_status(sibling, error).type() !=
                std::filesystem::file_type::not_found &&
            !RenameNoReplace(sibling, aside + suffix)) {
            Common::LogDeviceFault("could not move " + sibling + " beside " + aside);
        }
    }
    Common::LogInputFault("database " + m_path + " is unusable (" + reason + "); moved to " +
                            aside + " and a new one made");
    m_recovery = DatabaseRecovery{damaged, std::filesystem::path(aside), reason};
    PostSafetyNotice({kTextDatabaseMovedTitle, kTextDatabaseMoved, Common::Utf8ToWide(aside)});
    return CreateSchema();
}

} // namespace Quillon

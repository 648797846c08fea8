// An unusable database file at open: moved aside with its bytes intact, a
// new file made, the outcome told once; a file that is only busy is left
// alone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "app/storage/KeyboardDB.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; if the path cannot be opened, the stream iterators meet at
// once and the result is an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file is truncated first, so afterwards it holds exactly `bytes` even if it was longer
// before.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Databases in the db folder whose name marks them moved aside (their logs,
// moved with them, end in "-wal" and "-shm").
std::vector<fs::path> AsideFiles(const fs::path& folder) {
    // Lists only the top level of the folder. A name must contain ".damaged-" and have the
    // extension ".db", so the moved logs are not counted: their extensions are ".db-wal" and
    // ".db-shm".
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos &&
            entry.path().extension() == ".db") {
            found.push_back(entry.path());
        }
    }
    return found;
}

// SQLite's page size for a new file (the program never changes it).
constexpr std::size_t kPageSize = 4096;

// Each test starts from a committed database for keyboard "Q400" in a temporary home, holding the
// profiles that SetUp writes. Both the database object and the transaction go out of scope when
// SetUp returns.
class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = m_home.DataHome() / "Corvane Files";
        // The "db" folder is created here, so AsideFiles can list it even before anything has been
        // moved there.
        fs::create_directories(m_data / "db");
        KeyboardDB db;
        ASSERT_TRUE(db.OpenForKeyboard(m_data, L"Q400"));
        // All 200 inserts go into one transaction. Its Commit result is checked, so a failed write
        // cannot leave a partial fixture unnoticed.
        KeyboardDB::Transaction transaction(db);
        ProfileInfo profile;
        // Enough rows to fill several pages, so damage in the middle of the
        // file lands in a table.
        for (int i = 0; i < 200; ++i) {
            // Each name is "Profile ", the number and 40 'x' characters, about 50 wide characters
            // per row. This fills 200 rows across more than one 4096-byte page.
            profile.name = L"Profile " + std::to_wstring(i) + std::wstring(40, L'x');
            ASSERT_GT(db.AddProfile(profile), 0);
        }
        ASSERT_TRUE(transaction.Commit());
    }
    // The tests damage this path, and a recovery must report this same path as `damaged`.
    fs::path File() const { return KeyboardDB::DatabasePath(m_data, L"Q400"); }

    // Opens as the program does and checks the whole outcome: the old bytes
    // under the new name, a usable empty file, the notice given once.
    void ExpectRecovered(const std::string& before, bool regularFile) {
        KeyboardDB db;
        ASSERT_TRUE(db.OpenForKeyboard(m_data, L"Q400"));
        // The second TakeRecovery call right after this one must return nothing: the notice is
        // handed out once.
        std::optional<DatabaseRecovery> recovery = db.TakeRecovery();
        ASSERT_TRUE(recovery.has_value());
        EXPECT_FALSE(db.TakeRecovery().has_value());
        EXPECT_EQ(recovery->damaged, File());
        // The moved file stays in the folder of the original.
        EXPECT_EQ(recovery->movedTo.parent_path(), File().parent_path());
        // Exactly one database has been moved aside, and it is the one reported. The looping test
        // deletes earlier ones so that this holds in every case.
        EXPECT_EQ(AsideFiles(m_data / "db"), std::vector<fs::path>{recovery->movedTo});
        if (regularFile) {
            // Byte-for-byte equal to what the caller read from the damaged file just before the
            // open.
            EXPECT_EQ(ReadBytes(recovery->movedTo), before);
        } else {
            // A directory has no bytes to compare, so only its kind is checked.
            EXPECT_TRUE(fs::is_directory(recovery->movedTo));
        }
        std::vector<ProfileInfo> profiles;
        // Zero profiles, where the fixture wrote 200, shows that a fresh file took the old one's
        // place.
        EXPECT_EQ(db.GetProfiles(profiles), 0);
        // A successful write shows the new file is usable, not only readable.
        EXPECT_GT(db.AddMacro(L"after"), 0);
        db.Close();
        // The next start uses the new file and tells nothing.
        KeyboardDB again;
        // The second open reads the file the recovery made. It gives no notice, and the one macro
        // added above is still there.
        ASSERT_TRUE(again.OpenForKeyboard(m_data, L"Q400"));
        EXPECT_FALSE(again.TakeRecovery().has_value());
        std::vector<MacroInfo> macros;
        EXPECT_EQ(again.GetMacros(macros), 1);
    }

    QuillonTesting::TempHome m_home;
    fs::path m_data;
};

TEST_F(RecoveryTest, DamagedFilesAreMovedAsideAndANewOneMade) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"cut to half its pages",
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"bytes flipped on every page but the first",
         [](const fs::path& f) {
             std::string bytes = ReadBytes(f);
             // The loop starts at kPageSize, so the first page with the header stays intact. It
             // then flips one byte every 97 bytes, which is about 42 flips per later page (4096 /
             // 97 ≈ 42).
             for (std::size_t at = kPageSize; at < bytes.size(); at += 97) {
                 // XOR with a nonzero mask always changes the byte.
                 bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
             }
             WriteBytes(f, bytes);
         }},
        {"header overwritten",
         [](const fs::path& f) {
             std::string bytes = ReadBytes(f);
             // The first 16 bytes of an SQLite file are its magic string. "not a database!!" is
             // also 16 characters, so the file length is unchanged.
             bytes.replace(0, 16, "not a database!!");
             WriteBytes(f, bytes);
         }},
        {"cut to its first page and a little",
         [](const fs::path& f) { fs::resize_file(f, kPageSize + 100); }},
        {"sqlite header only",
         [](const fs::path& f) {
             // The explicit length of 16 keeps the magic string's trailing NUL. The 84 bytes of
             // 0xFF then make a 100-byte file, the size of the SQLite header, with no page after
             // it.
             WriteBytes(f, std::string("SQLite format 3\0", 16) + std::string(84, '\xff'));
         }},
        {"garbage pages", [](const fs::path& f) { WriteBytes(f, std::string(8192, '\x5a')); }},
        {"zero length", [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"text instead of a database", [](const fs::path& f) { WriteBytes(f, "hello\n"); }},
    };
    // Each case rebuilds, damages and reopens the file on its own, so a failure is traced to the
    // named case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp adds 200 more profiles to whatever file is in place, including the fresh one the
        // previous case left. Every case therefore damages a committed file that spans several
        // pages.
        SetUp();
        // Removes the aside database left by the previous case, so the single-entry check sees
        // only this case's file. Moved logs may remain, but AsideFiles ignores them.
        for (const fs::path& old : AsideFiles(m_data / "db")) {
            fs::remove(old);
        }
        c.damage(File());
        // The bytes are read after the damage and before the open, so the comparison covers
        // exactly what the open found.
        ExpectRecovered(ReadBytes(File()), true);
    }
}

TEST_F(RecoveryTest, ADirectoryInPlaceOfTheFileIsMovedAside) {
    fs::remove(File());
    // A non-empty directory stands where the file was, so the move must carry the directory's
    // contents along.
    fs::create_directories(File() / "inside");
    // With `false`, ExpectRecovered checks only that a directory was moved aside, and compares no
    // bytes.
    ExpectRecovered("", false);
    // The child directory is found inside the moved directory.
    EXPECT_TRUE(fs::exists(AsideFiles(m_data / "db").at(0) / "inside"));
}

TEST_F(RecoveryTest, AHotJournalGoesWithTheFileItBelongsTo) {
    // A rollback journal beside the database is named with a "-journal" suffix. This one holds 512
    // bytes of 0x11.
    const std::string journal = File().string() + "-journal";
    WriteBytes(journal, std::string(512, '\x11'));
    // The database is emptied, which makes it unusable, while the journal stays in place.
    fs::resize_file(File(), 0);
    KeyboardDB db;
    ASSERT_TRUE(db.OpenForKeyboard(m_data, L"Q400"));
    const std::optional<DatabaseRecovery> recovery = db.TakeRecovery();
    ASSERT_TRUE(recovery.has_value());
    // The journal must sit under the moved name plus "-journal", with its bytes unchanged.
    EXPECT_EQ(ReadBytes(recovery->movedTo.string() + "-journal"), std::string(512, '\x11'));
}

TEST_F(RecoveryTest, AFileTheUserMayNotWriteIsMovedAside) {
    // Root may write any file: the check runs as an ordinary user in a child.
    constexpr uid_t kNobody = 65534;
    // Clears every write bit, so an ordinary user cannot write the file.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read);
    // As root, permission bits do not stop writes. The home, the data folders and the file are
    // therefore handed to uid 65534, which the child then becomes.
    if (geteuid() == 0) {
        for (const fs::path& p : {m_home.Home(), m_home.DataHome().parent_path(), m_home.DataHome(),
                                  m_data, m_data / "db", File()}) {
            ASSERT_EQ(chown(p.c_str(), kNobody, kNobody), 0);
        }
    }
    const std::string before = ReadBytes(File());
    // Privileges are dropped only in the forked child, so the parent test process keeps its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is set before the user, because once setuid to a non-root user succeeds,
        // setgid can no longer be changed. Exit code 3 keeps a failure to drop privileges apart
        // from code 1.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(3);
        }
        KeyboardDB db;
        const bool opened = db.OpenForKeyboard(m_data, L"Q400");
        const bool told = db.TakeRecovery().has_value();
        std::vector<ProfileInfo> profiles;
        // _exit skips the atexit handlers and static destructors in the forked copy. The result
        // travels only through the exit code: 0 means opened, told, empty and writable.
        _exit(opened && told && db.GetProfiles(profiles) == 0 && db.AddMacro(L"m") > 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have ended through exit, not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<fs::path> aside = AsideFiles(m_data / "db");
    ASSERT_EQ(aside.size(), 1u);
    // The parent checks that exactly one file was moved aside and that it holds the bytes read
    // before the fork.
    EXPECT_EQ(ReadBytes(aside[0]), before);
}

TEST_F(RecoveryTest, AGoodFileAndABusyFileAreLeftWhereTheyAre) {
    {
        KeyboardDB db;
        ASSERT_TRUE(db.OpenForKeyboard(m_data, L"Q400"));
        EXPECT_FALSE(db.TakeRecovery().has_value());
        std::vector<ProfileInfo> profiles;
        // A healthy file opens with no notice and still holds the 200 profiles from SetUp.
        EXPECT_EQ(db.GetProfiles(profiles), 200);
    }
    // Another process holding the file locked for itself: that is no damage.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // With exclusive locking mode and BEGIN EXCLUSIVE, this raw SQLite connection takes the
    // exclusive lock at once and keeps it, so other connections get busy errors.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    KeyboardDB db;
    // The busy file makes the open fail. It is not treated as damage, and no notice is queued.
    EXPECT_FALSE(db.OpenForKeyboard(m_data, L"Q400"));
    EXPECT_FALSE(db.TakeRecovery().has_value());
    // Rolling back and closing release the lock before the folder is checked and the open is
    // retried.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(AsideFiles(m_data / "db").empty());
    db.Close();
    // The same object, closed first, opens the file once the lock is gone.
    EXPECT_TRUE(db.OpenForKeyboard(m_data, L"Q400"));
}

} // namespace
} // namespace Quillon

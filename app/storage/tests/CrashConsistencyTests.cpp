// A writer killed at any moment leaves a file that passes SQLite's integrity
// check and holds the state before or after its last commit, never part of
// one. The child writes the three kinds of batched change the program makes
// (a profile import, a macro's steps, the per-key colours), each as the
// program does it, and reports every commit through a pipe; the parent kills
// it with SIGKILL after a random time and checks the file as the next start
// finds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "app/storage/KeyboardDB.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
// Kill moments: after the child has opened the file, spread over its next
// few commits; one kill in ten comes during the open and check instead.
constexpr int kMaxKillDelayUs = 15000;
constexpr int kKillsDuringOpen = 10;
constexpr int kOpenedMark = -1;
constexpr int kKeyLightCount = 20;
constexpr int kFirstKeyCode = 4; // HID usage of A

// Change k is of kind k % 3, and its rows carry k, so the file tells which
// changes it holds.
enum ChangeKind { kImport = 0, kMacroSteps = 1, kKeyColours = 2 };
int ImportRowCount(int k) {
    return k % 5 + 1;
}
int MacroStepCount(int k) {
    return k % 7 + 2;
}
std::wstring ImportName(int k) {
    return L"Import " + std::to_wstring(k);
}

bool WriteChange(KeyboardDB& db, int macroId, int k) {
    KeyboardDB::Transaction transaction(db);
    if (!transaction.IsActive()) {
        return false;
    }
    switch (k % 3) {
    case kImport: {
        ProfileInfo profile;
        profile.name = ImportName(k);
        const int id = db.AddProfile(profile);
        for (int row = 0; row < ImportRowCount(k) && id > 0; ++row) {
            KeyMacroInfo key;
            key.profile = id;
            key.key_code = kFirstKeyCode + row;
            key.macro_type = 1;
            key.macro_value = k;
            key.macro_value2 = 1;
            if (db.SaveKeyAssignment(key) <= 0) {
                return false;
            }
        }
        break;
    }
    case kMacroSteps: {
        if (!db.DeleteMacroRecords(macroId)) {
            return false;
        }
        for (int step = 0; step < MacroStepCount(k); ++step) {
            MacroRecordInfo record;
            record.macro_id = macroId;
            record.type = 2;
            record.record_index = step;
            record.value = k;
            record.desc = L"step";
            if (db.AddMacroRecord(record) <= 0) {
                return false;
            }
        }
        break;
    }
    default: {
        if (!db.DeleteKeyLights()) {
            return false;
        }
        std::vector<KeyLightInfo> rows(kKeyLightCount);
        for (int i = 0; i < kKeyLightCount; ++i) {
            rows[i].profile = 1;
            rows[i].light_id = kCustomKeyLightMode;
            rows[i].key_code = kFirstKeyCode + i;
            rows[i].key_rgb = k;
        }
        db.SaveKeyLights(rows);
        break;
    }
    }
    return transaction.Commit();
}

// The child: opens the file as the program does and commits changes from
// `next` on until it is killed, writing each committed k to `report`.
[[noreturn]] void RunWriter(const fs::path& data, int macroId, int next, int report) {
    KeyboardDB db;
    if (!db.OpenForKeyboard(data, L"Q400") || db.TakeRecovery()) {
        _exit(2);
    }
    if (write(report, &kOpenedMark, sizeof kOpenedMark) != sizeof kOpenedMark) {
        _exit(4);
    }
    for (int k = next;; ++k) {
        if (!WriteChange(db, macroId, k)) {
            _exit(3);
        }
        if (write(report, &k, sizeof k) != sizeof k) {
            _exit(4);
        }
    }
}

// What the file says about itself: the last change it holds, or a text
// naming the first inconsistency found.
struct FileState {
    int last = -1;
    std::string fault;
};

FileState ReadState(KeyboardDB& db, int macroId) {
    FileState state;
    std::vector<int> imports;
    std::vector<ProfileInfo> profiles;
    db.GetProfiles(profiles);
    for (const ProfileInfo& profile : profiles) {
        const int k = std::stoi(profile.name.substr(7));
        std::vector<KeyMacroInfo> keys;
        db.GetKeyAssignments(profile.profile, 0, keys);
        if (static_cast<int>(keys.size()) != ImportRowCount(k)) {
            state.fault =
                "import " + std::to_string(k) + " has " + std::to_string(keys.size()) + " key rows";
            return state;
        }
        imports.push_back(k);
        state.last = std::max(state.last, k);
    }
    // Imports only add: every one up to the newest must be there.
    const int lastImport = state.last;
    if (static_cast<int>(imports.size()) != (lastImport < 0 ? 0 : lastImport / 3 + 1)) {
        state.fault =
            std::to_string(imports.size()) + " imports up to " + std::to_string(lastImport);
        return state;
    }
    std::vector<MacroRecordInfo> steps;
    db.GetMacroRecords(macroId, steps);
    if (!steps.empty()) {
        const int k = steps[0].value;
        for (const MacroRecordInfo& step : steps) {
            if (step.value != k) {
                state.fault = "macro steps of two saves";
            }
        }
        if (static_cast<int>(steps.size()) != MacroStepCount(k)) {
            state.fault = "macro save " + std::to_string(k) + " has " +
                          std::to_string(steps.size()) + " steps";
        }
        state.last = std::max(state.last, k);
    }
    std::vector<KeyLightInfo> lights;
    db.GetKeyLights(kCustomKeyLightMode, lights);
    if (!lights.empty()) {
        for (const KeyLightInfo& light : lights) {
            if (light.key_rgb != lights[0].key_rgb) {
                state.fault = "key colours of two saves";
            }
        }
        if (lights.size() != kKeyLightCount) {
            state.fault = "key colours: " + std::to_string(lights.size()) + " rows";
        }
        state.last = std::max(state.last, lights[0].key_rgb);
    }
    // The newest change of each kind is the newest of that kind up to last.
    const auto newestOf = [&](int kind) {
        int k = state.last - ((state.last - kind) % 3 + 3) % 3;
        return k < 0 ? -1 : k;
    };
    if (state.fault.empty() && state.last >= 0 &&
        (lastImport != newestOf(kImport) ||
         (steps.empty() ? -1 : steps[0].value) != newestOf(kMacroSteps) ||
         (lights.empty() ? -1 : lights[0].key_rgb) != newestOf(kKeyColours))) {
        state.fault = "the kinds disagree about the last change " + std::to_string(state.last);
    }
    return state;
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    // Read-write, as the next start opens it: a journal left by the killed
    // writer is rolled back on the first read.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        } else {
            answer = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

// Commits go to the write-ahead log; one must be quick enough for a click on
// the window thread. Prints the cost per commit of a macro step save.
TEST(CrashConsistencyTest, DurableCommitsStayQuick) {
    constexpr int kCommits = 30;
    constexpr double kBudgetMs = 100.0; // one commit per click must not be felt
    QuillonTesting::TempHome home;
    const fs::path data = home.DataHome() / "Corvane Files";
    fs::create_directories(data / "db");
    KeyboardDB db;
    ASSERT_TRUE(db.OpenForKeyboard(data, L"Q400"));
    const int macroId = db.AddMacro(L"Timed");
    {
        SQLiteDB probe;
        ASSERT_TRUE(
            probe.Open(KeyboardDB::DatabasePath(data, L"Q400").string(), "", kSQLiteOpenReadWrite));
        SQLiteStatement statement;
        ASSERT_EQ(probe.Prepare(statement, "PRAGMA journal_mode"), kSQLiteOk);
        ASSERT_EQ(statement.Step(), kSQLiteRow);
        EXPECT_STREQ(statement.ColumnText(0), "wal");
        ASSERT_EQ(probe.Prepare(statement, "PRAGMA synchronous"), kSQLiteOk);
        ASSERT_EQ(statement.Step(), kSQLiteRow);
        EXPECT_EQ(statement.ColumnInt(0), 1); // NORMAL: the log is flushed at checkpoints
    }
    const auto start = std::chrono::steady_clock::now();
    for (int k = 1; k <= 3 * kCommits; k += 3) {
        ASSERT_TRUE(WriteChange(db, macroId, k));
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        kCommits;
    std::printf("[ figures  ] durable commit of a macro step save: %.2f ms\n", ms);
    EXPECT_LT(ms, kBudgetMs);
}

TEST(CrashConsistencyTest, KilledWritersLeaveTheLastCommittedState) {
    QuillonTesting::TempHome home;
    const fs::path data = home.DataHome() / "Corvane Files";
    fs::create_directories(data / "db");
    const fs::path file = KeyboardDB::DatabasePath(data, L"Q400");
    int macroId = 0;
    {
        KeyboardDB db;
        ASSERT_TRUE(db.OpenForKeyboard(data, L"Q400"));
        macroId = db.AddMacro(L"Crash");
        ASSERT_GT(macroId, 0);
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, kMaxKillDelayUs);

    int last = -1; // the last change the file is known to hold
    int intact = 0;
    int committedTotal = 0;
    int killsAfterOpen = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunWriter(data, macroId, last + 1, pipeFds[1]);
        }
        close(pipeFds[1]);
        int k = 0;
        if (kill % kKillsDuringOpen != 0) {
            const bool opened = read(pipeFds[0], &k, sizeof k) == sizeof k && k == kOpenedMark;
            ASSERT_TRUE(opened) << "writer did not open the file";
            ++killsAfterOpen;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that ended by itself failed a write: that is a fault too.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended with " << WEXITSTATUS(status);
        int acknowledged = last;
        while (read(pipeFds[0], &k, sizeof k) == sizeof k) {
            if (k != kOpenedMark) {
                acknowledged = k;
                ++committedTotal;
            }
        }
        close(pipeFds[0]);

        const std::string integrity = IntegrityCheck(file);
        ASSERT_EQ(integrity, "ok") << "after kill " << kill;
        KeyboardDB db;
        ASSERT_TRUE(db.OpenForKeyboard(data, L"Q400"));
        ASSERT_FALSE(db.TakeRecovery().has_value());
        const FileState state = ReadState(db, macroId);
        ASSERT_EQ(state.fault, "") << "after kill " << kill;
        // The change being written when the kill came may have committed
        // before its report was sent; nothing else may differ.
        ASSERT_TRUE(state.last == acknowledged || state.last == acknowledged + 1)
            << "after kill " << kill << ": file holds " << state.last << ", child reported "
            << acknowledged;
        last = state.last;
        ++intact;
    }
    EXPECT_EQ(intact, kKills);
    // Most kills must land among commits, or the test proves little.
    EXPECT_GT(committedTotal, kKills);
    std::printf("[ figures  ] %d of %d kills left an intact file (%d after the open; %d commits "
                "in all)\n",
                intact, kKills, killsAfterOpen, committedTotal);
}

} // namespace
} // namespace Quillon

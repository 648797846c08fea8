// Shared fixture of the keys tests: a private HOME with a fresh database,
// helpers that add macros with steps, and a snapshot of every user table
// read through a second connection so "nothing changed" can be checked.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/storage/KeyboardDB.h"
#include "app/storage/SQLiteDB.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon::KeysTesting {

namespace fs = std::filesystem;

inline MacroRecordInfo Step(int type, int value, int delay, const std::wstring& desc) {
    MacroRecordInfo step;
    step.type = type;
    step.value = value;
    step.delay_time = delay;
    step.desc = desc;
    return step;
}

class KeysTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Open(m_db, "main")); }

    // Opens (creating) another keyboard's database in the same HOME.
    bool Open(KeyboardDB& db, const std::string& folder) {
        const fs::path data = m_home.DataHome() / folder;
        fs::create_directories(data / "db");
        m_files.push_back(KeyboardDB::DatabasePath(data, L"Q400"));
        return db.OpenForKeyboard(data, L"Q400");
    }

    int AddMacro(KeyboardDB& db, const std::wstring& name,
                 const std::vector<MacroRecordInfo>& steps, int playTimes = 1) {
        MacroInfo macro;
        macro.name = name;
        macro.play_times = playTimes;
        macro.delay_type = 1;
        const int id = db.AddMacroFull(macro);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            MacroRecordInfo step = steps[i];
            step.macro_id = id;
            step.record_index = static_cast<int>(i);
            db.AddMacroRecord(step);
        }
        return id;
    }

    // Every row of every table the keys code writes, as text, in row order.
    std::string Snapshot(std::size_t file = 0) const {
        SQLiteDB db;
        if (!db.Open(m_files[file].string(), "", kSQLiteOpenReadWrite)) {
            return "<no file>";
        }
        std::string text;
        const std::pair<const char*, int> tables[] = {
            {"t_profile_data", 5}, {"t_key_macro_data", 11}, {"t_key_otherdata", 4},
            {"t_macro_data", 6},   {"t_macrorecord", 7},     {"t_configdata", 4}};
        for (const auto& [table, columns] : tables) {
            SQLiteStatement s;
            db.Prepare(s, (std::string("SELECT * FROM ") + table).c_str());
            text += table;
            text += ":";
            while (s.Step() == kSQLiteRow) {
                for (int c = 0; c < columns; ++c) {
                    const char* v = s.ColumnText(c);
                    text += v != nullptr ? v : "-";
                    text += "|";
                }
                text += "\n";
            }
        }
        return text;
    }

    // Runs one statement on the file behind the object's back.
    void ExecRaw(const std::string& sql, std::size_t file = 0) const {
        SQLiteDB db;
        ASSERT_TRUE(db.Open(m_files[file].string(), "", kSQLiteOpenReadWrite));
        ASSERT_EQ(db.Exec(sql.c_str()), kSQLiteOk) << sql;
    }

    QuillonTesting::TempHome m_home;
    KeyboardDB m_db;
    std::vector<fs::path> m_files;
};

} // namespace Quillon::KeysTesting

// Time to import the largest macro file an import accepts (20000 steps), and
// to export and import back a full profile (100 keys, 13 of them playing
// macros of 200 steps), each into its own database file.
#include <benchmark/benchmark.h>

#include <string>

#include "app/keys/ExchangeFiles.h"
#include "app/keys/KeyAssignments.h"
#include "tools/testing/TestEnvironment.h"

namespace {

using namespace Quillon;

// These feed the profile benchmark: keys 4 to 103, with the first 13 each playing their own
// 200-step macro.
constexpr int kProfileKeys = 100;
constexpr int kMacroKeys = 13; // the keyboard's macro slots
constexpr int kStepsPerMacro = 200;

// This stores the macro header first, so its id can tag every step, then saves all the steps in
// one batch. Types alternate 2, 3, 2, … and each value is held for two steps: i = 0 and 1 give 65,
// i = 2 and 3 give 66, and i = 52 wraps back to 65.
int AddMacro(KeyboardDB& db, int steps) {
    MacroInfo macro;
    macro.name = L"Macro";
    macro.play_times = 1;
    const int id = db.AddMacroFull(macro);
    std::vector<MacroRecordInfo> records;
    for (int i = 0; i < steps; ++i) {
        MacroRecordInfo step;
        step.macro_id = id;
        step.type = 2 + i % 2;
        step.record_index = i;
        step.value = 65 + (i / 2) % 26;
        step.delay_time = 30;
        step.desc = L"A";
        records.push_back(step);
    }
    db.SaveMacroRecords(records);
    return id;
}

// The source database and the exported file are made once, outside the timed loop; each round then
// opens a new keyboard folder, so the time covers opening an empty database and importing into it.
void BM_ImportLargestMacro(benchmark::State& state) {
    QuillonTesting::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "source" / "db");
    KeyboardDB source;
    source.OpenForKeyboard(dir.Path() / "source", L"Q400");
    const auto file = dir.Path() / "Big.xml";
    ExportMacro(source, AddMacro(source, static_cast<int>(kMaxImportStepsPerMacro)), file);
    int round = 0;
    for (auto _ : state) {
        // The round counter gives each import its own folder t0, t1, …; these all stay under dir
        // until it goes out of scope.
        const auto folder = dir.Path() / ("t" + std::to_string(round++));
        std::filesystem::create_directories(folder / "db");
        KeyboardDB target;
        target.OpenForKeyboard(folder, L"Q400");
        // DoNotOptimize keeps the import's result from being discarded.
        benchmark::DoNotOptimize(ImportMacro(target, file).ok);
    }
}
BENCHMARK(BM_ImportLargestMacro)->Unit(benchmark::kMillisecond);

void BM_ExportImportProfile(benchmark::State& state) {
    QuillonTesting::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "source" / "db");
    KeyboardDB source;
    source.OpenForKeyboard(dir.Path() / "source", L"Q400");
    ProfileInfo profile;
    profile.name = L"Full";
    const int id = source.AddProfile(profile);
    // Keys 4 to 16 get a newly added macro each, and the other 87 keys get the same picker
    // assignment.
    for (int key = 4; key < 4 + kProfileKeys; ++key) {
        KeyMacroInfo row = key < 4 + kMacroKeys
                               ? MacroAssignment(AddMacro(source, kStepsPerMacro), L"Macro")
                               : PickerAssignment(58, 0, 0, L"F1");
        AssignKey(source, id, 0, key, row);
    }
    const auto file = dir.Path() / "Full.xml";
    int round = 0;
    for (auto _ : state) {
        // Each round exports over the same file, so the time covers both the export and the import
        // into a new database.
        ExportProfile(source, id, L"Full", file);
        const auto folder = dir.Path() / ("t" + std::to_string(round++));
        std::filesystem::create_directories(folder / "db");
        KeyboardDB target;
        target.OpenForKeyboard(folder, L"Q400");
        benchmark::DoNotOptimize(ImportProfile(target, file).ok);
    }
}
BENCHMARK(BM_ExportImportProfile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// config.xml and the layout files lie in the program folder, where a broken
// copy, a full disk or another hand may leave anything. Mutations of the
// committed corpus (the shipped files and hostile shapes) go through the
// start-up load as the window runs it: no crash or undefined behaviour
// (the sanitizers watch), and the same bytes always give the same tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>

#include "app/device/KeyboardDef.h"
#include "app/device/tests/KeyboardDefLoad.h"
#include "tools/testing/LogCapture.h"
#include "tools/testing/Mutation.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

// The loop stops at whichever comes first.
constexpr int kMaxFuzzRounds = 1500;
constexpr std::chrono::seconds kMaxFuzzTime{8};

// Pieces of XML and of the files' attribute syntax the mutations insert.
const std::string kXmlPieces[] = {"<",
                                  ">",
                                  "/>",
                                  "</",
                                  "<key code=\"4\" row_col=\"0,0\"/>",
                                  "\"",
                                  "'",
                                  "=",
                                  "&amp;",
                                  "&#x10FFFF;",
                                  "&",
                                  "<!--",
                                  "-->",
                                  "<![CDATA[",
                                  "]]>",
                                  "#",
                                  ",",
                                  "0x",
                                  "-1",
                                  "4294967296",
                                  "\xEF\xBB\xBF",
                                  "\xFF\xFE",
                                  std::string(1, '\0'),
                                  "\xC3",
                                  "<Keyboard><KeyItems>",
                                  "<light><info name=\"1400\" mode=\"1\" attribute=\"71\"/>",
                                  std::string(4096, '9')};

// What a load leaves that the window and the key tables use.
struct Loaded {
    std::size_t keyboards = 0, modes = 0, lightModes = 0, viewKeys = 0;
    std::map<int, int> keyIndex, lightIndex;
    KeyboardDef::KeyMatrix matrix{};
    bool operator==(const Loaded&) const = default;
};

Loaded LoadFolder(const std::filesystem::path& folder) {
    KeyboardDef def;
    const KeyboardDefTesting::StartupLoad load = KeyboardDefTesting::LoadAtStartup(def, folder);
    Loaded loaded;
    loaded.keyboards = def.keyboard_list.size();
    loaded.modes = def.mode_list.size();
    loaded.lightModes = def.light_modes.size();
    loaded.viewKeys = load.layout.keys.size();
    loaded.keyIndex = def.key_index_table;
    loaded.lightIndex = def.light_index_table;
    loaded.matrix = def.key_matrix;
    return loaded;
}

TEST(DescriptionFuzz, MutatedConfigAndLayoutsLoadAlwaysTheSameWay) {
    const auto corpus = QuillonTesting::SourceDir() / "app/device/tests/description-corpus";
    const std::vector<std::string> configs = QuillonTesting::LoadCorpus(corpus / "config");
    const std::vector<std::string> layouts = QuillonTesting::LoadCorpus(corpus / "layout");
    ASSERT_FALSE(configs.empty());
    ASSERT_FALSE(layouts.empty());
    QuillonTesting::LogCapture log; // the faults are expected; keep them quiet
    QuillonTesting::TempDir folder;
    const int rounds =
        QuillonTesting::RunMutationRounds(kMaxFuzzRounds, kMaxFuzzTime, [&](std::mt19937& rng) {
            // Most rounds keep one of the two files whole, so the other one's
            // faults are reached past the first check.
            std::string config = configs[rng() % configs.size()];
            std::string layout = layouts[rng() % layouts.size()];
            const unsigned which = rng() % 3;
            if (which != 1) {
                config = QuillonTesting::MutateBytes(std::move(config), rng, kXmlPieces);
            }
            if (which != 0) {
                layout = QuillonTesting::MutateBytes(std::move(layout), rng, kXmlPieces);
            }
            folder.WriteFile("config.xml", config);
            folder.WriteFile("layouts/Q400.xml", layout);
            const Loaded first = LoadFolder(folder.Path());
            EXPECT_EQ(first, LoadFolder(folder.Path()));
            // A key placed in the matrix is one the layout defined (before any
            // layout loads the matrix holds zeros and the tables nothing).
            std::set<std::uint8_t> defined;
            for (const auto& entry : first.keyIndex) {
                defined.insert(static_cast<std::uint8_t>(entry.first & 0xFF));
            }
            for (const auto& row : first.matrix) {
                for (std::uint8_t cell : row) {
                    EXPECT_TRUE(cell == KeyboardDef::kNoKey || defined.contains(cell) ||
                                first.keyIndex.empty());
                }
            }
            return !HasFailure();
        });
    std::printf("[ figures  ] config.xml and layout mutation rounds: %d\n", rounds);
}

} // namespace
} // namespace Quillon

// settings.ini comes from the user's disk and may hold anything: random
// mutations of a real file, binary noise, byte-order marks and huge lines
// must read, edit and write back without a crash, and a value written must
// read back unchanged. A bounded mutation loop (seeds from the corpus
// folder beside this file, plus generated noise).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "app/base/IniFile.h"
#include "tools/testing/Mutation.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

// The loop stops at whichever comes first.
constexpr int kMaxRounds = 4000;
constexpr std::chrono::seconds kMaxTime{5};

// Pieces of the format's syntax and values the mutations insert.
const std::string kPieces[] = {
    "[",    "]",        "=",          "\n",           "\r\n",       "\r",
    "\"",   "'",        ";",          "\xEF\xBB\xBF", "\xFF\xFE",   std::string(1, '\0'),
    "\xC3", "\xF0\x9F", "[Settings]", "LCID=",        "exit_mode=", std::string(300, 'x')};

// How much of a failing file the message shows.
constexpr std::size_t kShownBytes = 400;

// Reads `bytes`, edits a value and writes the file back; the value written
// must read back unchanged.
void ReadEditAndWriteBack(const std::string& bytes) {
    IniFile file(bytes);
    file.GetValue(L"Settings", L"LCID");
    file.GetValue(L"settings", L"exit_mode");
    file.SetValue(L"Settings", L"exit_mode", L"2");
    const std::string written = file.ToUtf8();
    const IniFile again(written);
    ASSERT_EQ(again.GetValue(L"Settings", L"exit_mode"), std::wstring(L"2"))
        << "read:    " << ::testing::PrintToString(bytes.substr(0, kShownBytes))
        << "\nwritten: " << ::testing::PrintToString(written.substr(0, kShownBytes));
}

TEST(IniFileRobustness, AnyBytesReadEditAndWriteBack) {
    const std::vector<std::string> seeds =
        QuillonTesting::LoadCorpus(QuillonTesting::SourceDir() / "app/base/tests/ini-corpus");
    ASSERT_FALSE(seeds.empty());
    {
        SCOPED_TRACE("a 10 MB line");
        // Once, outside the loop: it would take the loop's whole time.
        ReadEditAndWriteBack("[Settings]\nLCID=" + std::string(10 << 20, '7') + "\n");
    }
    const int rounds =
        QuillonTesting::RunMutationRounds(kMaxRounds, kMaxTime, [&](std::mt19937& rng) {
            ReadEditAndWriteBack(
                QuillonTesting::MutateBytes(seeds[rng() % seeds.size()], rng, kPieces));
            return !HasFatalFailure();
        });
    std::printf("[ figures  ] settings.ini mutation rounds: %d\n", rounds);
}

} // namespace
} // namespace Quillon

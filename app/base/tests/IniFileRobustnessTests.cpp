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
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;

// The loop stops at whichever comes first.
constexpr int kMaxRounds = 4000;
constexpr std::chrono::seconds kMaxTime{5};

std::vector<std::string> Corpus() {
    std::vector<std::string> seeds;
    const fs::path folder = QuillonTesting::SourceDir() / "app/base/tests/ini-corpus";
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

std::string Mutate(std::string text, std::mt19937& rng) {
    static const std::string kPieces[] = {
        "[",    "]",        "=",          "\n",           "\r\n",       "\r",
        "\"",   "'",        ";",          "\xEF\xBB\xBF", "\xFF\xFE",   "\0",
        "\xC3", "\xF0\x9F", "[Settings]", "LCID=",        "exit_mode=", std::string(300, 'x')};
    for (int edits = 1 + static_cast<int>(rng() % 6); edits > 0; --edits) {
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 4) {
        case 0:
            text.resize(at);
            break;
        case 1:
            text.erase(at, rng() % 16);
            break;
        case 2:
            text.insert(at, kPieces[rng() % std::size(kPieces)]);
            break;
        default:
            if (!text.empty()) {
                text[rng() % text.size()] = static_cast<char>(rng());
            }
            break;
        }
    }
    return text;
}

TEST(IniFileRobustness, AnyBytesReadEditAndWriteBack) {
    std::vector<std::string> seeds = Corpus();
    ASSERT_FALSE(seeds.empty());
    seeds.push_back("[Settings]\nLCID=" + std::string(10 << 20, '7') + "\n"); // a 10 MB line
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto end = std::chrono::steady_clock::now() + kMaxTime;
    int rounds = 0;
    for (; rounds < kMaxRounds && std::chrono::steady_clock::now() < end; ++rounds) {
        const std::string& base = seeds[rng() % seeds.size()];
        const std::string bytes = base.size() > (1 << 20) ? base : Mutate(base, rng);
        IniFile file(bytes);
        file.GetValue(L"Settings", L"LCID");
        file.GetValue(L"settings", L"exit_mode");
        file.SetValue(L"Settings", L"exit_mode", L"2");
        const IniFile again(file.ToUtf8());
        ASSERT_EQ(again.GetValue(L"Settings", L"exit_mode"), std::wstring(L"2"))
            << "round " << rounds;
    }
    std::printf("[ figures  ] settings.ini mutation rounds: %d\n", rounds);
}

} // namespace
} // namespace Quillon

/*
 * Supplies the parts of a seeded mutation fuzzer. LoadCorpus reads seed files in a stable order,
 * and MutateBytes applies a random number of random edits to one seed. RunMutationRounds owns the
 * engine, prints its seed and calls the caller's round until a count, a deadline or a false return
 * stops it. All randomness comes from that one engine, so the same seed and corpus repeat the same
 * inputs.
 */
#include "tools/testing/Mutation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace QuillonTesting {

namespace {

constexpr int kMaxEdits = 6;
// The longest stretch one edit erases or repeats.
constexpr std::size_t kMaxStretch = 40;

} // namespace

std::vector<std::string> LoadCorpus(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder give an empty corpus instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Sorting fixes the order, which directory iteration does not, so a replayed seed meets the
    // same files at the same indices.
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

std::string MutateBytes(std::string bytes, std::mt19937& rng, std::span<const std::string> pieces) {
    // rng() % 6 gives 0 to 5, so each call makes 1 to 6 edits.
    for (int edits = 1 + static_cast<int>(rng() % kMaxEdits); edits > 0; --edits) {
        // at may equal the size, so inserts and truncation can also act at the very end.
        const std::size_t at = bytes.empty() ? 0 : rng() % (bytes.size() + 1);
        switch (rng() % 5) {
        case 0:
            bytes.resize(at);
            break;
        case 1:
            // Erases up to 39 bytes; erase stops at the end of the string.
            bytes.erase(at, rng() % kMaxStretch);
            break;
        case 2:
            if (!pieces.empty()) {
                bytes.insert(at, pieces[rng() % pieces.size()]);
            }
            break;
        case 3:
            if (!bytes.empty()) {
                // Overwrites one existing byte with the low byte of a fresh random value.
                bytes[rng() % bytes.size()] = static_cast<char>(rng());
            }
            break;
        default:
            // Copies up to 39 bytes starting halfway to at and inserts them at at: at 10 repeats
            // bytes from offset 5; substr stops at the end.
            bytes.insert(at, bytes.substr(at / 2, rng() % kMaxStretch));
            break;
        }
    }
    return bytes;
}

int RunMutationRounds(int max_rounds, std::chrono::milliseconds max_time,
                      const std::function<bool(std::mt19937&)>& round) {
    // QUILLON_FUZZ_SEED replays the rounds of a printed seed.
    const char* fixed = std::getenv("QUILLON_FUZZ_SEED");
    // strtoul gives 0 for text it cannot parse, so such a value still seeds deterministically.
    const unsigned seed = fixed != nullptr ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10))
                                           : std::random_device{}();
    std::printf("[ seed     ] mutation rounds seeded with %u\n", seed);
    std::mt19937 rng(seed);
    // The deadline is checked only before each round, so a round that has started always finishes.
    const auto end = std::chrono::steady_clock::now() + max_time;
    int rounds = 0;
    while (rounds < max_rounds && std::chrono::steady_clock::now() < end) {
        // Counted before the round runs, so a round that returns false is included in the result.
        ++rounds;
        if (!round(rng)) {
            break;
        }
    }
    return rounds;
}

} // namespace QuillonTesting

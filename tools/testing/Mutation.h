// Mutation fuzzing for the readers of files a user's disk or a stranger may
// hand the program: seeds from a corpus folder committed beside the test,
// edited at random (cut short, a stretch erased, a piece of the format's
// syntax inserted, a byte changed, a stretch repeated). Deterministic for a
// given random engine, so a failing round is replayed from its seed.
//
// Used by test programs only; no state, any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace QuillonTesting {

// Every file of `folder`, in name order (empty when there is none).
std::vector<std::string> LoadCorpus(const std::filesystem::path& folder);

// One to six random edits of `bytes`; inserted pieces come from `pieces`.
std::string MutateBytes(std::string bytes, std::mt19937& rng, std::span<const std::string> pieces);

// Runs `round` with one random engine, seeded at random or by
// QUILLON_FUZZ_SEED (the seed is printed, to replay a failure), until `max_rounds` have run,
// `max_time` has passed or a round returns false; returns the rounds run.
int RunMutationRounds(int max_rounds, std::chrono::milliseconds max_time,
                      const std::function<bool(std::mt19937&)>& round);

} // namespace QuillonTesting

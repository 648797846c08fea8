// What arrives on the single-instance socket comes from any program of the
// user's: mutations of committed commands and answers (the corpus beside
// this file) decode without a crash, what decodes encodes back to the same
// words, and whatever the grammar accepts it says again in words it
// accepts the same way.
#include "app/cli/CliCommand.h"
#include "app/cli/CliWire.h"
#include "tools/testing/Mutation.h"
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace Quillon {
namespace {

// The loop stops at whichever comes first.
constexpr int kMaxWireRounds = 20000;
constexpr std::chrono::seconds kMaxWireTime{5};

// Pieces of the wire format and of the grammar the mutations insert.
const std::string kWirePieces[] = {":",          "\n",          "0:",
                                   "1:",         "4294967296:", "99999999999:",
                                   "5:light",    "3:set",       "7:--speed",
                                   "8:--colour", "6:FF00FF",    "2:-1",
                                   "--json",     "profile",     std::string(1, '\0'),
                                   "\xC3",       "\xFF\xFE",    "\n\n"};

TEST(CliWireFuzz, MutatedCommandsAndAnswersDecodeSafelyAndSayTheSameAgain) {
    const auto corpus = QuillonTesting::SourceDir() / "app/cli/tests/wire-corpus";
    const std::vector<std::string> commands = QuillonTesting::LoadCorpus(corpus / "command");
    const std::vector<std::string> answers = QuillonTesting::LoadCorpus(corpus / "answer");
    ASSERT_FALSE(commands.empty());
    ASSERT_FALSE(answers.empty());
    int accepted = 0; // rounds whose command the grammar took
    const int rounds =
        QuillonTesting::RunMutationRounds(kMaxWireRounds, kMaxWireTime, [&](std::mt19937& rng) {
            const std::string command =
                QuillonTesting::MutateBytes(commands[rng() % commands.size()], rng, kWirePieces);
            if (const auto words = DecodeCommand(command)) {
                EXPECT_EQ(DecodeCommand(EncodeCommand(*words)), words);
                const CliParse parse = ParseCommandLine(*words, {});
                if (parse.command) {
                    ++accepted;
                    const std::vector<std::string> again = CanonicalArguments(*parse.command);
                    const CliParse reparse = ParseCommandLine(again, {});
                    EXPECT_TRUE(reparse.command.has_value()) << reparse.error;
                    if (reparse.command) {
                        EXPECT_EQ(CanonicalArguments(*reparse.command), again);
                    }
                } else {
                    EXPECT_FALSE(parse.error.empty());
                }
            }
            const std::string answer =
                QuillonTesting::MutateBytes(answers[rng() % answers.size()], rng, kWirePieces);
            if (const auto decoded = DecodeAnswer(answer)) {
                const auto again = DecodeAnswer(EncodeAnswer(*decoded));
                EXPECT_TRUE(again.has_value());
                if (again) {
                    EXPECT_EQ(again->status, decoded->status);
                    EXPECT_EQ(again->out, decoded->out);
                    EXPECT_EQ(again->err, decoded->err);
                }
            }
            return !HasFailure();
        });
    std::printf("[ figures  ] socket command and answer mutation rounds: %d (%d commands taken)\n",
                rounds, accepted);
}

} // namespace
} // namespace Quillon

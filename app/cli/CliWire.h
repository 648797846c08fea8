// What a command and its answer look like on the single-instance socket,
// inside the socket's own frame: a command is its words, each as
// "<byte count>:<bytes>"; an answer is "<exit status>\n<output bytes>\n"
// followed by the output and then the error text. Decoding trusts nothing:
// counts are checked against the limits and against what arrived.
//
// Pure functions; any thread.
#pragma once

#include "app/cli/CliCommand.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon {

// Largest answer accepted (a list of every profile and macro fits many
// times over).
inline constexpr std::size_t kMaxAnswerBytes = 4 * 1024 * 1024;

struct CliAnswer {
    CliStatus status = CliStatus::Ok;
    std::string out; // for standard output
    std::string err; // for standard error; each line already ends with '\n'

    static CliAnswer Fail(CliStatus status, std::string text) {
        return {status, {}, "quillon: " + std::move(text) + "\n"};
    }
};

std::string EncodeCommand(const std::vector<std::string>& args);
// None when the bytes are not a well-formed command within the limits.
std::optional<std::vector<std::string>> DecodeCommand(std::string_view bytes);

std::string EncodeAnswer(const CliAnswer& answer);
std::optional<CliAnswer> DecodeAnswer(std::string_view bytes);

} // namespace Quillon

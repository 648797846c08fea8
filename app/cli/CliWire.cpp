/*
 * Encodes and decodes the command words and the answer carried over the single-instance socket as
 * length-prefixed text. A command is each word as a count, a colon and its bytes. An answer is the
 * status, the output length, the output and then the error text. Decoding bounds the total size,
 * each count and the number of words, and gives none for any malformed input.
 */
#include "app/cli/CliWire.h"

#include <charconv>

namespace Quillon {

namespace {

// Reads a decimal count up to `stop` from the front of `bytes`.
std::optional<std::size_t> TakeCount(std::string_view& bytes, char stop, std::size_t limit) {
    // The count must be one to ten digits before stop; on success the digits and the stop
    // character are both removed, so "12:hello" with ':' gives 12 and leaves "hello".
    const std::size_t end = bytes.find(stop);
    // Counts are short; a long run of digits is no count.
    constexpr std::size_t kMaxDigits = 10;
    if (end == std::string_view::npos || end == 0 || end > kMaxDigits) {
        return std::nullopt;
    }
    std::size_t value = 0;
    const auto [ptr, ec] = std::from_chars(bytes.data(), bytes.data() + end, value);
    // from_chars must use every digit, so "1a:" fails, and a value above limit fails too.
    if (ec != std::errc() || ptr != bytes.data() + end || value > limit) {
        return std::nullopt;
    }
    bytes.remove_prefix(end + 1);
    return value;
}

} // namespace

// {"profile", "use"} becomes "7:profile3:use"; no separator between words is needed because each
// count says where its word ends.
std::string EncodeCommand(const std::vector<std::string>& args) {
    std::string bytes;
    for (const std::string& arg : args) {
        bytes += std::to_string(arg.size());
        bytes += ':';
        bytes += arg;
    }
    return bytes;
}

std::optional<std::vector<std::string>> DecodeCommand(std::string_view bytes) {
    if (bytes.size() > kMaxCommandBytes + kMaxCommandArguments * 8) {
        return std::nullopt;
    }
    std::vector<std::string> args;
    // An empty input decodes to no words, and a count larger than what remains means the bytes
    // were cut short, so decoding fails.
    while (!bytes.empty()) {
        if (args.size() >= kMaxCommandArguments) {
            return std::nullopt;
        }
        const std::optional<std::size_t> size = TakeCount(bytes, ':', kMaxArgumentBytes);
        if (!size || *size > bytes.size()) {
            return std::nullopt;
        }
        args.emplace_back(bytes.substr(0, *size));
        bytes.remove_prefix(*size);
    }
    return args;
}

std::string EncodeAnswer(const CliAnswer& answer) {
    // The error text has no count: it is whatever follows the output, so status 0, out "ab\n" and
    // no error give "0\n3\nab\n".
    return std::to_string(static_cast<int>(answer.status)) + "\n" +
           std::to_string(answer.out.size()) + "\n" + answer.out + answer.err;
}

std::optional<CliAnswer> DecodeAnswer(std::string_view bytes) {
    if (bytes.size() > kMaxAnswerBytes) {
        return std::nullopt;
    }
    constexpr std::size_t kHighestStatus = static_cast<std::size_t>(CliStatus::NoAnswer);
    // A status above the value of CliStatus::NoAnswer is refused.
    const std::optional<std::size_t> status = TakeCount(bytes, '\n', kHighestStatus);
    if (!status) {
        return std::nullopt;
    }
    const std::optional<std::size_t> outSize = TakeCount(bytes, '\n', kMaxAnswerBytes);
    if (!outSize || *outSize > bytes.size()) {
        return std::nullopt;
    }
    CliAnswer answer;
    answer.status = static_cast<CliStatus>(*status);
    answer.out = std::string(bytes.substr(0, *outSize));
    answer.err = std::string(bytes.substr(*outSize));
    return answer;
}

} // namespace Quillon

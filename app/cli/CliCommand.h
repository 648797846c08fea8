// The command line's grammar: the words after "quillon" become one checked
// command, or a usage error that names what was wrong. Nothing here touches
// the keyboard, the database or a file; the same parse runs in the process
// that was started (to refuse bad input before it travels) and again in the
// copy that carries the command out (which trusts no byte of the socket).
//
// Pure functions of their arguments; any thread.
#pragma once

#include "app/lighting/LightSettings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon {

// Limits of what a command may carry; anything past them is refused whole.
inline constexpr std::size_t kMaxCommandArguments = 512;
inline constexpr std::size_t kMaxArgumentBytes = 4096; // a file path up to PATH_MAX
inline constexpr std::size_t kMaxCommandBytes = 64 * 1024;
// Profile and macro names, in characters.
inline constexpr std::size_t kMaxNameLength = 256;

// Exit statuses of the command line; the manual page lists them.
enum class CliStatus : int {
    Ok = 0,
    Failed = 1,     // a file or the database refused; nothing was changed
    Usage = 2,      // unknown command or bad argument
    NotFound = 3,   // no such profile, macro, effect or key
    NoKeyboard = 4, // the command needs a connected keyboard
    Busy = 5,       // the keyboard is writing; try again
    NoAnswer = 6,   // the running copy could not be reached or did not answer
};

enum class CliVerb {
    Help,
    Version,
    ProfileList,
    ProfileUse,
    ProfileExport,
    ProfileImport,
    ProfileBind,
    ProfileUnbind,
    MacroList,
    MacroExport,
    MacroImport,
    LightList,
    LightSet,
    LightKey,
    Status,
    ServerOn, // the lighting server (OpenRGB SDK)
    ServerOff,
};

struct LightSetOptions {
    std::optional<int> brightness;
    std::optional<int> speed;
    std::optional<std::uint32_t> colour; // 0x00RRGGBB as typed
    std::optional<int> palette;          // 0..7
    std::optional<LightDirection> direction;
};

struct KeyColourArg {
    std::string key;
    std::uint32_t colour = 0; // 0x00RRGGBB as typed
};

struct CliCommand {
    CliVerb verb = CliVerb::Help;
    bool json = false;
    // Names and files in the order the grammar gives them.
    std::vector<std::string> operands;
    LightSetOptions light;
    std::vector<KeyColourArg> keys;
};

struct CliParse {
    std::optional<CliCommand> command;
    std::string error; // one line, without the program's name
};

// Parses the words after the program's name. `working_folder` resolves
// relative file operands; empty refuses them (the running copy receives
// absolute paths only, since its own working folder is not the caller's).
CliParse ParseCommandLine(const std::vector<std::string>& args, const std::string& working_folder);

// The words that say the same command again, with file operands absolute:
// what travels to the running copy.
std::vector<std::string> CanonicalArguments(const CliCommand& command);

// Whether a command only reads (it then takes --json) or needs the keyboard.
bool IsReadCommand(CliVerb verb);
bool NeedsKeyboard(CliVerb verb);

// True when `text` is well-formed UTF-8 without control characters: what a
// profile, macro, effect or key name may hold.
bool IsCleanName(std::string_view text);

// The --help text and the --version line.
std::string HelpText();
std::string VersionText();

} // namespace Quillon

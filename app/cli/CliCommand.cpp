/*
 * Turns the words after the program name into one checked CliCommand, or into a one-line error,
 * and writes a command back as canonical words. ParseCommandLine first enforces the size limits
 * and removes every --json. It then dispatches on the first word, and ParseProfileOrMacro or
 * ParseLight take the remaining words through a Words cursor. Names go through CheckName, file
 * operands through ResolveFile, and light options through ParseLightOption. CanonicalArguments
 * emits verb words, operands, options in the "=" form, key pairs and then --json, which
 * ParseCommandLine accepts again. No function keeps state between calls.
 */
#include "app/cli/CliCommand.h"

#include "common/Utf.h"
#include "common/Version.h"

#include <charconv>
#include <filesystem>

namespace Quillon {

namespace {

// Highest number an option takes before the keyboard's own limits are
// checked (brightness and speed run to a few steps; the palette has eight).
constexpr int kMaxOptionNumber = 1000;
// --palette accepts 1 through this count.
constexpr int kPaletteButtons = 8;
// RRGGBB.
constexpr std::size_t kColourDigits = 6;

// What the parser works through: the words and where it stands.
class Words {
public:
    // A cursor over words it does not own: the vector behind the span must outlive it. Next() does
    // no bounds check, so every caller tests AtEnd() or Left() first.
    explicit Words(std::span<const std::string> words) : m_words(words) {}
    bool AtEnd() const { return m_next >= m_words.size(); }
    const std::string& Next() { return m_words[m_next++]; }
    std::size_t Left() const { return m_words.size() - m_next; }

private:
    std::span<const std::string> m_words;
    // The index of the next unread word. It only grows.
    std::size_t m_next = 0;
};

// A parse with no command and only the error text. Callers tell failure by the empty command.
CliParse Error(std::string text) {
    CliParse parse;
    parse.error = std::move(text);
    return parse;
}

// A word for an error message: cut short and with control bytes shown as
// '?', so an error never echoes a megabyte or a terminal escape.
std::string Shown(std::string_view word) {
    // A word of 50 bytes shows as its first 40 bytes followed by "...".
    constexpr std::size_t kShownBytes = 40;
    std::string shown;
    for (char c : word.substr(0, kShownBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        // Only C0 control bytes and DEL are replaced. Bytes of 0x80 and above pass, so UTF-8 text
        // shows as typed.
        shown += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    if (word.size() > kShownBytes) {
        shown += "...";
    }
    return shown;
}

// The whole text must be decimal digits that fit in int and lie in [low, high]. "12x" stops at
// 'x', and std::from_chars accepts neither a leading '+' nor a leading space. For --brightness,
// "1001" is refused against the high limit of 1000.
bool ParseNumber(std::string_view text, int low, int high, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && value >= low && value <= high;
}

// Accepts an optional '#' and then exactly six hex digits, so the value never exceeds 0xFFFFFF.
// "#00ff80" gives 0x00FF80. "0x00FF" fails because parsing stops at 'x'.
bool ParseColour(std::string_view text, std::uint32_t& colour) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != kColourDigits) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, colour, 16);
    return ec == std::errc() && ptr == end;
}

// Returns the error text, or nullopt when the name passes. The order is empty, then clean, then
// length. Length counts wide characters, so the six UTF-8 bytes of "配置" count as 2.
std::optional<std::string> CheckName(const std::string& name, std::string_view what) {
    if (name.empty()) {
        return std::string(what) + " name is empty";
    }
    if (!IsCleanName(name)) {
        return std::string(what) + " name is not UTF-8 text on one line";
    }
    if (Common::Utf8ToWide(name).size() > kMaxNameLength) {
        return std::string(what) + " name is longer than " + std::to_string(kMaxNameLength) +
               " characters";
    }
    return std::nullopt;
}

// A file operand made absolute against `folder`; none for an empty word, a
// NUL byte, or a relative path without a folder to resolve it.
std::optional<std::string> ResolveFile(const std::string& word, const std::string& folder,
                                       std::string& error) {
    // A std::string can hold an embedded NUL, which a path passed to the system would silently cut
    // short.
    if (word.empty() || word.find('\0') != std::string::npos) {
        error = "file name is empty or holds a NUL byte";
        return std::nullopt;
    }
    std::filesystem::path path(word);
    if (path.is_relative()) {
        if (folder.empty()) {
            error = "file name is not absolute: " + Shown(word);
            return std::nullopt;
        }
        path = std::filesystem::path(folder) / path;
    }
    // lexically_normal works on the text alone and never touches the filesystem. Folder "/home/a"
    // with "../b.xml" gives "/home/b.xml". The length is checked after the join, so a short
    // relative name can still exceed the limit.
    std::string absolute = path.lexically_normal().string();
    if (absolute.size() > kMaxArgumentBytes) {
        error = "file name is too long";
        return std::nullopt;
    }
    return absolute;
}

// "--name=value" or "--name value": the value, taken from the words.
std::optional<std::string> OptionValue(const std::string& word, std::string_view name,
                                       Words& words) {
    // Precondition: IsOption(word, name) is true. In the separate form, the next word is taken
    // whatever it is, so "--speed --brightness" hands "--brightness" to ParseNumber, which refuses
    // it. nullopt means the separate form came last with no word after it.
    const std::string prefix = "--" + std::string(name);
    if (word == prefix) {
        if (words.AtEnd()) {
            return std::nullopt;
        }
        return words.Next();
    }
    // "--speed=3" has a 7-byte prefix; skipping the '=' leaves "3". "--speed=" leaves "", which
    // the value parsers refuse.
    return word.substr(prefix.size() + 1);
}

bool IsOption(const std::string& word, std::string_view name) {
    const std::string prefix = "--" + std::string(name);
    // rfind at position 0 is a prefix test. Requiring the '=' keeps "--speedy" from counting as
    // --speed.
    return word == prefix || word.rfind(prefix + "=", 0) == 0;
}

std::optional<std::string> ParseLightOption(const std::string& word, Words& words,
                                            LightSetOptions& options) {
    // The pointer-to-member lets one loop parse and store all three numeric options. A repeated
    // option overwrites the earlier value, so the last one wins.
    struct NumberOption {
        std::string_view name;
        std::optional<int> LightSetOptions::*field;
        int low;
        int high;
    };
    static constexpr NumberOption kNumbers[] = {
        {"brightness", &LightSetOptions::brightness, 0, kMaxOptionNumber},
        {"speed", &LightSetOptions::speed, 0, kMaxOptionNumber},
        {"palette", &LightSetOptions::palette, 1, kPaletteButtons},
    };
    for (const NumberOption& option : kNumbers) {
        if (!IsOption(word, option.name)) {
            continue;
        }
        const std::optional<std::string> text = OptionValue(word, option.name, words);
        int value = 0;
        if (!text || !ParseNumber(*text, option.low, option.high, value)) {
            return "--" + std::string(option.name) + " takes a number from " +
                   std::to_string(option.low) + " to " + std::to_string(option.high);
        }
        options.*option.field = value;
        return std::nullopt;
    }
    // Both spellings fill the same field, and the error text names --colour for either one.
    for (std::string_view name : {"colour", "color"}) {
        if (IsOption(word, name)) {
            const std::optional<std::string> text = OptionValue(word, name, words);
            std::uint32_t colour = 0;
            if (!text || !ParseColour(*text, colour)) {
                return "--colour takes a colour as RRGGBB (six hex digits)";
            }
            options.colour = colour;
            return std::nullopt;
        }
    }
    if (IsOption(word, "direction")) {
        const std::optional<std::string> text = OptionValue(word, "direction", words);
        if (text && *text == "left") {
            options.direction = LightDirection::Left;
        } else if (text && *text == "right") {
            options.direction = LightDirection::Right;
        } else {
            return "--direction takes left or right";
        }
        return std::nullopt;
    }
    // Reached by any word after the effect that is not a known option, including a second bare
    // word.
    return "unknown option for light set: " + Shown(word);
}

// Shared by profile and macro. Passing the list verb as `use` turns off use, bind and unbind,
// since those branches require use != list. Each branch demands an exact count of remaining words,
// so an extra word falls through to the error. `command` arrives by value with json already set.
CliParse ParseProfileOrMacro(CliVerb list, CliVerb use, CliVerb exportVerb, CliVerb importVerb,
                             std::string_view what, Words& words, const std::string& folder,
                             CliCommand command) {
    if (words.AtEnd()) {
        return Error(std::string(what) + " needs a sub-command");
    }
    const std::string& sub = words.Next();
    std::string error;
    if (sub == "list" && words.AtEnd()) {
        command.verb = list;
    } else if (sub == "use" && use != list && words.Left() == 1) {
        command.verb = use;
        command.operands.push_back(words.Next());
    } else if (sub == "export" && words.Left() == 2) {
        command.verb = exportVerb;
        command.operands.push_back(words.Next());
        const std::optional<std::string> file = ResolveFile(words.Next(), folder, error);
        if (!file) {
            return Error(error);
        }
        command.operands.push_back(*file);
    } else if ((sub == "bind" || sub == "unbind") && use != list &&
               words.Left() == (sub == "bind" ? 2u : 1u)) {
        // Profiles only: NAME and, to bind, the program's window class.
        command.verb = sub == "bind" ? CliVerb::ProfileBind : CliVerb::ProfileUnbind;
        command.operands.push_back(words.Next());
        if (!words.AtEnd()) {
            command.operands.push_back(words.Next());
            if (std::optional<std::string> bad = CheckName(command.operands[1], "window class")) {
                return Error(*bad);
            }
        }
    } else if (sub == "import" && words.Left() == 1) {
        command.verb = importVerb;
        const std::optional<std::string> file = ResolveFile(words.Next(), folder, error);
        if (!file) {
            return Error(error);
        }
        command.operands.push_back(*file);
    } else {
        return Error("unknown or incomplete " + std::string(what) + " command: " + Shown(sub));
    }
    // The name in operands[0] is checked only once a branch has been chosen. import has no name,
    // only a file.
    if (sub == "use" || sub == "export" || sub == "bind" || sub == "unbind") {
        if (std::optional<std::string> bad = CheckName(command.operands[0], what)) {
            return Error(*bad);
        }
    }
    CliParse parse;
    parse.command = std::move(command);
    return parse;
}

// Handles "list", "set EFFECT [options]" and "key KEY RRGGBB ...". The word-count tests decide
// which branch applies before any operand is read.
CliParse ParseLight(Words& words, CliCommand command) {
    if (words.AtEnd()) {
        return Error("light needs a sub-command");
    }
    const std::string& sub = words.Next();
    if (sub == "list" && words.AtEnd()) {
        command.verb = CliVerb::LightList;
    } else if (sub == "set" && !words.AtEnd()) {
        command.verb = CliVerb::LightSet;
        command.operands.push_back(words.Next());
        if (std::optional<std::string> bad = CheckName(command.operands[0], "effect")) {
            return Error(*bad);
        }
        // Each option takes one word in the "=" form, or two words in the separate form.
        while (!words.AtEnd()) {
            if (std::optional<std::string> bad =
                    ParseLightOption(words.Next(), words, command.light)) {
                return Error(*bad);
            }
        }
        // This check runs after all options are read, because the two may come in either order.
        if (command.light.colour && command.light.palette) {
            return Error("--colour and --palette exclude each other");
        }
    } else if (sub == "key" && !words.AtEnd()) {
        command.verb = CliVerb::LightKey;
        // An odd count is refused before any pair is read, so the loop's second Next() never runs
        // past the end. "Esc FF0000 A" is three words and is refused.
        if (words.Left() % 2 != 0) {
            return Error("light key takes pairs of KEY RRGGBB");
        }
        while (!words.AtEnd()) {
            KeyColourArg key;
            key.key = words.Next();
            if (std::optional<std::string> bad = CheckName(key.key, "key")) {
                return Error(*bad);
            }
            const std::string& colour = words.Next();
            if (!ParseColour(colour, key.colour)) {
                return Error("not a colour (RRGGBB): " + Shown(colour));
            }
            command.keys.push_back(std::move(key));
        }
    } else {
        return Error("unknown or incomplete light command: " + Shown(sub));
    }
    CliParse parse;
    parse.command = std::move(command);
    return parse;
}

// Masks to 24 bits and prints six uppercase hex digits without '#'. The 8-byte buffer holds them
// plus the NUL. 0x00ff80 becomes "00FF80".
std::string ColourText(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour & 0xFFFFFFu));
    return text;
}

} // namespace

// Control bytes are refused first; this includes tab and newline. The round trip then rejects
// malformed UTF-8.
bool IsCleanName(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    // Well-formed UTF-8 is exactly what survives a round trip unchanged.
    return Common::WideToUtf8(Common::Utf8ToWide(text)) == text;
}

CliParse ParseCommandLine(const std::vector<std::string>& args, const std::string& working_folder) {
    // The limits are checked before any parsing. Twenty words of 4000 bytes each pass the per-word
    // limit, but their 80000 bytes exceed the 65536 total and are refused.
    if (args.size() > kMaxCommandArguments) {
        return Error("too many arguments");
    }
    std::size_t total = 0;
    for (const std::string& arg : args) {
        if (arg.size() > kMaxArgumentBytes) {
            return Error("an argument is longer than " + std::to_string(kMaxArgumentBytes) +
                         " bytes");
        }
        total += arg.size();
    }
    if (total > kMaxCommandBytes) {
        return Error("the arguments are too long together");
    }
    // --json may stand anywhere; it is taken out before the grammar.
    std::vector<std::string> words;
    CliCommand command;
    // Every "--json" is removed wherever it stands, so repeating it changes nothing.
    for (const std::string& arg : args) {
        if (arg == "--json") {
            command.json = true;
        } else {
            words.push_back(arg);
        }
    }
    // Reached when nothing or only --json was given.
    if (words.empty()) {
        return Error("no command given");
    }
    Words rest(words);
    const std::string& first = rest.Next();
    CliParse parse;
    // The help forms count only when nothing follows them.
    if ((first == "--help" || first == "-h" || first == "help") && rest.AtEnd()) {
        command.verb = CliVerb::Help;
        parse.command = command;
    } else if (first == "--version" && rest.AtEnd()) {
        command.verb = CliVerb::Version;
        parse.command = command;
    } else if (first == "status" && rest.AtEnd()) {
        command.verb = CliVerb::Status;
        parse.command = command;
    } else if (first == "profile") {
        parse =
            ParseProfileOrMacro(CliVerb::ProfileList, CliVerb::ProfileUse, CliVerb::ProfileExport,
                                CliVerb::ProfileImport, "profile", rest, working_folder, command);
    } else if (first == "macro") {
        // MacroList is passed again as `use`, which leaves macros without use, bind and unbind.
        parse = ParseProfileOrMacro(CliVerb::MacroList, CliVerb::MacroList, CliVerb::MacroExport,
                                    CliVerb::MacroImport, "macro", rest, working_folder, command);
    } else if (first == "light") {
        parse = ParseLight(rest, command);
    } else if (first == "server") {
        // A missing sub-command becomes the empty string and is refused along with any other word.
        const std::string sub = rest.AtEnd() ? std::string() : rest.Next();
        if ((sub != "on" && sub != "off") || !rest.AtEnd()) {
            return Error("server takes on or off");
        }
        command.verb = sub == "on" ? CliVerb::ServerOn : CliVerb::ServerOff;
        parse.command = command;
    } else {
        return Error("unknown command: " + Shown(first) + " (see quillon --help)");
    }
    // Checked after the grammar, so a grammar error is reported first. This covers Help and
    // Version too, which are not read commands.
    if (parse.command && parse.command->json && !IsReadCommand(parse.command->verb)) {
        return Error("--json is for the list and status commands");
    }
    return parse;
}

// The verb decides the leading words. Operands, light options in a fixed order, key pairs and
// --json follow in that order.
std::vector<std::string> CanonicalArguments(const CliCommand& command) {
    std::vector<std::string> args;
    switch (command.verb) {
    case CliVerb::Help:
        args = {"--help"};
        break;
    case CliVerb::Version:
        args = {"--version"};
        break;
    case CliVerb::Status:
        args = {"status"};
        break;
    case CliVerb::ProfileList:
        args = {"profile", "list"};
        break;
    case CliVerb::ProfileUse:
        args = {"profile", "use"};
        break;
    case CliVerb::ProfileExport:
        args = {"profile", "export"};
        break;
    case CliVerb::ProfileImport:
        args = {"profile", "import"};
        break;
    case CliVerb::ProfileBind:
        args = {"profile", "bind"};
        break;
    case CliVerb::ProfileUnbind:
        args = {"profile", "unbind"};
        break;
    case CliVerb::MacroList:
        args = {"macro", "list"};
        break;
    case CliVerb::MacroExport:
        args = {"macro", "export"};
        break;
    case CliVerb::MacroImport:
        args = {"macro", "import"};
        break;
    case CliVerb::LightList:
        args = {"light", "list"};
        break;
    case CliVerb::LightSet:
        args = {"light", "set"};
        break;
    case CliVerb::LightKey:
        args = {"light", "key"};
        break;
    case CliVerb::ServerOn:
        args = {"server", "on"};
        break;
    case CliVerb::ServerOff:
        args = {"server", "off"};
        break;
    }
    // File operands are already absolute from the parse, so the copy receiving these words needs
    // no working folder.
    args.insert(args.end(), command.operands.begin(), command.operands.end());
    const LightSetOptions& light = command.light;
    if (light.brightness) {
        args.push_back("--brightness=" + std::to_string(*light.brightness));
    }
    if (light.speed) {
        args.push_back("--speed=" + std::to_string(*light.speed));
    }
    if (light.colour) {
        // Written without '#' as six uppercase digits, which ParseColour reads back to the same
        // value.
        args.push_back("--colour=" + ColourText(*light.colour));
    }
    if (light.palette) {
        args.push_back("--palette=" + std::to_string(*light.palette));
    }
    if (light.direction) {
        args.push_back(*light.direction == LightDirection::Left ? "--direction=left"
                                                                : "--direction=right");
    }
    // Key pairs come after everything else. A LightKey command has no operands, so the pairs
    // follow the verb directly.
    for (const KeyColourArg& key : command.keys) {
        args.push_back(key.key);
        args.push_back(ColourText(key.colour));
    }
    if (command.json) {
        args.push_back("--json");
    }
    return args;
}

// These four are the only verbs that accept --json.
bool IsReadCommand(CliVerb verb) {
    return verb == CliVerb::ProfileList || verb == CliVerb::MacroList ||
           verb == CliVerb::LightList || verb == CliVerb::Status;
}

// Only the three light commands are listed here; Status is not among them.
bool NeedsKeyboard(CliVerb verb) {
    return verb == CliVerb::LightSet || verb == CliVerb::LightKey || verb == CliVerb::LightList;
}

std::string VersionText() {
    return std::string("quillon ") + Common::PackageVersion() + "\n";
}

// The exit statuses listed match the numeric values of CliStatus.
std::string HelpText() {
    return "Usage: quillon [COMMAND] [--json]\n"
           "Without a command, opens the window (or shows the running one).\n"
           "\n"
           "Commands:\n"
           "  profile list                 the profiles; the current one marked with *\n"
           "  profile use NAME|ID          make a profile current\n"
           "  profile export NAME FILE     write a profile exchange file\n"
           "  profile import FILE          add a profile from an exchange file\n"
           "  profile bind NAME CLASS      make a profile current while the program with\n"
           "                               this window class has the focus\n"
           "  profile unbind NAME          bind the profile to no program\n"
           "  macro list                   the macros\n"
           "  macro export NAME FILE       write a macro exchange file\n"
           "  macro import FILE            add a macro from an exchange file\n"
           "  light list                   the effects the connected keyboard offers\n"
           "  light set EFFECT [--brightness N] [--speed N]\n"
           "            [--colour RRGGBB | --palette N] [--direction left|right]\n"
           "                               choose an effect and its settings\n"
           "  light key KEY RRGGBB...      per-key colours (pairs of key and colour)\n"
           "  status                       keyboard, connection, firmware, profile, effect\n"
           "  server on|off                the lighting server for OpenRGB and other RGB\n"
           "                               programs (kept in the settings)\n"
           "  --help, --version\n"
           "\n"
           "--json prints the list and status commands as JSON.\n"
           "A running Quillon carries the command out; without one, Quillon starts\n"
           "without a window for the command and ends.\n"
           "Exit status: 0 done, 1 failed, 2 usage, 3 not found, 4 no keyboard,\n"
           "5 keyboard busy, 6 no answer from the running copy.\n";
}

} // namespace Quillon

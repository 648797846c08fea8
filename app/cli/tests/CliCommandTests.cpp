// The command line's grammar and its form on the socket: every bad input is
// refused with a usage error before anything runs, a parsed command says
// itself again in words that parse to the same command, and the decoder
// takes no frame that lies about its lengths.
#include "app/cli/CliCommand.h"
#include "app/cli/CliWire.h"

#include <gtest/gtest.h>

namespace Quillon {
namespace {

// Relative file operands are resolved against the `folder` given here, so with the default
// "/home/u" the export case below turns "../out/./g.xml" into "/home/out/g.xml": "/home/u" + ".."
// gives "/home", and "./" drops out.
CliParse Parse(std::vector<std::string> args, const std::string& folder = "/home/u") {
    return ParseCommandLine(args, folder);
}

// Each case gives only a fragment that the error must contain, so the rest of the wording can
// change without breaking the test.
TEST(CliGrammar, RefusesBadInputWithAClearError) {
    struct Case {
        std::vector<std::string> args;
        std::string error_part;
    };
    // Holds bytes that are not valid UTF-8, placed in the middle of the word.
    const std::string nonUtf8 = "Ga\xff\xfeming";
    // The 300-character name trips the character limit. The 10 MiB name is over both limits, and
    // the error must name the byte limit. The last case passes one argument more than
    // `kMaxCommandArguments` allows.
    const Case cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command: frobnicate"},
        {{"profile"}, "needs a sub-command"},
        {{"profile", "use"}, "unknown or incomplete profile command"},
        {{"profile", "use", "a", "b"}, "unknown or incomplete"},
        {{"profile", "use", "Gam\ning"}, "not UTF-8 text on one line"},
        {{"profile", "use", nonUtf8}, "not UTF-8 text on one line"},
        {{"profile", "use", ""}, "name is empty"},
        {{"profile", "use", std::string(300, 'a')}, "longer than 256 characters"},
        {{"profile", "use", std::string(10 * 1024 * 1024, 'a')}, "longer than 4096 bytes"},
        {{"macro", "use", "x"}, "unknown or incomplete macro command"},
        {{"macro", "bind", "x", "y"}, "unknown or incomplete macro command"},
        {{"profile", "bind", "Gaming"}, "unknown or incomplete profile command"},
        {{"profile", "bind", "Gaming", "a\tb"}, "window class name is not UTF-8"},
        {{"profile", "use", "Gaming", "--json"}, "--json is for the list and status"},
        {{"light", "set", "Wave", "--brightness"}, "--brightness takes a number"},
        {{"light", "set", "Wave", "--brightness=-1"}, "--brightness takes a number"},
        {{"light", "set", "Wave", "--speed", "3x"}, "--speed takes a number"},
        {{"light", "set", "Wave", "--palette", "9"}, "--palette takes a number from 1 to 8"},
        {{"light", "set", "Wave", "--colour", "12345"}, "six hex digits"},
        {{"light", "set", "Wave", "--colour", "GG0000"}, "six hex digits"},
        {{"light", "set", "Wave", "--colour=FF0000", "--palette=2"}, "exclude each other"},
        {{"light", "set", "Wave", "--direction", "up"}, "left or right"},
        {{"light", "set", "Wave", "--fast"}, "unknown option for light set: --fast"},
        {{"light", "key", "Esc"}, "pairs of KEY RRGGBB"},
        {{"light", "key", "Esc", "red"}, "not a colour"},
        {{"status", "now"}, "unknown command: status"},
        {{"server"}, "server takes on or off"},
        {{"server", "maybe"}, "server takes on or off"},
        {{"server", "on", "now"}, "server takes on or off"},
        {std::vector<std::string>(kMaxCommandArguments + 1, "x"), "too many arguments"},
    };
    for (const Case& c : cases) {
        const CliParse parse = Parse(c.args);
        // A refused parse must carry no command at all, not a partial one.
        EXPECT_FALSE(parse.command.has_value()) << c.error_part;
        EXPECT_NE(parse.error.find(c.error_part), std::string::npos)
            << "got: " << parse.error << "\nwanted: " << c.error_part;
        // An error never echoes a long or control-laden word whole.
        EXPECT_LT(parse.error.size(), 200u);
        // Errors stay on one line, even when the word that caused them contains a newline.
        EXPECT_EQ(parse.error.find('\n'), std::string::npos);
    }
}

TEST(CliGrammar, ReadsEveryCommandAndSaysItAgainTheSameWay) {
    struct Case {
        std::vector<std::string> args;
        CliVerb verb;
    };
    // The `--json` flag is accepted both after the verb and ahead of it, and `--help` and
    // `--version` stand alone as verbs.
    const Case cases[] = {
        {{"--help"}, CliVerb::Help},
        {{"--version"}, CliVerb::Version},
        {{"status", "--json"}, CliVerb::Status},
        {{"profile", "list"}, CliVerb::ProfileList},
        {{"server", "on"}, CliVerb::ServerOn},
        {{"server", "off"}, CliVerb::ServerOff},
        {{"--json", "profile", "list"}, CliVerb::ProfileList},
        {{"profile", "use", "Gaming"}, CliVerb::ProfileUse},
        {{"profile", "use", "Jogos \xc3\xa9"}, CliVerb::ProfileUse},
        {{"profile", "export", "Gaming", "out/g.xml"}, CliVerb::ProfileExport},
        {{"profile", "import", "/tmp/g.xml"}, CliVerb::ProfileImport},
        {{"profile", "bind", "Gaming", "Game One"}, CliVerb::ProfileBind},
        {{"profile", "unbind", "Gaming"}, CliVerb::ProfileUnbind},
        {{"macro", "list", "--json"}, CliVerb::MacroList},
        {{"macro", "export", "Combo", "c.xml"}, CliVerb::MacroExport},
        {{"macro", "import", "c.xml"}, CliVerb::MacroImport},
        {{"light", "list"}, CliVerb::LightList},
        {{"light", "set", "Breathing", "--brightness", "3", "--speed=2", "--colour", "#00ff80",
          "--direction", "left"},
         CliVerb::LightSet},
        {{"light", "set", "Wave", "--palette", "8"}, CliVerb::LightSet},
        {{"light", "key", "Esc", "FF0000", "F1", "00ff00"}, CliVerb::LightKey},
    };
    for (const Case& c : cases) {
        const CliParse parse = Parse(c.args);
        // ASSERT rather than EXPECT, because the lines below dereference `parse.command`.
        ASSERT_TRUE(parse.command) << parse.error;
        EXPECT_EQ(parse.command->verb, c.verb);
        // What travels to the running copy parses there (without a working
        // folder) to the same command.
        const std::vector<std::string> again = CanonicalArguments(*parse.command);
        // The empty folder matters here: an export to "out/g.xml" only reparses because the
        // canonical words already hold the absolute path built from "/home/u".
        const CliParse there = ParseCommandLine(again, "");
        ASSERT_TRUE(there.command) << there.error;
        // The canonical words are compared, not the commands themselves. This makes the canonical
        // form a fixed point: saying it again gives the same words.
        EXPECT_EQ(CanonicalArguments(*there.command), again);
    }
    const CliParse set = Parse({"light", "set", "Breathing", "--brightness", "3", "--colour",
                                "#00ff80", "--direction", "left"});
    EXPECT_EQ(set.command->light.brightness, 3);
    // The colour "#00ff80" becomes 0x00ff80. A leading '#' and lower-case hex digits are both
    // accepted.
    EXPECT_EQ(set.command->light.colour, 0x00ff80u);
    EXPECT_EQ(set.command->light.direction, LightDirection::Left);
    const CliParse exported = Parse({"profile", "export", "Gaming", "../out/./g.xml"});
    EXPECT_EQ(exported.command->operands[1], "/home/out/g.xml");
}

TEST(CliGrammar, TheRunningCopyTakesOnlyAbsoluteFiles) {
    // Without a working folder, as on the running copy's side, a relative file is refused instead
    // of being guessed at.
    const CliParse parse = ParseCommandLine({"profile", "import", "g.xml"}, "");
    EXPECT_FALSE(parse.command);
    EXPECT_NE(parse.error.find("not absolute"), std::string::npos);
    // The string is built with an explicit length of 4 so that the NUL stays inside it; a path
    // with an embedded NUL is refused.
    EXPECT_FALSE(ParseCommandLine({"profile", "import", std::string("/a\0b", 4)}, "").command);
}

TEST(CliWire, CommandsAndAnswersSurviveTheSocketAndLiesAreRefused) {
    // The words include a NUL, a colon, a newline and an empty last word. Length-prefixed framing
    // must carry all of them unchanged.
    const std::vector<std::string> args = {"light", "key", std::string("a\0:b\n", 5), ""};
    EXPECT_EQ(DecodeCommand(EncodeCommand(args)), args);
    // An empty frame is an empty word list, not a failure.
    EXPECT_EQ(DecodeCommand(""), std::vector<std::string>{});
    // These frames lie in different ways: "5:abc" claims more bytes than follow, "3:abc1" leaves a
    // stray byte, and "3abc" and ":abc" lack a colon or a length. The rest give a length that is
    // not a number, is negative, or is too large.
    for (const char* bad : {"5:abc", "x:abc", "3abc", "-1:a", "99999999999:a", ":abc", "3:abc1"}) {
        EXPECT_FALSE(DecodeCommand(bad)) << bad;
    }
    // This frame is honest about its length, but its 5000-byte word is still refused, so the
    // decoder caps word size on its own.
    EXPECT_FALSE(DecodeCommand("5000:" + std::string(5000, 'a')));

    // An answer carries a status, the output text and the error text. Both texts end in newlines
    // here, so the newline-based framing must not cut them short.
    const CliAnswer answer{CliStatus::NotFound, "out\n2\n", "quillon: no such profile: x\n"};
    const std::optional<CliAnswer> back = DecodeAnswer(EncodeAnswer(answer));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, answer.status);
    EXPECT_EQ(back->out, answer.out);
    EXPECT_EQ(back->err, answer.err);
    // Refused answers include empty or cut-short frames, a length that is not a number or is
    // negative, and "0\n10\nshort", whose declared length runs past the bytes present.
    for (const char* bad : {"", "0\n", "9\n0\n", "0\n10\nshort", "0\nx\n", "0\n-1\n"}) {
        EXPECT_FALSE(DecodeAnswer(bad)) << bad;
    }
}

TEST(CliGrammar, NamesMustBeCleanUtf8) {
    EXPECT_TRUE(IsCleanName("Gaming"));
    EXPECT_TRUE(IsCleanName("\xe9\x85\x8d\xe7\xbd\xae 1"));
    EXPECT_FALSE(IsCleanName("tab\there"));
    EXPECT_FALSE(IsCleanName("\xc0\xaf"));     // overlong '/'
    EXPECT_FALSE(IsCleanName("\xed\xa0\x80")); // a surrogate
    // An escape byte followed by text is a control character, so the name is refused just as the
    // tab is.
    EXPECT_FALSE(IsCleanName("esc\x1b[2J"));
}

} // namespace
} // namespace Quillon

// Carries out one command of the command line against a keyboard session:
// the same database rows, the same light logic and the same device tasks
// the window's pages use, so a command and the matching clicks send the
// same bytes. A running window hears of every change through the session
// (the pages reload, the key profile is shown) and shows it at once.
//
// A command that cannot be carried out whole changes nothing: names, keys,
// effects and option ranges are all checked before the first write.
//
// Ownership: made for one command or for the run by whoever holds the
// session (the program's entry). Threads: the session's UI thread only.
#pragma once

#include "app/cli/CliCommand.h"
#include "app/cli/CliWire.h"

namespace Quillon {

class KeyboardSession;

class CommandRunner {
public:
    explicit CommandRunner(KeyboardSession& session) : m_session(session) {}

    CliAnswer Run(const CliCommand& command);

private:
    CliAnswer ListProfiles(bool json);
    CliAnswer UseProfile(const std::string& name);
    CliAnswer ExportProfile(const std::string& name, const std::string& file);
    CliAnswer ImportProfile(const std::string& file);
    CliAnswer BindProfile(const std::string& name, const std::string& window_class);
    CliAnswer ListMacros(bool json);
    CliAnswer ExportMacro(const std::string& name, const std::string& file);
    CliAnswer ImportMacro(const std::string& file);
    CliAnswer ListEffects(bool json);
    CliAnswer SetEffect(const std::string& name, const LightSetOptions& options);
    CliAnswer SetKeyColours(const std::vector<KeyColourArg>& keys);
    CliAnswer Status(bool json);
    // Serves (or stops) and keeps the choice in the settings, as the
    // settings page's box does.
    CliAnswer SwitchLightingServer(bool on);

    KeyboardSession& m_session;
};

// Parses `args` (file operands resolved against `working_folder`, none when
// empty) and, when they make a command, runs it. UI thread.
CliAnswer RunCommandLine(KeyboardSession& session, const std::vector<std::string>& args,
                         const std::string& working_folder);

// JSON string literal of UTF-8 text (quotes included).
std::string JsonString(std::string_view text);

} // namespace Quillon

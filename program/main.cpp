// The quillon program. With words after its name it is the command line
// (RunCommand below): --help and --version answer at once, without a
// display; any other command goes to the running copy through its socket,
// or, when none runs, to a window-less keyboard session made here for the
// one command. Without words, start-up, in order:
//   1. the device name from config.xml beside the program;
//   2. one running copy per device name: a later start asks the running
//      copy to show its window normally and in front, then ends with 0
//      without opening a display or a tray icon;
//   3. the language (the stored one, or the first-run choice);
//   4. the per-user data folders;
//   5. the window system (GTK; VELLUMUI_PLATFORM may name another back end;
//      without a display the start ends with 1);
//   6. the keyboard session over the back ends chosen here (the real
//      keyboard, or the simulated one under QUILLON_SIMULATE), with its
//      lighting server (listening only when the settings switch it on), and
//      the focus watcher whose focused program chooses the key profile;
//   7. the main window over the session, run modally until it ends.
// The quit paths leave through the main window's exit sequence (exit code
// 0); a modal loop that ends otherwise returns 1. SIGTERM and SIGINT (the
// session ending, Ctrl+C in a terminal) ask the window for that exit
// sequence too, through the exit request message it answers.
#include "app/base/AppConfig.h"
#include "app/base/AppPaths.h"
#include "app/base/Language.h"
#include "app/cli/CliCommand.h"
#include "app/cli/CliRunner.h"
#include "app/cli/CliWire.h"
#include "app/cli/WindowlessRun.h"
#include "app/platform/FocusProfiles.h"
#include "app/platform/FocusWatcher.h"
#include "app/platform/SingleInstance.h"
#include "app/session/KeyboardSession.h"
#include "app/ui/window/KeyboardDlg.h"
#include "program/services/Services.h"

#include "common/Utf.h"
#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The exit code of a start that could not open any window system.
constexpr int kNoDisplay = 1;

bool InstallWindowSystem() {
    std::unique_ptr<VellumUI::Platform> platform = Quillon::CreatePlatform();
    if (!platform)
        return false;
    VellumUI::Platform::Install(std::move(platform));
    return true;
}

// The window the signal thread asks to exit; none until the window is ready.
std::atomic<VellumUI::HWND> g_exitTarget = VellumUI::kNoWindow;

// Blocks SIGTERM and SIGINT in every thread (called before any thread
// starts, so all inherit the mask) and waits for them on a thread of its
// own: a signal there is an ordinary event, not an interruption.
void StartSignalThread() {
    static sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([] {
        int signal = 0;
        while (sigwait(&signals, &signal) == 0) {
            VellumUI::HWND window = g_exitTarget.load();
            VellumUI::Platform* platform = VellumUI::Platform::Current();
            if (window != VellumUI::kNoWindow && platform &&
                platform->PostMessage(window, Quillon::KeyboardDlg::kMsgExitRequest, 0,
                                      Quillon::KeyboardDlg::kExitRequestCode))
                continue;
            // No window to end yet: end as the signal would have.
            pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
    }).detach();
}

// Prints an answer and gives its exit status.
int Finish(const Quillon::CliAnswer& answer) {
    std::fwrite(answer.out.data(), 1, answer.out.size(), stdout);
    std::fwrite(answer.err.data(), 1, answer.err.size(), stderr);
    std::fflush(stdout);
    return static_cast<int>(answer.status);
}

Quillon::KeyboardSession MakeSession(Quillon::SessionPoster post) {
    return Quillon::KeyboardSession(
        Quillon::CreateSessionServices(
            std::filesystem::path(Common::WideToUtf8(Quillon::GetProgramFolder())),
            std::filesystem::path(Common::WideToUtf8(Quillon::GetDataFolder()))),
        std::move(post));
}

// The command line: `args` are the words after the program's name.
int RunCommand(const std::vector<std::string>& args) {
    using Quillon::CliAnswer;
    using Quillon::CliStatus;
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::current_path(failed);
    const Quillon::CliParse parse = Quillon::ParseCommandLine(args, failed ? "" : folder.string());
    if (!parse.command) {
        return Finish(CliAnswer::Fail(CliStatus::Usage, parse.error));
    }
    const Quillon::CliCommand& command = *parse.command;
    if (command.verb == Quillon::CliVerb::Help) {
        return Finish({CliStatus::Ok, Quillon::HelpText(), {}});
    }
    if (command.verb == Quillon::CliVerb::Version) {
        return Finish({CliStatus::Ok, Quillon::VersionText(), {}});
    }

    Quillon::LoadDeviceName(Quillon::GetConfigFilePath());
    Quillon::SingleInstance instance;
    if (instance.Acquire(VellumUI::Manager::GetDeviceName()) ==
        Quillon::SingleInstance::Role::Second) {
        std::string bytes;
        if (!instance.SendCommand(Quillon::EncodeCommand(Quillon::CanonicalArguments(command)),
                                  bytes)) {
            return Finish(
                CliAnswer::Fail(CliStatus::NoAnswer, "the running Quillon did not answer"));
        }
        const std::optional<CliAnswer> answer = Quillon::DecodeAnswer(bytes);
        return Finish(
            answer ? *answer
                   : CliAnswer::Fail(CliStatus::NoAnswer,
                                     "the running Quillon gave an answer that makes no sense"));
    }
    // No copy runs: this process holds the lock while it carries the
    // command out, so a window started meanwhile waits for it to end.
    Quillon::SettleLanguage();
    Quillon::EnsureDirectory(Quillon::GetDatabaseFolder());
    Quillon::CommandLoop loop;
    Quillon::KeyboardSession session = MakeSession(loop.Poster());
    if (command.verb == Quillon::CliVerb::ServerOn || command.verb == Quillon::CliVerb::ServerOff) {
        Quillon::AttachLightingServer(session); // switched, and the choice kept for the window
    }
    return Finish(Quillon::RunWithoutWindow(session, loop, command));
}

// The running copy's side: a command from the socket runs on the UI thread
// against the window's session; its answer goes back from there.
void ServeCommand(Quillon::KeyboardSession& session, std::string request,
                  Quillon::SingleInstance::CommandReply reply) {
    Quillon::WindowSystemPoster()([&session, request = std::move(request), reply] {
        const std::optional<std::vector<std::string>> args = Quillon::DecodeCommand(request);
        const Quillon::CliAnswer answer =
            args ? Quillon::RunCommandLine(session, *args, std::string())
                 : Quillon::CliAnswer::Fail(Quillon::CliStatus::Usage, "malformed request");
        reply(Quillon::EncodeAnswer(answer));
    });
}

} // namespace

int main(int argc, char** argv) {
    StartSignalThread();
    if (argc > 1) {
        return RunCommand(std::vector<std::string>(argv + 1, argv + argc));
    }

    Quillon::LoadDeviceName(Quillon::GetConfigFilePath());
    const std::wstring deviceName = VellumUI::Manager::GetDeviceName();

    Quillon::SingleInstance instance;
    if (instance.Acquire(deviceName) == Quillon::SingleInstance::Role::Second) {
        instance.AskFirstToShow();
        return 0;
    }

    Quillon::SettleLanguage();
    Quillon::EnsureDirectory(Quillon::GetDatabaseFolder());

    if (!InstallWindowSystem()) {
        std::fprintf(stderr, "quillon: cannot open a display\n");
        return kNoDisplay;
    }

    // The session tells the window through the platform's task queue.
    Quillon::KeyboardSession session = MakeSession(Quillon::WindowSystemPoster());
    Quillon::AttachLightingServer(session);
    // The focused program chooses the key profile while the window runs.
    std::unique_ptr<Quillon::FocusWatcher> focus = Quillon::CreateX11FocusWatcher();
    std::unique_ptr<Quillon::FocusProfiles> focusProfiles;
    if (focus) {
        focusProfiles =
            std::make_unique<Quillon::FocusProfiles>(session, Quillon::WindowSystemPoster());
        focus->Start([switcher = focusProfiles.get()](const std::string& window_class) {
            switcher->OnFocus(window_class);
        });
    }
    const int result = Quillon::RunKeyboardDlg(
        session, deviceName, [&instance, &session](Quillon::KeyboardDlg& window) {
            // Requests arrive on the listener's thread. They post to the
            // window's handle, not through the object, which is gone once the
            // modal loop has ended; a post to an ended window does nothing. The
            // window's handler of a tray click shows it normally and in front.
            const VellumUI::HWND hwnd = window.GetSafeHwnd();
            instance.StartListening(
                [hwnd] {
                    if (VellumUI::Platform* platform = VellumUI::Platform::Current())
                        platform->PostMessage(hwnd, Quillon::KeyboardDlg::kMsgTrayCallback,
                                              Quillon::KeyboardDlg::kTrayIconId,
                                              VellumUI::WM_LBUTTONDOWN);
                },
                [&session](std::string request, Quillon::SingleInstance::CommandReply reply) {
                    ServeCommand(session, std::move(request), std::move(reply));
                });
            g_exitTarget = hwnd;
        });
    g_exitTarget = VellumUI::kNoWindow;
    instance.StopListening();
    if (focus)
        focus->Stop();
    return result;
}

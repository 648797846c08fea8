/*
 * Runs a pulseaudio daemon in a private temporary folder, with HOME and the XDG and Pulse runtime
 * variables pointing there and a unix socket that clients reach through Server(). The constructor
 * forks and execs the daemon, then polls until the socket exists and pactl info succeeds; m_up
 * records that and gates StartTone. Tones are raw 16-bit stereo files written once into the folder
 * and played with pacat, which runs as a child process through SpawnProcess and WaitProcessExit.
 * The destructor terminates and reaps the daemon.
 */
#include "tools/testing/PulseServer.h"

#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <numbers>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tools/testing/Processes.h"
#include "tools/testing/XServer.h"

extern char** environ;

namespace QuillonTesting {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr double kToneHz = 440.0;
constexpr double kFullScale = 32767.0;
// How long the server may take to answer its first client.
constexpr auto kStartPatience = std::chrono::seconds(20);
constexpr auto kAskEvery = std::chrono::milliseconds(100);
constexpr auto kToolPatience = std::chrono::seconds(30);

// The environment of the calling process with `overrides` in place of the
// variables of the same name, as "NAME=value" strings.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
    // Overrides come first; an inherited entry is kept only when no override starts with its name
    // including the '=', so "HOME=" replaces HOME but not HOMEDIR.
    std::vector<std::string> result = overrides;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& override : overrides) {
            replaced = replaced || override.starts_with(name);
        }
        if (!replaced) {
            result.push_back(text);
        }
    }
    return result;
}

// The pointers point into `strings`, which must stay alive and unchanged until exec has used them.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

PrivatePulseServer::PrivatePulseServer(const std::vector<std::string>& sinks) {
    if (!OnPath("pulseaudio") || !OnPath("pactl") || !OnPath("pacat") || sinks.empty()) {
        return;
    }
    const std::string runtime = m_folder.Path().string();
    m_socket = runtime + "/native";
    std::vector<std::string> args = {
        "pulseaudio",          "--daemonize=no",      "-n",           "--use-pid-file=no",
        "--exit-idle-time=-1", "--log-target=stderr", "--log-level=0"};
    for (const std::string& sink : sinks) {
        args.insert(args.end(), {"-L", "module-null-sink sink_name=" + sink});
    }
    args.insert(args.end(),
                {"-L", "module-native-protocol-unix auth-anonymous=1 socket=" + m_socket, "-L",
                 "module-default-device-restore"});
    // Its own HOME and runtime folders: nothing of the user's session.
    std::vector<std::string> env =
        EnvironmentWith({"HOME=" + runtime, "XDG_RUNTIME_DIR=" + runtime,
                         "PULSE_RUNTIME_PATH=" + runtime, "XDG_CONFIG_HOME=" + runtime});
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const std::string log = runtime + "/server.log";
    m_pid = fork();
    if (m_pid == 0) {
        // The server dies with the test, even when the test crashes, and
        // keeps its chatter out of the test's output.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (m_pid < 0) {
        return;
    }
    // Up once its socket is there and pactl gets an answer.
    const auto end = std::chrono::steady_clock::now() + kStartPatience;
    // m_up is assigned on every pass, so it holds the last check's result when the deadline ends
    // the loop; pactl is asked only once the socket file exists.
    while (!(m_up = std::filesystem::exists(m_socket) && Pactl({"info"})) &&
           std::chrono::steady_clock::now() < end) {
        // A zero wait only polls; the optional has a value whenever the server has ended, even
        // with exit code 0, and the server is then reaped, so m_pid is cleared to keep the
        // destructor from signalling it.
        if (WaitProcessExit(m_pid, std::chrono::milliseconds(0))) {
            m_pid = -1; // it ended (and is reaped)
            return;
        }
        std::this_thread::sleep_for(kAskEvery);
    }
}

PrivatePulseServer::~PrivatePulseServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

std::filesystem::path PrivatePulseServer::ToneFile(double amplitude, double seconds) const {
    // The name uses std::to_string's six decimals, so amplitude 0.5 for 1 second gives
    // "tone-0.500000-1.000000"; an existing file is reused.
    const std::filesystem::path file =
        m_folder.Path() / ("tone-" + std::to_string(amplitude) + "-" + std::to_string(seconds));
    if (std::filesystem::exists(file)) {
        return file;
    }
    // One second gives 48000 frames, which with two channels is 96000 samples or 192000 bytes.
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames) * kChannels);
    for (int i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * kToneHz * i / kRate);
        // Amplitude 0.5 at a sine peak gives lround(16383.5) = 16384; the same value goes into
        // each channel, interleaved frame by frame.
        const auto sample = static_cast<std::int16_t>(std::lround(value * kFullScale));
        samples.insert(samples.end(), kChannels, sample);
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    return file;
}

pid_t PrivatePulseServer::StartTone(const std::string& sink, double amplitude,
                                    double seconds) const {
    if (!m_up) {
        return -1;
    }
    // The --format, --rate and --channels options describe the raw file, so they must match how
    // ToneFile writes it.
    return SpawnProcess({"pacat", "--server=" + Server(), "--playback", "--device=" + sink, "--raw",
                         "--format=s16le", "--rate=" + std::to_string(kRate),
                         "--channels=" + std::to_string(kChannels),
                         ToneFile(amplitude, seconds).string()});
}

void PrivatePulseServer::StopTone(pid_t player) {
    if (player > 0) {
        kill(player, SIGKILL);
        waitpid(player, nullptr, 0);
    }
}

bool PrivatePulseServer::PlayTone(const std::string& sink, double amplitude, double seconds) const {
    const pid_t player = StartTone(sink, amplitude, seconds);
    if (player < 0) {
        return false;
    }
    const auto code = WaitProcessExit(player, kToolPatience);
    if (!code) {
        // A player still running after kToolPatience is killed and reaped; code is then nullopt,
        // which compares unequal to 0.
        StopTone(player);
    }
    return code == 0;
}

bool PrivatePulseServer::Pactl(std::vector<std::string> args) const {
    args.insert(args.begin(), {"pactl", "--server=" + Server()});
    // When open fails, quiet is -1 and pactl writes to the test's own stdout.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = SpawnProcess(args, quiet);
    if (quiet >= 0) {
        close(quiet);
    }
    if (pid < 0) {
        return false;
    }
    return WaitProcessExit(pid, kToolPatience) == 0;
}

} // namespace QuillonTesting

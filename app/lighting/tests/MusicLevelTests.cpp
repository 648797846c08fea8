// The level path against real sound: a private PulseAudio server with a null
// sink, a generated tone played into it, and the music level reports the
// simulated Q400 receives. Also the capture thread's poll interval and its
// quiet end without a server, on the tone back end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <numbers>
#include <thread>

#include "app/device/tests/ProtocolRig.h"
#include "app/lighting/MusicLevel.h"
#include "app/lighting/ToneAudio.h"
#include "tools/testing/XServer.h"

extern char** environ;

namespace Quillon {
namespace {

using namespace std::chrono_literals;

// A PulseAudio server of the test's own, on a socket in a temporary folder,
// with one null sink; killed when the object goes.
class PrivatePulseServer {
public:
    PrivatePulseServer() {
        if (!QuillonTesting::OnPath("pulseaudio")) {
            return;
        }
        const std::string runtime = m_folder.Path().string();
        m_socket = runtime + "/native";
        m_env.Set("HOME", runtime);
        m_env.Set("XDG_RUNTIME_DIR", runtime);
        m_env.Set("PULSE_RUNTIME_PATH", runtime);
        m_env.Set("XDG_CONFIG_HOME", runtime);
        std::vector<std::string> args = {"pulseaudio",
                                         "--daemonize=no",
                                         "-n",
                                         "--use-pid-file=no",
                                         "--exit-idle-time=-1",
                                         "--log-target=stderr",
                                         "--log-level=0",
                                         "-L",
                                         "module-null-sink sink_name=quillon_a",
                                         "-L",
                                         "module-null-sink sink_name=quillon_b",
                                         "-L",
                                         "module-native-protocol-unix auth-anonymous=1 socket=" +
                                             m_socket,
                                         "-L",
                                         "module-default-device-restore"};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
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
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (m_pid < 0) {
            return;
        }
        // The server is up once a client gets through.
        for (int attempt = 0; attempt < 100 && m_service == nullptr; ++attempt) {
            m_service = CreatePulseAudioService(Server());
            if (m_service == nullptr) {
                std::this_thread::sleep_for(50ms);
            }
        }
    }
    ~PrivatePulseServer() {
        m_service.reset();
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    std::string Server() const { return "unix:" + m_socket; }
    std::shared_ptr<AudioService> Service() const { return m_service; }

    // Plays `seconds` of a sine into `sink` (blocks while it plays).
    bool PlayTone(const char* sink, double amplitude, double seconds) const {
        pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 48000, 2};
        int error = 0;
        pa_simple* player = pa_simple_new(Server().c_str(), "tone", PA_STREAM_PLAYBACK, sink,
                                          "tone", &sampleSpec, nullptr, nullptr, &error);
        if (player == nullptr) {
            return false;
        }
        const int frames = static_cast<int>(seconds * sampleSpec.rate);
        std::vector<std::int16_t> samples;
        for (int i = 0; i < frames; ++i) {
            const double value =
                amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * i / sampleSpec.rate);
            const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
            samples.push_back(sample);
            samples.push_back(sample);
        }
        const bool ok = pa_simple_write(player, samples.data(), samples.size() * 2, &error) == 0 &&
                        pa_simple_drain(player, &error) == 0;
        pa_simple_free(player);
        return ok;
    }

    // pactl against this server.
    bool Pactl(std::vector<std::string> args) const {
        args.insert(args.begin(), {"pactl", "--server=" + Server()});
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "pactl", nullptr, nullptr, argv.data(), environ) != 0) {
            return false;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    QuillonTesting::TempDir m_folder;
    QuillonTesting::ScopedEnv m_env;
    std::string m_socket;
    pid_t m_pid = -1;
    std::shared_ptr<AudioService> m_service;
};

// The simulated Q400 behind the protocol, fed by a capture thread.
struct LevelRig {
    LevelRig(std::shared_ptr<AudioService> audio)
        : capture(std::move(audio), [this](std::span<const std::int16_t> block) {
              rig.protocol.SendMusicLevel(block);
              std::lock_guard lock(m_lock);
              for (std::int16_t sample : block) {
                  peak = std::max(peak, std::abs(static_cast<int>(sample)));
              }
              ++blocks;
              if (!block.empty()) {
                  ++sound_blocks;
              }
              m_changed.notify_all();
          }) {
        rig.Connect(0);
        rig.host.music_shown = true;
    }
    ~LevelRig() { capture.Stop(); }

    // Waits until `count` blocks with sound arrived (at most `limit`).
    bool WaitForSound(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] { return sound_blocks >= count; });
    }
    // The level byte of each music level report (07 23 45 67 89 effect
    // colour level), oldest first; -1 for any other report.
    std::vector<int> Levels() const {
        std::vector<int> levels;
        for (const SimTransfer& transfer : rig.Sent(SimTransferKind::SetFeature)) {
            const bool music = Testing::Hex(transfer.bytes, 7) == "07 23 45 67 89 01 00";
            levels.push_back(music && transfer.bytes.size() == 8 ? transfer.bytes[7] : -1);
        }
        return levels;
    }

    Testing::ProtocolRig rig;
    MusicLevelCapture capture;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int blocks = 0;
    int sound_blocks = 0;
    int peak = 0; // largest sample magnitude heard
};

void SkipWithoutServer(const PrivatePulseServer& server) {
    if (server.Service() == nullptr) {
        std::fprintf(stderr, "no private PulseAudio server: skipped\n");
        std::fflush(stderr);
        _exit(QuillonTesting::kSkipped);
    }
}

TEST(MusicLevelPulse, PlayedToneMovesTheLevelReports) {
    PrivatePulseServer server;
    SkipWithoutServer(server);
    LevelRig t(server.Service());
    ASSERT_TRUE(t.capture.Start());
    // Half of full scale: samples up to 16383, levels up to 63 at sensitivity 1.
    std::thread player([&] { EXPECT_TRUE(server.PlayTone("quillon_a", 0.5, 1.0)); });
    EXPECT_TRUE(t.WaitForSound(10, 5s));
    player.join();
    t.capture.Stop();

    const std::vector<int> levels = t.Levels();
    ASSERT_GE(levels.size(), 10u);
    EXPECT_GE(*std::min_element(levels.begin(), levels.end()), 0) << "music level reports only";
    EXPECT_LE(*std::max_element(levels.begin(), levels.end()), 64);
    EXPECT_GE(*std::max_element(levels.begin(), levels.end()), 20) << "the tone is heard";
}

TEST(MusicLevelPulse, FollowsTheDefaultOutputWithoutARestart) {
    PrivatePulseServer server;
    SkipWithoutServer(server);
    if (!QuillonTesting::OnPath("pactl")) {
        GTEST_SKIP() << "pactl missing";
    }
    LevelRig t(server.Service());
    ASSERT_TRUE(t.capture.Start());
    ASSERT_TRUE(server.PlayTone("quillon_a", 0.5, 0.3));
    ASSERT_TRUE(server.Pactl({"set-default-sink", "quillon_b"}));
    std::this_thread::sleep_for(300ms); // the server's notice reaches the client
    auto peak_of = [&](const char* sink) {
        {
            std::lock_guard lock(t.m_lock);
            t.peak = 0;
        }
        EXPECT_TRUE(server.PlayTone(sink, 0.5, 0.5));
        std::this_thread::sleep_for(100ms); // a pass after the last sound
        std::lock_guard lock(t.m_lock);
        return t.peak;
    };
    // The old output is no longer heard; the new one is.
    EXPECT_LT(peak_of("quillon_a"), 1000);
    EXPECT_GT(peak_of("quillon_b"), 10000);
}

TEST(MusicLevel, PollIntervalTakesEffectFromTheNextPass) {
    auto tone = std::make_shared<ToneAudioService>(440.0, 0.5);
    std::mutex lock;
    std::vector<std::chrono::steady_clock::time_point> passes;
    MusicLevelCapture capture(tone, [&](std::span<const std::int16_t>) {
        std::lock_guard guard(lock);
        passes.push_back(std::chrono::steady_clock::now());
    });
    EXPECT_EQ(capture.GetPollInterval(), 33);
    capture.SetPollInterval(0);
    EXPECT_EQ(capture.GetPollInterval(), 33) << "0 is ignored";
    capture.SetPollInterval(99);
    ASSERT_TRUE(capture.Start());
    std::this_thread::sleep_for(450ms);
    const auto stopping = std::chrono::steady_clock::now();
    capture.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 50ms) << "a stop cuts the pause short";
    std::lock_guard guard(lock);
    ASSERT_GE(passes.size(), 3u);
    EXPECT_LE(passes.size(), 6u);
    for (std::size_t i = 1; i < passes.size(); ++i) {
        EXPECT_GE(passes[i] - passes[i - 1], 95ms);
    }
}

TEST(MusicLevel, WithoutASoundServerNothingStarts) {
    QuillonTesting::TempDir folder;
    EXPECT_EQ(CreatePulseAudioService("unix:" + (folder.Path() / "none").string()), nullptr);
    MusicLevelCapture capture(nullptr, [](std::span<const std::int16_t>) { FAIL(); });
    EXPECT_FALSE(capture.Start());
    EXPECT_FALSE(capture.IsRunning());
}

} // namespace
} // namespace Quillon

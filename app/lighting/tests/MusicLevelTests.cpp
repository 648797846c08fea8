// The level path against real sound: a private PulseAudio server with a null
// sink, a generated tone played into it, and the music level reports the
// simulated Q400 receives. Also the capture thread's poll interval and its
// quiet end without a server, on the tone back end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

#include "app/device/tests/ProtocolRig.h"
#include "app/lighting/MusicLevel.h"
#include "app/lighting/ToneAudio.h"
#include "tools/testing/PulseServer.h"
#include "tools/testing/XServer.h"

namespace Quillon {
namespace {

using namespace std::chrono_literals;

// The private server with a client of the program's audio service on it.
class PulseRig {
public:
    PulseRig() : server({"quillon_a", "quillon_b"}) {
        if (server.IsUp()) {
            service = CreatePulseAudioService(server.Server());
        }
    }
    std::shared_ptr<AudioService> Service() const { return service; }

    QuillonTesting::PrivatePulseServer server;
    std::shared_ptr<AudioService> service;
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

void SkipWithoutServer(const PulseRig& server) {
    if (server.Service() == nullptr) {
        std::fprintf(stderr, "no private PulseAudio server: skipped\n");
        std::fflush(stderr);
        _exit(QuillonTesting::kSkipped);
    }
}

TEST(MusicLevelPulse, PlayedToneMovesTheLevelReports) {
    PulseRig pulse;
    SkipWithoutServer(pulse);
    const QuillonTesting::PrivatePulseServer& server = pulse.server;
    LevelRig t(pulse.Service());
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
    PulseRig pulse;
    SkipWithoutServer(pulse);
    const QuillonTesting::PrivatePulseServer& server = pulse.server;
    LevelRig t(pulse.Service());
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

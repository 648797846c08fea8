// The screen light: the two reductions and the grid's repeat rule on a
// synthetic screen, the worker that samples only while a screen effect is
// shown, and the X11 back end on a private Xvfb whose window shows known
// colour blocks, down to the simulated family A keyboard's live colours.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/device/tests/ProtocolRig.h"
#include "app/lighting/MusicLayers.h"
#include "app/lighting/ScreenLight.h"
#include "tools/testing/ColourBlocks.h"
#include "tools/testing/TestEnvironment.h"
#include "tools/testing/XServer.h"

namespace Quillon {
namespace {

using namespace std::chrono_literals;

using QuillonTesting::kBlueRgb;
using QuillonTesting::kGreenRgb;
using QuillonTesting::kRedRgb;
using QuillonTesting::kWhiteRgb;
using QuillonTesting::QuadrantWindow;

// A source that counts its grabs and can fail them.
class CountingSource final : public ScreenSource {
public:
    explicit CountingSource(SyntheticScreen& screen) : m_screen(screen) {}
    bool Grab(ScreenFrame& frame) override {
        ++grabs;
        return !failing && m_screen.Grab(frame);
    }
    std::atomic<int> grabs{0};
    std::atomic<bool> failing{false};

private:
    SyntheticScreen& m_screen;
};

// Four quadrants, red and blue on top, green and white below: on an 18 x 6
// grid, columns 0-8 / 9-17 and rows 0-2 / 3-5.
void PaintQuadrants(SyntheticScreen& screen, int width, int height) {
    screen.Fill(0, 0, width / 2, height / 2, kRedRgb);
    screen.Fill(width / 2, 0, width / 2, height / 2, kBlueRgb);
    screen.Fill(0, height / 2, width / 2, height / 2, kGreenRgb);
    screen.Fill(width / 2, height / 2, width / 2, height / 2, kWhiteRgb);
}

void ExpectQuadrants(const ScreenLight& light) {
    for (int c = 0; c < ScreenLight::kSampleWidth; ++c) {
        for (int r = 0; r < ScreenLight::kSampleHeight; ++r) {
            const std::uint32_t expected =
                r < 3 ? (c < 9 ? 0x0000FFu : 0xFF0000u) : (c < 9 ? 0x00FF00u : 0xFFFFFFu);
            EXPECT_EQ(light.GetCell(c, r), expected) << "cell " << c << ", " << r;
        }
    }
}

TEST(ScreenLight, ScreenShrinksToAveragedCells) {
    const struct { int width, height; } screens[] = {{1920, 1080}, {1024, 768}, {320, 200}};
    for (const auto& size : screens) {
        SyntheticScreen screen(size.width, size.height);
        PaintQuadrants(screen, size.width, size.height);
        ScreenLight light(nullptr);
        light.SetGridSize(18, 6);
        ASSERT_TRUE(light.SampleOnce(screen));
        ExpectQuadrants(light);
    }
    // Half red, half blue within one cell averages to the middle.
    SyntheticScreen striped(480, 270);
    for (int x = 0; x < 480; x += 2) {
        striped.Fill(x, 0, 1, 270, kRedRgb);
        striped.Fill(x + 1, 0, 1, 270, kBlueRgb);
    }
    ScreenLight light(nullptr);
    light.SetGridSize(1, 1);
    ASSERT_TRUE(light.SampleOnce(striped));
    EXPECT_EQ(light.GetCell(0, 0), 0x7F007Fu);
}

TEST(ScreenLight, CellsPastTheSampleRepeatTheLastReadCell) {
    SyntheticScreen screen(1920, 1080);
    screen.Fill(0, 0, 1920, 1080, kRedRgb);
    screen.Fill(1800, 900, 120, 180, kBlueRgb); // the bottom-right cell (17, 5)
    ScreenLight light(nullptr);
    light.SetGridSize(21, 8);
    ASSERT_TRUE(light.SampleOnce(screen));
    EXPECT_EQ(light.GetCell(0, 0), 0x0000FFu) << "pure red";
    EXPECT_EQ(light.GetCell(17, 5), 0xFF0000u);
    // Rows 6 and 7 repeat row 5 of their column; columns 18-20 repeat the
    // cell read last, (17, 5).
    EXPECT_EQ(light.GetCell(3, 7), 0x0000FFu);
    EXPECT_EQ(light.GetCell(17, 7), 0xFF0000u);
    for (int c = 18; c < 21; ++c) {
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(light.GetCell(c, r), 0xFF0000u) << c << ", " << r;
        }
    }
    EXPECT_EQ(light.GetCell(21, 0), 0u) << "outside the matrix";
    EXPECT_EQ(light.GetCell(40, 0), 0u);
}

TEST(ScreenLight, WorkerSamplesOnlyWhileAScreenEffectIsShown) {
    SyntheticScreen screen(640, 360);
    screen.Fill(0, 0, 640, 360, kGreenRgb);
    // The light owns the source once it opens it.
    auto owned =
        std::make_shared<std::unique_ptr<ScreenSource>>(std::make_unique<CountingSource>(screen));
    auto* counting = static_cast<CountingSource*>(owned->get());
    ScreenLight light([owned] { return std::move(*owned); });
    light.Start(18, 6);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(counting->grabs, 0) << "no effect, no sampling";
    light.SetSampling(true);
    std::this_thread::sleep_for(200ms);
    EXPECT_GE(counting->grabs, 2);
    EXPECT_LE(counting->grabs, 14) << "one sample per 16 ms";
    EXPECT_EQ(light.GetCell(4, 4), 0x00FF00u);

    // A failed grab keeps the colours. The screen changes only once a
    // failing grab has begun, so no sample reads it while it changes.
    counting->failing = true;
    const int before = counting->grabs;
    for (int wait = 0; wait < 200 && counting->grabs < before + 2; ++wait) {
        std::this_thread::sleep_for(5ms);
    }
    screen.Fill(0, 0, 640, 360, kBlueRgb);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(light.GetCell(4, 4), 0x00FF00u);

    light.SetSampling(false);
    std::this_thread::sleep_for(40ms);
    const int grabs = counting->grabs;
    std::this_thread::sleep_for(150ms);
    EXPECT_LE(counting->grabs, grabs + 1) << "sampling stopped after the sample in progress";
    EXPECT_EQ(light.GetCell(4, 4), 0x00FF00u) << "the grid keeps the last colours";
    const auto stopping = std::chrono::steady_clock::now();
    light.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 100ms);
}

// The grid feeds keys only while the light page is shown in a visible
// window: otherwise the worker does not sample, whatever the effect.
TEST(ScreenLight, SamplesOnlyWhileItsKeysAreSeen) {
    SyntheticScreen screen(64, 64);
    auto owned =
        std::make_shared<std::unique_ptr<ScreenSource>>(std::make_unique<CountingSource>(screen));
    auto* counting = static_cast<CountingSource*>(owned->get());
    ScreenLight light([owned] { return std::move(*owned); });
    std::atomic<bool> seen{false};
    std::atomic<int> asked{0};
    light.SetViewerCheck([&] {
        ++asked;
        return seen.load();
    });
    light.Start(18, 6);
    light.SetSampling(true);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(counting->grabs, 0) << "unseen: no sampling";
    EXPECT_LE(asked, 2) << "asked once a second, not in a loop";
    seen = true;
    light.SetSampling(true); // the page shows the effect again
    std::this_thread::sleep_for(100ms);
    EXPECT_GE(counting->grabs, 2);
    light.Stop();
}

// A Wayland session without XWayland: no DISPLAY. The worker says once that
// it cannot capture, keeps the grid's colours and only looks again once a
// second.
TEST(ScreenLight, WithoutAScreenTheGridKeepsItsColours) {
    QuillonTesting::ScopedEnv env;
    env.Unset("DISPLAY");
    env.Set("WAYLAND_DISPLAY", "wayland-0");
    SyntheticScreen screen(64, 64);
    screen.Fill(0, 0, 64, 64, kWhiteRgb);
    std::atomic<int> opens{0};
    ScreenLight light([&opens] {
        ++opens;
        return CreateX11ScreenSource();
    });
    light.SetGridSize(18, 6);
    ASSERT_TRUE(light.SampleOnce(screen));
    testing::internal::CaptureStderr();
    light.Start(18, 6);
    light.SetSampling(true);
    std::this_thread::sleep_for(1500ms);
    light.Stop();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(light.GetCell(0, 0), 0xFFFFFFu);
    EXPECT_EQ(light.GetCell(17, 5), 0xFFFFFFu);
    EXPECT_GE(opens, 1);
    EXPECT_LE(opens, 2) << "one attempt a second, not a busy loop";
    const std::string notice = ScreenLight::kUnavailableNotice;
    ASSERT_NE(said.find(notice), std::string::npos) << said;
    EXPECT_EQ(said.find(notice), said.rfind(notice)) << "said once: " << said;
}

void SkipWithoutX() {
    if (!QuillonTesting::OnPath("Xvfb") || !QuillonTesting::EnsurePrivateXServer()) {
        std::fprintf(stderr, "no private X server: skipped\n");
        std::fflush(stderr);
        _exit(QuillonTesting::kSkipped);
    }
}

TEST(ScreenLightX11, RootWindowColoursReachTheGridAndTheLiveStream) {
    SkipWithoutX();
    QuadrantWindow window;
    ASSERT_TRUE(window.IsShown());
    // Family A keyboard, wired, one key in each corner of the matrix.
    Testing::ProtocolRig rig;
    rig.Connect(0);
    KeyboardDef& def = rig.definition;
    def.current_device_type = Testing::ProtocolRig::kFamilyAType;
    def.row_count = 6;
    def.column_count = 18;
    for (auto& row : def.key_matrix) {
        row.fill(KeyboardDef::kNoKey);
    }
    def.key_matrix[0][0] = 0x04;
    def.key_matrix[0][17] = 0x05;
    def.key_matrix[5][0] = 0x06;
    def.key_matrix[5][17] = 0x07;
    def.light_index_table = {{0x04, 0}, {0x05, 1}, {0x06, 2}, {0x07, 3}};
    rig.host.view = {{0x04, 0}, {0x05, 0}, {0x06, 0}, {0x07, 0}};

    ScreenLight screen(CreateX11ScreenSource);
    Visualizer visualizer(nullptr);
    MusicLayers layers(rig.database, def, visualizer, screen);
    layers.LoadMusicLayer(true, 0x400);
    ASSERT_TRUE(screen.IsRunning());
    screen.SetSampling(true);
    for (int wait = 0; wait < 300 && screen.GetCell(17, 5) != 0xFFFFFFu; ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    screen.SetSampling(false);
    ExpectQuadrants(screen);

    rig.host.SetLightViewColours(layers.ScreenKeyColours());
    ASSERT_TRUE(rig.protocol.StreamKeyColours());
    const auto colours = rig.keyboard->State().a_live_colours;
    // R, G, B of light indexes 0..3.
    EXPECT_EQ(Testing::Hex({colours.begin(), colours.begin() + 12}),
              "ff 00 00 00 00 ff 00 ff 00 ff ff ff");
    screen.Stop();
}

TEST(ScreenLightX11, SourceReadsTheRootWindow) {
    SkipWithoutX();
    QuadrantWindow window;
    ASSERT_TRUE(window.IsShown());
    auto source = CreateX11ScreenSource();
    ASSERT_NE(source, nullptr);
    ScreenFrame frame;
    ASSERT_TRUE(source->Grab(frame));
    EXPECT_EQ(frame.width, window.width);
    EXPECT_EQ(frame.height, window.height);
    EXPECT_EQ(frame.pixels[0] & 0xFFFFFF, kRedRgb);
    EXPECT_EQ(
        frame.pixels[static_cast<std::size_t>(frame.height - 1) * frame.stride + frame.width - 1] &
            0xFFFFFF,
        kWhiteRgb);
    // A second grab reuses the image.
    ASSERT_TRUE(source->Grab(frame));
    EXPECT_EQ(frame.pixels[window.width - 1] & 0xFFFFFF, kBlueRgb);
}

// In a Wayland session the X server (XWayland) sees only X11 programs'
// windows: the source declines rather than feed the keys a black screen.
TEST(ScreenLightX11, WaylandSessionsHaveNoSource) {
    SkipWithoutX();
    struct Case {
        const char* variable;
        const char* value;
        bool source;
    };
    const Case cases[] = {{"WAYLAND_DISPLAY", "wayland-0", false},
                          {"XDG_SESSION_TYPE", "wayland", false},
                          {"XDG_SESSION_TYPE", "x11", true},
                          {"WAYLAND_DISPLAY", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        QuillonTesting::ScopedEnv env;
        env.Unset("WAYLAND_DISPLAY");
        env.Unset("XDG_SESSION_TYPE");
        env.Set(c.variable, c.value);
        EXPECT_EQ(CreateX11ScreenSource() != nullptr, c.source);
    }
}

} // namespace
} // namespace Quillon

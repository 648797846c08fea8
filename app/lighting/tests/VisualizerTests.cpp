// The spectrum path: where a sine lands among the bands, the decay of
// silence, the layer pictures and their composition, the render thread's
// start and stop.
#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/lighting/ToneAudio.h"
#include "app/lighting/Visualizer.h"

namespace Quillon {
namespace {

// A tone small enough that the bands around it do not saturate at 1.0.
constexpr double kQuietTone = 0.03;

int Loudest(const std::array<float, Spectrum::kBands>& bands) {
    return static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
}

std::vector<float> ToneBlock(ToneAudioService& tone) {
    std::vector<float> block;
    auto stream = tone.OpenStream(SampleFormat::Float32);
    stream->Read(block);
    return block;
}

TEST(Spectrum, SinePeaksInItsBand) {
    // Four floats (two stereo frames at 48 kHz) make one history value, held
    // in both halves of a pair: pair k of the 512-point transform is
    // k * 93.75 Hz, and it fills bands 4k..4k+3.
    const struct {
        double frequency;
        int band;
    } cases[] = {{750.0, 32}, {1500.0, 64}, {3000.0, 128}, {4500.0, 192}};
    for (const auto& c : cases) {
        Spectrum spectrum;
        ToneAudioService tone(c.frequency, kQuietTone);
        auto stream = tone.OpenStream(SampleFormat::Float32);
        std::vector<float> block;
        for (int frame = 0; frame < 4; ++frame) {
            stream->Read(block);
            spectrum.Update(block);
        }
        const auto& bands = spectrum.GetBands();
        const int loudest = Loudest(bands);
        EXPECT_NEAR(loudest, c.band + 2, 6) << c.frequency << " Hz";
        EXPECT_GT(bands[loudest], 0.1f) << c.frequency << " Hz";
        EXPECT_LT(bands[(c.band + 96) % Spectrum::kBands], bands[loudest] / 4) << c.frequency;
        EXPECT_NEAR(spectrum.GetDisplayed()[loudest], bands[loudest], 1e-6f)
            << "display factor 1 follows at once";
    }
}

TEST(Spectrum, SilenceDecaysEveryBandByAFifthPerFrame) {
    for (int smoothing : {Spectrum::kBlockAverage, Spectrum::kMovingAverage}) {
        Spectrum spectrum;
        spectrum.smoothing = smoothing;
        ToneAudioService tone(1500.0, 0.2);
        spectrum.Update(ToneBlock(tone));
        tone.SetAmplitude(0.0);
        const std::vector<float> silence = ToneBlock(tone);
        std::array<float, Spectrum::kBands> before = spectrum.GetBands();
        ASSERT_GT(*std::max_element(before.begin(), before.end()), 0.5f);
        for (int frame = 0; frame < 10; ++frame) {
            spectrum.Update(silence);
            const auto& after = spectrum.GetBands();
            const float max_before = *std::max_element(before.begin(), before.end());
            EXPECT_LE(*std::max_element(after.begin(), after.end()), 0.8f * max_before + 1e-6f);
            if (smoothing == Spectrum::kBlockAverage) {
                // Block averages are left as they are by another block
                // average: each band keeps exactly 80 %.
                for (int k = 0; k < Spectrum::kBands; ++k) {
                    EXPECT_NEAR(after[k], 0.8f * before[k], 1e-5f) << "band " << k;
                }
            }
            before = after;
        }
        EXPECT_LT(*std::max_element(before.begin(), before.end()), 0.12f);
    }
}

TEST(MusicPicture, LayerColoursAreScaledByTheBrightness) {
    LayerPainter painter;
    MusicPicture picture;
    const struct {
        int kind, brightness;
        std::uint32_t pixel; // at column 0, row 10
    } cases[] = {
        {2, 100, 0x0000FE}, // 255 * 255 / 256
        {1, 100, 0xFEFEFE},  {0, 100, 0x000000},  {7, 50, 0x7E0000},
        {3, 100, 0x003FFE},  {19, 100, 0x0000FF}, // hue 0 at full value
        {99, 100, 0x000000},
    };
    for (const auto& c : cases) {
        painter.Paint(picture, c.kind, c.brightness, 0.0);
        EXPECT_EQ(picture[10 * kPictureWidth], c.pixel) << "kind " << c.kind;
    }
    // Gradient rows run from the last stop (red) at the top to the first
    // (green) at the bottom.
    painter.Paint(picture, 9, 100, 0.0);
    EXPECT_EQ(picture[10 * kPictureWidth], 0x0000FEu);
    EXPECT_EQ(picture[63 * kPictureWidth], 0x00FE00u);
    EXPECT_EQ(LayerPainter::HsvColour(120, 255, 255), 0x00FF00u);
    EXPECT_EQ(LayerPainter::HsvColour(240 + 360, 255, 255), 0xFF0000u);
    EXPECT_EQ(LayerPainter::HsvColour(-120, 255, 255), 0xFF0000u);
}

TEST(MusicPicture, SpectrumChoosesForegroundOrBackground) {
    MusicPicture foreground;
    MusicPicture background;
    MusicPicture out;
    foreground.fill(1);
    background.fill(2);
    std::array<float, 256> displayed{};
    for (int a = 0; a < 128; ++a) {
        displayed[a] = 1.0f; // left half loud
    }
    displayed[200] = 0.5f; // reaches the lower half only
    LayerPainter::Compose(out, foreground, background, displayed);
    auto at = [&](int a, int row) {
        return out[static_cast<std::size_t>(row) * kPictureWidth + a];
    };
    EXPECT_EQ(at(0, 1), 1u);
    EXPECT_EQ(at(200, 31), 2u) << "0.5 is not above 33/64";
    EXPECT_EQ(at(200, 33), 1u);
    EXPECT_EQ(at(255, 63), 2u);
    // Row 0: the level line of band 5 (1.0) reaches 0.95 of each half.
    EXPECT_EQ(at(128, 0), 1u);
    EXPECT_EQ(at(248, 0), 1u);
    EXPECT_EQ(at(255, 0), 2u);
    EXPECT_EQ(at(127, 0), 1u);
    EXPECT_EQ(at(0, 0), 2u);
}

TEST(Visualizer, RenderThreadRunsOnlyWithTheDisplayOnAndStopsPromptly) {
    auto tone = std::make_shared<ToneAudioService>(1500.0, 0.2);
    Visualizer visualizer(tone);
    visualizer.StartVisualizer();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(visualizer.GetHue(), 0.0) << "display off: no frames";
    visualizer.SetDisplay(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GE(visualizer.GetHue(), 5.0) << "5 degrees per frame";
    const auto stopping = std::chrono::steady_clock::now();
    visualizer.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::milliseconds(100));
    EXPECT_FALSE(visualizer.IsRunning());
    int lit = 0;
    visualizer.ReadPublished([&](const MusicPicture& picture) {
        lit = static_cast<int>(std::count_if(picture.begin(), picture.end(),
                                             [](std::uint32_t pixel) { return pixel != 0; }));
    });
    EXPECT_GT(lit, 0) << "the tone lights part of the rainbow foreground";
}

// While nobody sees the keys (another page, a hidden window) the render
// thread draws nothing even with the display on; it picks up again once the
// keys are seen.
TEST(Visualizer, RendersOnlyWhileTheKeysAreSeen) {
    Visualizer visualizer(nullptr);
    std::atomic<bool> seen{false};
    std::atomic<int> asked{0};
    visualizer.SetViewerCheck([&] {
        ++asked;
        return seen.load();
    });
    visualizer.StartVisualizer();
    visualizer.SetDisplay(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(visualizer.GetHue(), 0.0) << "unseen: no frames";
    EXPECT_LE(asked, 3) << "asked once an idle period, not in a loop";
    seen = true;
    visualizer.SetDisplay(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GE(visualizer.GetHue(), 5.0);
    visualizer.Stop();
}

} // namespace
} // namespace Quillon

// Per-frame costs of the music and screen effects, and the share of one core
// that music mode takes while sound plays (the render thread at its 15 ms
// pace and the level capture at 33 ms, fed by the tone source).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "app/lighting/MusicLevel.h"
#include "app/lighting/ScreenLight.h"
#include "app/lighting/ToneAudio.h"
#include "app/lighting/Visualizer.h"

namespace {

using namespace Quillon;

constexpr double kToneHz = 1500.0;
constexpr double kToneAmplitude = 0.3;
constexpr int kFullHdWidth = 1920;
constexpr int kFullHdHeight = 1080;

void BM_SpectrumUpdate(benchmark::State& state) {
    ToneAudioService tone(kToneHz, kToneAmplitude);
    std::vector<float> block;
    tone.OpenStream(SampleFormat::Float32)->Read(block); // 15 ms of sound
    Spectrum spectrum;
    for (auto _ : state) {
        spectrum.Update(block);
        benchmark::DoNotOptimize(spectrum.GetBands().data());
    }
}
BENCHMARK(BM_SpectrumUpdate)->Unit(benchmark::kMicrosecond);

// Capture (the tone's 15 ms), spectrum, both layers and the composition.
void BM_VisualizerFrame(benchmark::State& state) {
    auto tone = std::make_shared<ToneAudioService>(kToneHz, kToneAmplitude);
    Visualizer visualizer(tone);
    visualizer.foreground_type = static_cast<int>(state.range(0));
    visualizer.background_type = LayerKind::kRainbow;
    visualizer.StartCapture();
    for (auto _ : state) {
        visualizer.RenderFrame();
    }
}
BENCHMARK(BM_VisualizerFrame)
    ->Arg(LayerKind::kRadialHue)
    ->Arg(LayerKind::kRed)
    ->Unit(benchmark::kMicrosecond);

void BM_ScreenSampleSynthetic(benchmark::State& state) {
    SyntheticScreen screen(kFullHdWidth, kFullHdHeight);
    screen.Fill(0, 0, kFullHdWidth / 2, kFullHdHeight, 0xFF8000);
    ScreenLight light(nullptr);
    light.SetGridSize(21, 6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(light.SampleOnce(screen));
    }
}
BENCHMARK(BM_ScreenSampleSynthetic)->Unit(benchmark::kMillisecond);

// The real grab (XShm on a local display) plus the reduction.
void BM_ScreenSampleX11(benchmark::State& state) {
    std::unique_ptr<ScreenSource> source = CreateX11ScreenSource();
    if (source == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    ScreenFrame frame;
    source->Grab(frame);
    state.SetLabel(std::to_string(frame.width) + "x" + std::to_string(frame.height));
    ScreenLight light(nullptr);
    light.SetGridSize(21, 6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(light.SampleOnce(*source));
    }
}
BENCHMARK(BM_ScreenSampleX11)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Music mode for two seconds of wall time: CPU percent of one core.
void BM_MusicModeCpu(benchmark::State& state) {
    for (auto _ : state) {
        auto tone = std::make_shared<ToneAudioService>(kToneHz, kToneAmplitude);
        Visualizer visualizer(tone);
        MusicLevelCapture level(tone, [](std::span<const std::int16_t> block) {
            benchmark::DoNotOptimize(block.data());
        });
        const double cpu_before = ProcessCpuSeconds();
        const auto wall_before = std::chrono::steady_clock::now();
        visualizer.StartVisualizer();
        visualizer.SetDisplay(true);
        level.Start();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        level.Stop();
        visualizer.Stop();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        state.counters["cpu_percent"] = 100.0 * (ProcessCpuSeconds() - cpu_before) / wall;
    }
}
BENCHMARK(BM_MusicModeCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

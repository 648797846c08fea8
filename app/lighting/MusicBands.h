// The spectrum of the music visualizer: a 256-pair sample history fed from
// captured float blocks, a windowed real FFT of it (FFTW, arranged into the
// packed real-FFT layout with DC and Nyquist in the first pair), weighting,
// 64 magnitudes spread over 256 bands, decay, smoothing, and the displayed
// values that follow the bands.
//
// Every buffer is allocated once, with the object; an update allocates
// nothing. Threads: one thread at a time (the render thread); the settings
// are atomics any thread may set.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <span>

namespace Quillon {

class Spectrum {
public:
    static constexpr int kBands = 256;
    static constexpr int kHistoryFloats = 512; // 256 pairs
    static constexpr int kWindowLength = 256;
    enum Window : int { kHann = 1, kHamming = 2, kBlackman = 3 };
    enum Smoothing : int { kBlockAverage = 0, kMovingAverage = 1 };

    Spectrum();
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // One frame: decay, the new samples (interleaved floats) into the
    // history, FFT, bands, smoothing and the displayed values.
    void Update(std::span<const float> samples);
    // Drops the history, bands and displayed values.
    void Clear();

    const std::array<float, kBands>& GetBands() const { return m_bands; }
    const std::array<float, kBands>& GetDisplayed() const { return m_displayed; }

    // Settings, with their values after start.
    std::atomic<double> gain{270.0};
    std::atomic<int> window{kHann};
    std::atomic<int> decay{80}; // percent of a band kept per frame
    std::atomic<int> smoothing{kMovingAverage};
    std::atomic<int> smoothing_width{8};
    std::atomic<double> display_factor{1.0};

private:
    void TakeSamples(std::span<const float> samples);
    void Transform();
    void FillBands();
    void Smooth();

    struct Fft;
    std::unique_ptr<Fft> m_fft;
    std::array<float, kHistoryFloats> m_history{};
    std::array<float, kHistoryFloats> m_packed{}; // FFT result, packed layout
    std::array<float, kBands> m_bands{};
    std::array<float, kBands> m_displayed{};
    std::array<float, kBands> m_weights{};
    std::array<std::array<float, kWindowLength>, 3> m_windows{};
};

} // namespace Quillon

#include "app/lighting/MusicBands.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace Quillon {

namespace {

constexpr int kPairs = Spectrum::kHistoryFloats / 2;
// Floats averaged into one history value.
constexpr int kGroup = 4;
// Magnitudes of the first 64 pairs fill the 256 bands, four bands each.
constexpr int kMagnitudes = 64;
constexpr int kBandsPerMagnitude = Spectrum::kBands / kMagnitudes;
constexpr float kWeightBase = 0.04f;
constexpr float kWeightSlope = 0.5f;
constexpr int kMaxSmoothingWidth = Spectrum::kBands / 2 - 1;

// FFTW's planner is not thread-safe; execution of a plan is.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

// One 512-point real-to-complex plan with its own aligned buffers.
struct Spectrum::Fft {
    Fft() {
        in = fftwf_alloc_real(kHistoryFloats);
        out = fftwf_alloc_complex(kPairs + 1);
        std::lock_guard lock(PlannerLock());
        plan = fftwf_plan_dft_r2c_1d(kHistoryFloats, in, out, FFTW_ESTIMATE);
    }
    ~Fft() {
        {
            std::lock_guard lock(PlannerLock());
            fftwf_destroy_plan(plan);
        }
        fftwf_free(out);
        fftwf_free(in);
    }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
};

Spectrum::Spectrum() : m_fft(std::make_unique<Fft>()) {
    for (int i = 0; i < kWindowLength; ++i) {
        const double x = 2.0 * std::numbers::pi * i / kWindowLength;
        m_windows[0][i] = static_cast<float>(0.5 * (1.0 - std::cos(x)));
        m_windows[1][i] = static_cast<float>(0.54 - 0.46 * std::cos(x));
        m_windows[2][i] = static_cast<float>(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x));
    }
    for (int k = 0; k < kBands; ++k) {
        m_weights[k] = kWeightBase + kWeightSlope * static_cast<float>(k) / kBands;
    }
}

Spectrum::~Spectrum() = default;

void Spectrum::Clear() {
    m_history.fill(0.0f);
    m_bands.fill(0.0f);
    m_displayed.fill(0.0f);
}

void Spectrum::Update(std::span<const float> samples) {
    const float keep = static_cast<float>(decay.load()) / 100.0f;
    for (float& band : m_bands) {
        band *= keep;
    }
    TakeSamples(samples);
    Transform();
    FillBands();
    Smooth();
    const auto factor = static_cast<float>(display_factor.load());
    for (int k = 0; k < kBands; ++k) {
        m_displayed[k] += (m_bands[k] - m_displayed[k]) * factor;
    }
}

// Each group of four floats becomes one value, stored in both halves of the
// newest history pair; older pairs move one place towards the start.
void Spectrum::TakeSamples(std::span<const float> samples) {
    const int groups = static_cast<int>(samples.size() / kGroup);
    if (groups == 0) {
        return;
    }
    // Only the newest 256 groups can remain in the history.
    const int kept = std::min(groups, kPairs);
    const int first = groups - kept;
    std::copy(m_history.begin() + 2 * kept, m_history.end(), m_history.begin());
    const auto scale = static_cast<float>(0.25 * 2.0 * gain.load());
    for (int g = 0; g < kept; ++g) {
        const float* group = samples.data() + static_cast<std::size_t>(first + g) * kGroup;
        const float s = (group[0] + group[1] + group[2] + group[3]) * scale;
        const int pair = kPairs - kept + g;
        m_history[2 * pair] = s;
        m_history[2 * pair + 1] = s;
    }
}

// The windowed history through a real FFT, scaled by 1/512, in the packed
// layout: DC and Nyquist in the first pair, then re/im of pairs 1..255.
void Spectrum::Transform() {
    float* in = m_fft->in;
    std::copy(m_history.begin(), m_history.end(), in);
    const int kind = window.load();
    if (kind >= kHann && kind <= kBlackman) {
        const auto& table = m_windows[kind - 1];
        for (int i = 0; i < kWindowLength; ++i) {
            in[i] *= table[i];
        }
    }
    fftwf_execute(m_fft->plan);
    const float scale = 1.0f / kHistoryFloats;
    const fftwf_complex* out = m_fft->out;
    m_packed[0] = out[0][0] * scale;
    m_packed[1] = out[kPairs][0] * scale;
    for (int k = 1; k < kPairs; ++k) {
        m_packed[2 * k] = out[k][0] * scale;
        m_packed[2 * k + 1] = out[k][1] * scale;
    }
}

void Spectrum::FillBands() {
    // The DC value would dominate the lowest band: the first pair takes the
    // real part of the second instead.
    m_packed[0] = m_packed[2];
    for (int i = 0; i < kBands; ++i) {
        m_packed[i] *= m_weights[i];
    }
    for (int k = 0; k < kMagnitudes; ++k) {
        const float m = std::hypot(m_packed[2 * k], m_packed[2 * k + 1]);
        // Silence gives log10(0) = -inf, which leaves the band as it is.
        const float v = std::min(1.0f, 0.5f * std::log10(1.1f * m) + 0.9f * m);
        float& band = m_bands[kBandsPerMagnitude * k];
        band = std::max(std::max(band, v), 0.0f);
        for (int j = 1; j < kBandsPerMagnitude; ++j) {
            m_bands[kBandsPerMagnitude * k + j] = band;
        }
    }
}

void Spectrum::Smooth() {
    const int d = std::min(smoothing_width.load(), kMaxSmoothingWidth);
    if (d <= 0) {
        return;
    }
    auto mean = [this](int from, int to) { // bands from..to inclusive
        float sum = 0.0f;
        for (int i = from; i <= to; ++i) {
            sum += m_bands[i];
        }
        return sum / static_cast<float>(to - from + 1);
    };
    if (smoothing.load() == kBlockAverage) {
        auto flatten = [&](int from, int to) {
            std::fill(&m_bands[from], &m_bands[to] + 1, mean(from, to));
        };
        flatten(0, d - 1);
        flatten(kBands - d, kBands - 1);
        for (int start = 0; start < kBands - d; start += d) {
            flatten(start, start + d - 1);
        }
        return;
    }
    if (smoothing.load() != kMovingAverage) {
        return;
    }
    for (int i = 0; i < d; ++i) {
        m_bands[i] = mean(0, i + d);
        m_bands[kBands - 1 - i] = mean(kBands - 1 - i - d, kBands - 1);
    }
    // Rising order: each band uses its already smoothed left neighbours.
    for (int i = d; i < kBands - 1 - d; ++i) {
        float sum = m_bands[i];
        for (int j = 1; j <= d; ++j) {
            sum += m_bands[i - j] + m_bands[i + j];
        }
        m_bands[i] = sum / static_cast<float>(2 * d + 1);
    }
}

} // namespace Quillon

#include "app/lighting/ScreenLight.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace Quillon {

namespace {

constexpr int kMaxTargetWidth = ScreenLight::kReducedWidth;

// Pixels of one row that one target pixel may cover: the packed sums below
// hold up to 256 pixels of 255 in each 16-bit half.
constexpr int kMaxRun = 256;

// Averages the source's pixels (0x00RRGGBB) into a smaller target: target
// pixel (d, e) covers source columns from floor(d * sw / dw) up to the next
// target's first column, and rows likewise. A source smaller than the target
// repeats its pixels.
void AreaAverage(const std::uint32_t* source, int sw, int sh, int stride, std::uint32_t* target,
                 int dw, int dh) {
    std::array<int, kMaxTargetWidth + 1> first_column{};
    for (int d = 0; d <= dw; ++d) {
        first_column[d] = static_cast<int>(static_cast<long long>(d) * sw / dw);
    }
    std::array<std::uint32_t, kMaxTargetWidth * 3> sums{};
    for (int e = 0; e < dh; ++e) {
        const int top = static_cast<int>(static_cast<long long>(e) * sh / dh);
        const int bottom =
            std::max(top + 1, static_cast<int>(static_cast<long long>(e + 1) * sh / dh));
        std::fill_n(sums.begin(), dw * 3, 0u);
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* row = source + static_cast<std::ptrdiff_t>(y) * stride;
            for (int d = 0; d < dw; ++d) {
                const int right = std::max(first_column[d] + 1, first_column[d + 1]);
                // Red and blue add up side by side in one word, in runs short
                // enough that one cannot carry into the other.
                for (int x = first_column[d]; x < right;) {
                    const int end = std::min(right, x + kMaxRun);
                    std::uint32_t red_blue = 0;
                    std::uint32_t green = 0;
                    for (; x < end; ++x) {
                        const std::uint32_t pixel = row[x];
                        red_blue += pixel & 0xFF00FF;
                        green += pixel & 0x00FF00;
                    }
                    sums[3 * d] += red_blue >> 16;
                    sums[3 * d + 1] += green >> 8;
                    sums[3 * d + 2] += red_blue & 0xFFFF;
                }
            }
        }
        for (int d = 0; d < dw; ++d) {
            const int right = std::max(first_column[d] + 1, first_column[d + 1]);
            const auto count =
                static_cast<std::uint32_t>((right - first_column[d]) * (bottom - top));
            target[static_cast<std::ptrdiff_t>(e) * dw + d] = (sums[3 * d] / count) << 16 |
                                                              (sums[3 * d + 1] / count) << 8 |
                                                              sums[3 * d + 2] / count;
        }
    }
}

// 0x00RRGGBB to the keyboard's 0x00BBGGRR.
std::uint32_t SwapRedBlue(std::uint32_t rgb) {
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

} // namespace

ScreenLight::ScreenLight(SourceFactory open_source)
    : m_openSource(std::move(open_source)), m_reduced(std::make_unique<Reduced>()) {}

ScreenLight::~ScreenLight() {
    Stop();
}

void ScreenLight::ReduceScreen(const ScreenFrame& frame, Reduced& reduced) {
    AreaAverage(frame.pixels, frame.width, frame.height, frame.stride, reduced.data(),
                kReducedWidth, kReducedHeight);
}

void ScreenLight::ReduceToSample(const Reduced& reduced, Sample& sample) {
    AreaAverage(reduced.data(), kReducedWidth, kReducedHeight, kReducedWidth, sample.data(),
                kSampleWidth, kSampleHeight);
}

bool ScreenLight::SampleOnce(ScreenSource& source) {
    ScreenFrame frame;
    if (!source.Grab(frame) || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 ||
        frame.stride < frame.width) {
        return false;
    }
    ReduceScreen(frame, *m_reduced);
    ReduceToSample(*m_reduced, m_sample);
    // Cells past the 18 x 6 sample repeat the last cell read before them,
    // in the grid's column-major order.
    std::uint32_t last = 0;
    const int columns = m_columns;
    const int rows = m_rows;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (c < kSampleWidth && r < kSampleHeight) {
                last = SwapRedBlue(m_sample[static_cast<std::size_t>(r) * kSampleWidth + c]);
            }
            m_grid[static_cast<std::size_t>(c) * kGridRows + r].store(last,
                                                                      std::memory_order_relaxed);
        }
    }
    return true;
}

std::uint32_t ScreenLight::GetCell(int column, int row) const {
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) {
        return 0;
    }
    return m_grid[static_cast<std::size_t>(column) * kGridRows + row].load(
        std::memory_order_relaxed);
}

void ScreenLight::SetGridSize(int columns, int rows) {
    m_columns = std::clamp(columns, 0, kGridColumns);
    m_rows = std::clamp(rows, 0, kGridRows);
}

void ScreenLight::Start(int columns, int rows) {
    SetGridSize(columns, rows);
    m_worker.Start([this] { return SampleStep(); }, [this] { m_source.reset(); });
}

void ScreenLight::Stop() {
    m_worker.Stop();
}

void ScreenLight::SetSampling(bool on) {
    m_worker.SetOn(on);
}

void ScreenLight::SetViewerCheck(std::function<bool()> is_seen) {
    m_worker.SetViewerCheck(std::move(is_seen));
}

LightWorker::Clock::time_point ScreenLight::SampleStep() {
    const LightWorker::Clock::time_point started = LightWorker::Clock::now();
    if (m_source == nullptr && m_openSource) {
        m_source = m_openSource();
        if (m_source == nullptr && !m_toldUnavailable) {
            // Said once: the keys keep the grid's colours meanwhile.
            m_toldUnavailable = true;
            std::fprintf(stderr, "quillon: %s\n", kUnavailableNotice);
        }
    }
    if (m_source != nullptr) {
        SampleOnce(*m_source);
    }
    // Without a screen there is nothing to sample: try again a second later.
    const auto pause = m_source != nullptr ? std::chrono::milliseconds(kSamplePeriodMs)
                                           : std::chrono::milliseconds(kIdleMs);
    return started + pause;
}

} // namespace Quillon

#include "toolkit/device/LightPreview.h"

#include <algorithm>
#include <cmath>

namespace VellumUI::LightPreview {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Frames per cycle of each effect; at the usual 10 ms tick and speed
// divisor 3 a cycle lasts about one to one and a half seconds.
constexpr int kWaveFrames = 36;
constexpr int kSpectrumFrames = 48;
constexpr int kBreathingFrames = 40;
constexpr int kReactiveFrames = 48;
constexpr int kRippleFrames = 36;
// The lit band of the wave and the ring of the ripple, in fractions of the
// keyboard's width.
constexpr double kWaveWidth = 0.25;
constexpr double kRingWidth = 0.18;
// Brightness floor of the moving effects, so no key goes fully dark.
constexpr double kFloor = 40.0;
// Reactive: a key lights every this many frames and fades over kFade.
constexpr int kReactiveStride = 3;
constexpr int kReactiveFade = 12;

struct Bounds {
    double left = 0, top = 0, width = 1, height = 1;
};

Bounds Extent(std::span<const Rect> rects) {
    if (rects.empty()) {
        return {};
    }
    int l = rects[0].left, t = rects[0].top, r = rects[0].right, b = rects[0].bottom;
    for (const Rect& k : rects) {
        l = std::min(l, k.left);
        t = std::min(t, k.top);
        r = std::max(r, k.right);
        b = std::max(b, k.bottom);
    }
    return {double(l), double(t), std::max(1.0, double(r - l)), std::max(1.0, double(b - t))};
}

std::uint8_t Level(double brightness) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(brightness), 0L, 255L));
}

// Raises a 0 … 1 intensity above the floor.
std::uint8_t Lit(double intensity) {
    return Level(kFloor + (255.0 - kFloor) * std::clamp(intensity, 0.0, 1.0));
}

double CentreX(const Rect& r, const Bounds& b) {
    return ((r.left + r.right) / 2.0 - b.left) / b.width;
}
double CentreY(const Rect& r, const Bounds& b) {
    return ((r.top + r.bottom) / 2.0 - b.top) / b.height;
}

template <typename Fn>
std::vector<std::uint8_t> Build(int frames, std::span<const Rect> rects, Fn brightness) {
    std::vector<std::uint8_t> out(static_cast<size_t>(frames) * rects.size());
    for (int f = 0; f < frames; ++f) {
        const double phase = double(f) / frames;
        for (size_t i = 0; i < rects.size(); ++i) {
            out[static_cast<size_t>(f) * rects.size() + i] = brightness(phase, i, f);
        }
    }
    return out;
}

} // namespace

bool IsAnimated(int effect) {
    switch (effect) {
    case kWave:
    case kSpectrumCycle:
    case kBreathing:
    case kReactive:
    case kRipple:
        return true;
    default:
        return false;
    }
}

std::vector<std::uint8_t> MakeFrames(int effect, std::span<const Rect> rects) {
    if (rects.empty()) {
        return {};
    }
    const Bounds b = Extent(rects);
    switch (effect) {
    case kWave:
        // A lit band sweeping left to right, wrapping round.
        return Build(kWaveFrames, rects, [&](double phase, size_t i, int) {
            double d = std::abs(CentreX(rects[i], b) - phase);
            d = std::min(d, 1.0 - d);
            return Lit(1.0 - d / kWaveWidth);
        });
    case kSpectrumCycle:
        // The colour cycle as a slow diagonal shimmer.
        return Build(kSpectrumFrames, rects, [&](double phase, size_t i, int) {
            const double x = CentreX(rects[i], b) + CentreY(rects[i], b) / 2;
            return Lit(0.5 + 0.5 * std::cos(2 * kPi * (x - phase)));
        });
    case kBreathing:
        // Every key together, fading in and out.
        return Build(kBreathingFrames, rects, [](double phase, size_t, int) {
            return Level(255.0 * (0.5 - 0.5 * std::cos(2 * kPi * phase)));
        });
    case kReactive: {
        // Keys light one after another in a scattered order and fade.
        const size_t n = rects.size();
        return Build(kReactiveFrames, rects, [&](double, size_t i, int f) {
            // A fixed scatter: key i fires at frame (i × 7 mod n) × stride,
            // folded into the cycle.
            const int fire = static_cast<int>((i * 7 % n) * kReactiveStride % kReactiveFrames);
            const int age = (f - fire + kReactiveFrames) % kReactiveFrames;
            return age < kReactiveFade ? Lit(1.0 - double(age) / kReactiveFade) : Lit(0.0);
        });
    }
    case kRipple:
        // A ring spreading from the middle of the keyboard.
        return Build(kRippleFrames, rects, [&](double phase, size_t i, int) {
            const double dx = CentreX(rects[i], b) - 0.5;
            const double dy = (CentreY(rects[i], b) - 0.5) * b.height / b.width;
            const double d = std::sqrt(dx * dx + dy * dy) / 0.6;
            return Lit(1.0 - std::abs(d - phase) / kRingWidth);
        });
    default:
        return std::vector<std::uint8_t>(rects.size(), 255);
    }
}

} // namespace VellumUI::LightPreview

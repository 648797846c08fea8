/*
 * LayerPainter fills a picture of packed colours for a layer kind and brightness: a solid colour,
 * a stepped gradient, rainbow or hue columns, a radial hue around row 32 or 64, or one hue. The
 * radial kinds use per-pixel angle tables computed once in the constructor. Compose then merges a
 * foreground and a background picture by the displayed band values. Rows 1 and up form a bar per
 * column, and row 0 forms a level line centred on column 128.
 */
#include "app/lighting/MusicPicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace Quillon {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kCyan = 0xFFFF00;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Kinds 0..8: one colour.
constexpr std::uint32_t kSolid[] = {0,      kWhite, kRed,  0x0040FF, kYellow,
                                    kGreen, kCyan,  kBlue, 0xFF0040};
constexpr int kFirstGradient = 9;
constexpr int kLastGradient = 14;
constexpr std::uint32_t kStops9[] = {kGreen, kYellow, kRed};
constexpr std::uint32_t kStops10[] = {kGreen, kWhite, kRed};
constexpr std::uint32_t kStops11[] = {kBlue, kCyan, kWhite};
constexpr std::uint32_t kStops12[] = {kRed, kWhite, kBlue};
constexpr std::uint32_t kStops13[] = {kRed, kYellow, kGreen, kCyan, kBlue, kMagenta};
constexpr std::uint32_t kStops14[] = {kMagenta, kBlue, kCyan, kGreen, kYellow, kRed};
constexpr std::span<const std::uint32_t> kGradients[] = {kStops9,  kStops10, kStops11,
                                                         kStops12, kStops13, kStops14};

constexpr int kHueColumns = 16;
constexpr int kRadialAround32 = 17;
constexpr int kRadialAround64 = 18;
constexpr int kOneHue = 19;
constexpr int kOneRainbowColour = 20;

// The rainbow spreads 360 degrees over 255 columns.
constexpr double kDegreesPerColumn = 1.4117647;
constexpr double kRainbowPi = 3.14; // the rainbow's own rounding of pi
constexpr double kThirdTurn = 2.0933335;
constexpr int kCentreColumn = 128;
constexpr float kLevelLineMargin = 0.05f;
constexpr int kLevelBand = 5;

// Each of the three bytes is multiplied by c / 256, so c = 255 turns a channel of 255 into 254.
std::uint32_t Scale(std::uint32_t colour, int c) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel = (colour >> shift) & 0xFF;
        out |= (channel * static_cast<std::uint32_t>(c) / 256) << shift;
    }
    return out;
}

// Red sits in the low byte and blue in the high one, which is why kRed is 0x0000FF.
std::uint32_t Rgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}

// The rainbow's colour for an angle given in its own units.
std::uint32_t RainbowColour(double position, double hue) {
    // The angle is truncated, then wrapped by 360. Channels span 0..254, so angle 0 gives red 127,
    // green about 17 and blue about 236.
    const int degrees = static_cast<int>(std::trunc(position - hue)) % 360;
    const double angle = degrees / 360.0 * 2.0 * kRainbowPi;
    auto channel = [](double value) { return static_cast<int>(std::trunc((value + 1.0) * 127.0)); };
    return Rgb(channel(std::sin(angle)), channel(std::sin(angle - kThirdTurn)),
               channel(std::sin(angle + kThirdTurn)));
}

void FillGradient(MusicPicture& picture, std::span<const std::uint32_t> stops, int c) {
    const int n = static_cast<int>(stops.size());
    for (int row = 1; row < kPictureHeight; ++row) {
        // Low rows take the last stops. With three stops, rows 1..21 use stop 2, rows 22..42 use
        // stop 1, and row 43 onward uses stop 0.
        const int at =
            std::clamp(static_cast<int>(n - static_cast<double>(n) / 63.0 * row), 0, n - 1);
        std::fill_n(&picture[static_cast<std::size_t>(row) * kPictureWidth], kPictureWidth,
                    Scale(stops[at], c));
    }
    // Row 0 spreads the stops symmetrically from the centre.
    for (int x = 0; x < kPictureWidth; ++x) {
        // With three stops, column 128 takes stop 0 and both column 0 and column 255 take stop 2,
        // the left half mirroring the right.
        int at = 0;
        if (x >= kCentreColumn) {
            at = (x - kCentreColumn) * n / kCentreColumn;
        } else {
            at = std::min(static_cast<int>(n - static_cast<double>(n) / kCentreColumn * x), n - 1);
        }
        picture[x] = Scale(stops[std::clamp(at, 0, n - 1)], c);
    }
}

void FillColumns(MusicPicture& picture, auto colour_of_column) {
    for (int x = 0; x < kPictureWidth; ++x) {
        const std::uint32_t colour = colour_of_column(x);
        for (int row = 0; row < kPictureHeight; ++row) {
            picture[static_cast<std::size_t>(row) * kPictureWidth + x] = colour;
        }
    }
}

} // namespace

LayerPainter::LayerPainter() {
    for (int row = 0; row < kPictureHeight; ++row) {
        for (int x = 0; x < kPictureWidth; ++x) {
            auto degrees = [&](int centre_row) {
                const double angle =
                    std::atan2(row - centre_row, x - kCentreColumn) * 180.0 / std::numbers::pi;
                // Angles span 0..359: a pixel right of the centre on the centre row gets 180, and
                // one to the left gets 0.
                return static_cast<std::int16_t>(static_cast<int>(angle + 180.0) % 360);
            };
            m_angles32[static_cast<std::size_t>(row) * kPictureWidth + x] = degrees(32);
            m_angles64[static_cast<std::size_t>(row) * kPictureWidth + x] = degrees(64);
        }
    }
}

std::uint32_t LayerPainter::HsvColour(int hue, int saturation, int value) {
    // Negative hues wrap too: -30 becomes 330.
    hue = ((hue % 360) + 360) % 360;
    const int sector = hue / 60;
    // Integer HSV with saturation and value in 0..255. Hue 90 at full saturation and value gives
    // sector 1, rest 127, and a colour of red 128, green 255, blue 0.
    const int rest = (hue - sector * 60) * 255 / 60;
    const int p = value * (255 - saturation) / 255;
    const int q = value * (255 - saturation * rest / 255) / 255;
    const int t = value * (255 - saturation * (255 - rest) / 255) / 255;
    switch (sector) {
    case 0:
        return Rgb(value, t, p);
    case 1:
        return Rgb(q, value, p);
    case 2:
        return Rgb(p, value, t);
    case 3:
        return Rgb(p, q, value);
    case 4:
        return Rgb(t, p, value);
    default:
        return Rgb(value, p, q);
    }
}

void LayerPainter::PaintRadial(
    MusicPicture& picture, const std::array<std::int16_t, kPictureWidth * kPictureHeight>& angles,
    int hue, int value) const {
    // One colour per degree, then a look-up per pixel.
    std::array<std::uint32_t, 360> colours;
    // 360 HSV evaluations replace one per pixel.
    for (int degree = 0; degree < 360; ++degree) {
        colours[degree] = HsvColour(degree + hue, 255, value);
    }
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = colours[angles[i]];
    }
}

void LayerPainter::Paint(MusicPicture& picture, int kind, int brightness, double hue) const {
    // Brightness 50 gives c = 127.
    const int c = std::clamp(brightness, 0, 100) * 255 / 100;
    // The HSV kinds take the truncated hue and use c as their value; the rainbow kinds take the
    // full hue and scale by c.
    const int whole_hue = static_cast<int>(std::trunc(hue));
    if (kind >= 0 && kind < static_cast<int>(std::size(kSolid))) {
        picture.fill(Scale(kSolid[kind], c));
    } else if (kind >= kFirstGradient && kind <= kLastGradient) {
        FillGradient(picture, kGradients[kind - kFirstGradient], c);
    } else if (kind == LayerKind::kRainbow) {
        FillColumns(picture,
                    [&](int x) { return Scale(RainbowColour(x * kDegreesPerColumn, hue), c); });
    } else if (kind == kHueColumns) {
        // Hue falls as the column rises; HsvColour wraps it into 0..359.
        FillColumns(picture, [&](int x) { return HsvColour(256 - x + whole_hue, 255, c); });
    } else if (kind == kRadialAround32) {
        PaintRadial(picture, m_angles32, whole_hue, c);
    } else if (kind == kRadialAround64) {
        PaintRadial(picture, m_angles64, whole_hue, c);
    } else if (kind == kOneHue) {
        picture.fill(HsvColour(whole_hue, 255, c));
    } else if (kind == kOneRainbowColour) {
        // Uses the rainbow colour at column 1's position.
        picture.fill(Scale(RainbowColour(kDegreesPerColumn, hue), c));
    } else {
        // Kinds that no branch matches paint black.
        picture.fill(0);
    }
}

void LayerPainter::Compose(MusicPicture& out, const MusicPicture& foreground,
                           const MusicPicture& background,
                           const std::array<float, 256>& displayed) {
    // Row r takes the foreground where the column's band exceeds (height - r) / height, so row 1
    // needs the highest value; the column index picks the band.
    for (int row = 1; row < kPictureHeight; ++row) {
        const float threshold = static_cast<float>(kPictureHeight - row) / kPictureHeight;
        const std::size_t base = static_cast<std::size_t>(row) * kPictureWidth;
        for (int a = 0; a < kPictureWidth; ++a) {
            out[base + a] = displayed[a] > threshold ? foreground[base + a] : background[base + a];
        }
    }
    // Row 0: a level line that grows from the centre with band 5.
    const float e = displayed[kLevelBand] - kLevelLineMargin;
    // With band 5 at 0.55, e is 0.5 and columns 64..191 light; an e at or below 0 lights none.
    for (int a = 0; a < kPictureWidth; ++a) {
        const bool lit = a >= kCentreColumn
                             ? static_cast<float>(a - kCentreColumn) / kCentreColumn < e
                             : e > static_cast<float>(kCentreColumn - 1 - a) / kCentreColumn;
        out[a] = lit ? foreground[a] : background[a];
    }
}

} // namespace Quillon

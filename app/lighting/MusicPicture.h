// The pictures of the music visualizer: 256 x 64 colours (0x00BBGGRR), row
// 0 at the top. A layer picture is one of the colour kinds the music layer
// settings choose; the output picture shows the foreground layer where the
// displayed spectrum reaches and the background elsewhere, with a centred
// level line in row 0.
//
// The painter holds the tables that do not change between frames (the
// angles of the radial kinds), so a frame allocates nothing.
#pragma once

#include <array>
#include <cstdint>

namespace Quillon {

inline constexpr int kPictureWidth = 256;
inline constexpr int kPictureHeight = 64;
using MusicPicture = std::array<std::uint32_t, kPictureWidth * kPictureHeight>;

// Layer picture kinds (the foreground and background combos' item data).
namespace LayerKind {
inline constexpr int kBlack = 0;
inline constexpr int kRed = 2;
inline constexpr int kRainbow = 15;
inline constexpr int kRadialHue = 17;
inline constexpr int kLast = 20;
} // namespace LayerKind

class LayerPainter {
public:
    LayerPainter();

    // Fills `picture` with layer `kind` at `brightness` (0..100); `hue` in
    // degrees moves the hue-based kinds. Unknown kinds paint black.
    void Paint(MusicPicture& picture, int kind, int brightness, double hue) const;

    // The output picture from the two layers and the displayed band values.
    static void Compose(MusicPicture& out, const MusicPicture& foreground,
                        const MusicPicture& background, const std::array<float, 256>& displayed);

    // Integer HSV (hue in degrees, saturation and value 0..255) as 0x00BBGGRR.
    static std::uint32_t HsvColour(int hue, int saturation, int value);

private:
    void PaintRadial(MusicPicture& picture,
                     const std::array<std::int16_t, kPictureWidth * kPictureHeight>& angles,
                     int hue, int value) const;

    // Degrees 0..359 of each pixel around (128, 32) and (128, 64).
    std::array<std::int16_t, kPictureWidth * kPictureHeight> m_angles32{};
    std::array<std::int16_t, kPictureWidth * kPictureHeight> m_angles64{};
};

} // namespace Quillon

// Feature bits of a light effect (config_func of its light record and of the
// keyboard definition's light modes): which settings the effect offers and
// whether its colours come from the music or the screen.
//
// Threads: constants only.
#pragma once

namespace Quillon::LightFeature {
inline constexpr unsigned kBrightness = 0x1;
inline constexpr unsigned kSpeed = 0x2;
inline constexpr unsigned kLeftRight = 0x4;
inline constexpr unsigned kTopBottom = 0x8;
inline constexpr unsigned kColourEditor = 0x10;
inline constexpr unsigned kSwatch = 0x20;
inline constexpr unsigned kPalette1 = 0x40;
inline constexpr unsigned kPalette2 = 0x80;
inline constexpr unsigned kPerKey = 0x100;
inline constexpr unsigned kMusic = 0x200;
inline constexpr unsigned kScreen = 0x400;
inline constexpr unsigned kAreas = 0x800;
inline constexpr unsigned kPalette3 = 0x1000;
} // namespace Quillon::LightFeature

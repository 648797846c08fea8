// What the light page's settings mean to the light logic: the direction
// buttons, and how many colours each palette, preset row, area and music
// colour row offers. The page maps its controls onto these; the logic
// stores them.
//
// Threads: constants only.
#pragma once

namespace Quillon {

// The direction an effect runs in; None when the effect has no direction.
enum class LightDirection { None, Left, Right, Top, Bottom };

// Three palette groups of eight colour indexes each (0..7).
inline constexpr int kPaletteGroups = 3;
inline constexpr int kPaletteEntries = 8;
// Preset colours of the colour editor.
inline constexpr int kPresetEntries = 9;
// Custom areas of the area effect, seven colour indexes each (0..6).
inline constexpr int kLightAreas = 6;
inline constexpr int kAreaEntries = 7;
// Colours of the music level (family B keyboards).
inline constexpr int kMusicLevelColours = 7;

} // namespace Quillon

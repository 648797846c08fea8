// Control ids of the light page: the effect list, the keyboard view, the
// effect settings, the colour editor, the music controls and the custom
// areas. Rows of buttons are numbered from their first id; the light page
// maps them to what they mean (a direction, a colour index, an area).
//
// Threads: constants only.
#pragma once

#include "app/lighting/LightSettings.h"

namespace Quillon::LightPageId {
enum : unsigned {
    kPanel = 70,
    kModeList = 71,
    kView = 72,
    kSettingsPanel = 73,
    kBrightnessLabel = 74,
    kBrightness = 75,
    kSpeedLabel = 76,
    kSpeed = 77,
    kDirectionLabel = 78,
    kLeft = 79,
    kRight = 80,
    kTop = 81,
    kBottom = 82,
    // Three palette groups: a label, then kPaletteEntries buttons.
    kPalette1Label = 83,
    kPalette1First = 84,
    kPalette2Label = 92,
    kPalette2First = 93,
    kPalette3Label = 101,
    kPalette3First = 102,
    kPalette3Last = kPalette3First + kPaletteEntries - 1,
    // Per-key colours.
    kColourSetSelector = 110,
    kApply = 111,
    kSwatch = 112,
    kColourful = 113,
    kColourSetLabel = 114,
    // The colour editor.
    kEditorPanel = 115,
    kColourPalette = 116,
    kRedLabel = 117,
    kGreenLabel = 118,
    kBlueLabel = 119,
    kRedSlider = 120,
    kGreenSlider = 121,
    kBlueSlider = 122,
    kRedField = 123,
    kGreenField = 124,
    kBlueField = 125,
    kPresetFirst = 126,
    kPresetLast = kPresetFirst + kPresetEntries - 1,
    // Music layers (family A keyboards).
    kForegroundLabel = 135,
    kForeground = 136,
    kAmplitudeLabel = 137,
    kAmplitude = 138,
    kBackgroundLabel = 139,
    kBackground = 140,
    kBackgroundBrightnessLabel = 141,
    kBackgroundBrightness = 142,
    // Music level (family B keyboards).
    kMusicEffectLabel = 143,
    kMusicEffect = 144,
    kSensitivityLabel = 145,
    kSensitivity = 146,
    kPollIntervalLabel = 147,
    kPollInterval = 148,
    kMusicColourLabel = 149,
    kMusicColourFirst = 150,
    kMusicColourLast = kMusicColourFirst + kMusicLevelColours - 1,
    // Custom areas: per area a label, then kAreaEntries buttons.
    kAreaFirst = 157,
    kAreaStride = 1 + kAreaEntries,
    kAreaLast = kAreaFirst + kLightAreas * kAreaStride - 1,
};

// The first id of each palette group's buttons.
inline constexpr unsigned kPaletteFirst[kPaletteGroups] = {kPalette1First, kPalette2First,
                                                           kPalette3First};
// An area's label and its buttons.
constexpr unsigned AreaLabel(int area) {
    return kAreaFirst + static_cast<unsigned>(area) * kAreaStride;
}
constexpr unsigned AreaButton(int area, int index) {
    return AreaLabel(area) + 1 + static_cast<unsigned>(index);
}
} // namespace Quillon::LightPageId

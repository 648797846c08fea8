// Frames of the keyboard view's light effect previews. Each effect of the
// keyboard's light list (by its mode number) becomes a run of frames of one
// brightness byte per key, laid out as the view plays them: key i of frame
// f at f × keys + i. Effects that do not move give one frame.
#pragma once

#include "toolkit/platform/Types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace VellumUI::LightPreview {

// Light mode numbers of the keyboard's effects.
enum Effect : int {
    kWave = 1,
    kSpectrumCycle = 2,
    kBreathing = 3,
    kStatic = 4,
    kReactive = 5,
    kRipple = 6,
    kCustom = 7,
    kMusic = 8,
};

// The frames of `effect` for keys at `rects` (any common origin).
std::vector<std::uint8_t> MakeFrames(int effect, std::span<const Rect> rects);
// Whether the effect has more than one frame.
bool IsAnimated(int effect);

} // namespace VellumUI::LightPreview

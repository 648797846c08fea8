// What the standard controls share: the visual state numbers, the grey of
// disabled text, the text formats, and the cell arithmetic of skin strips
// and drawing caches.
#pragma once

#include "toolkit/core/MControlFont.h"
#include "toolkit/core/MRender.h"

#include <cstdint>

namespace VellumUI {

// Visual state of a control; also the cell of its cache it paints.
enum VisualState : int { kStateNormal = 0, kStateHover = 1, kStatePressed = 2, kStateDisabled = 3 };
constexpr int kStateCount = 4;

// Grey of disabled text: buttons and combo boxes, and check and radio
// buttons (one step less alpha).
constexpr std::uint32_t kDisabledText = 0xFF808080;
constexpr std::uint32_t kDisabledCheckText = 0xFE808080;

// Single-line text, no wrapping; and text wrapped at words.
constexpr unsigned kSingleLineFormat = DT_SINGLELINE | DT_NOPREFIX;
constexpr unsigned kMultiLineFormat = DT_WORDBREAK | DT_NOPREFIX;

// The rect of cell `cell` of a cache whose origin is the control's rect.
inline Rect CellRect(const Rect& control, int cell) {
    const int dx = cell * control.Width();
    return {control.left + dx, control.top, control.right + dx, control.bottom};
}

// Frame `frame` of a strip of equal frames side by side, as a source rect.
inline Rect StripFrame(int frameWidth, int frameHeight, int frame) {
    return {frame * frameWidth, 0, (frame + 1) * frameWidth, frameHeight};
}

// Draws frame `frame` of `image` stretched over `dest` as a nine-grid.
void DrawStripFrame(cairo_t* cr, cairo_surface_t* image, int frameWidth, int frameHeight, int frame,
                    const Rect& dest, int corner);
// Draws frame `frame` of `image` at its own size with its top-left at `at`.
void DrawStripFrameAt(cairo_t* cr, cairo_surface_t* image, int frameWidth, int frameHeight,
                      int frame, Point at);

// Text horizontal and vertical alignment bits as drawing format bits.
unsigned AlignmentFormat(int hAlign, int vAlign);

} // namespace VellumUI

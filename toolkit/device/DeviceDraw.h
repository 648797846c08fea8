// Drawing helpers the device controls share. Colours named `argb` are
// 0xAARRGGBB, `colorref` 0x00BBGGRR.
#pragma once

#include "toolkit/platform/Types.h"

#include <cstdint>

typedef struct _cairo cairo_t;

namespace VellumUI::DeviceDraw {

// A key outline: pen 2, no fill, corner radii of width / 24 across and
// height / 24 down (both the smaller one when they differ by more than 10).
void KeyOutline(cairo_t* cr, const Rect& rect, std::uint32_t argb);
// A colorref made opaque ARGB.
constexpr std::uint32_t Opaque(std::uint32_t colorref) {
    return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) |
           ((colorref >> 16) & 0xFF);
}
// A filled or outlined ellipse in the box.
void Ellipse(cairo_t* cr, double x, double y, double width, double height, std::uint32_t argb,
             bool fill);

} // namespace VellumUI::DeviceDraw

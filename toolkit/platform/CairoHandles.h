// Owners of Cairo objects for the back ends' source files: a surface or a
// drawing context is released when its holder goes, on every path.
// Include only from .cpp files that already use Cairo.
#pragma once

#include "toolkit/platform/Types.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace VellumUI {

struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

struct CairoContextRelease {
    void operator()(cairo_t* cr) const noexcept { cairo_destroy(cr); }
};
using CairoContextPtr = std::unique_ptr<cairo_t, CairoContextRelease>;

// The whole-number device scale of a picture (at least 1).
inline int PictureScale(cairo_surface_t* picture) {
    double x = 1;
    double y = 1;
    cairo_surface_get_device_scale(picture, &x, &y);
    return std::max(1, static_cast<int>(std::lround(x)));
}

// The logical size of an image surface: its pixels divided by its scale.
inline Size PictureSize(cairo_surface_t* picture) {
    const int scale = PictureScale(picture);
    return {cairo_image_surface_get_width(picture) / scale,
            cairo_image_surface_get_height(picture) / scale};
}

} // namespace VellumUI

// Owners of Cairo objects for the back ends' source files: a surface or a
// drawing context is released when its holder goes, on every path.
// Include only from .cpp files that already use Cairo.
#pragma once

#include <cairo.h>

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

} // namespace VellumUI

/*
 * Wraps Cairo surfaces and contexts in move-only owners that each hold one reference and destroy
 * it when they go. A move hands the pointer over and leaves the source null. Helpers read a
 * surface's device scale and derive its logical size from it, and MakeImage turns a surface into a
 * shared, reference-counted image.
 */
#include "toolkit/core/Surface.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace VellumUI {

Surface::~Surface() {
    if (m_surface) {
        cairo_surface_destroy(m_surface);
    }
}

Surface& Surface::operator=(Surface&& other) noexcept {
    if (this != &other) {
        // Self-move is guarded; otherwise the reference held so far is destroyed before the other
        // one is taken over.
        if (m_surface) {
            cairo_surface_destroy(m_surface);
        }
        m_surface = other.Release();
    }
    return *this;
}

Surface Surface::CreateARGB32(int width, int height, int scale) {
    // A scale of 5 is turned down, because kMaxSurfaceScale is 4.
    if (width <= 0 || height <= 0 || scale < 1 || scale > kMaxSurfaceScale) {
        return Surface();
    }
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
    // On failure Cairo returns an error surface rather than null, so its status is checked and
    // that surface is destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return Surface();
    }
    if (scale != 1) {
        // For example, 100 × 50 at scale 2 holds 200 × 100 pixels, while Width() still gives 100
        // and drawing uses logical units.
        cairo_surface_set_device_scale(s, scale, scale);
    }
    return Surface(s);
}

cairo_surface_t* Surface::Release() noexcept {
    cairo_surface_t* s = m_surface;
    m_surface = nullptr;
    return s;
}

int Surface::Width() const {
    return GetImageSize(m_surface).cx;
}

int Surface::Height() const {
    return GetImageSize(m_surface).cy;
}

int Surface::Scale() const {
    return GetSurfaceScale(m_surface);
}

int GetSurfaceScale(cairo_surface_t* surface) {
    if (!surface) {
        return 1;
    }
    double x = 1;
    double y = 1;
    cairo_surface_get_device_scale(surface, &x, &y);
    // A fractional scale is rounded half away from zero (1.5 gives 2) and then clamped to 1
    // through 4.
    return std::clamp(static_cast<int>(std::lround(x)), 1, kMaxSurfaceScale);
}

Size GetImageSize(cairo_surface_t* surface) {
    // Surfaces that are not image surfaces report 0 × 0.
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return {};
    }
    const int scale = GetSurfaceScale(surface);
    return {cairo_image_surface_get_width(surface) / scale,
            cairo_image_surface_get_height(surface) / scale};
}

// A null target gives an empty context, and cairo_create is not called.
Context::Context(cairo_surface_t* target) : m_cr(target ? cairo_create(target) : nullptr) {}

Context::~Context() {
    if (m_cr) {
        cairo_destroy(m_cr);
    }
}

Context& Context::operator=(Context&& other) noexcept {
    if (this != &other) {
        if (m_cr) {
            cairo_destroy(m_cr);
        }
        m_cr = other.m_cr;
        other.m_cr = nullptr;
    }
    return *this;
}

ImagePtr MakeImage(cairo_surface_t* surface) {
    if (!surface) {
        return nullptr;
    }
    // The deleter drops the reference once the last ImagePtr sharing it goes away.
    return ImagePtr(surface, [](cairo_surface_t* s) { cairo_surface_destroy(s); });
}

} // namespace VellumUI

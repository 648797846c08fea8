// Owning handles of Cairo objects, so that no drawing surface or context
// leaks on an early return. Movable, not copyable. Images shared between
// controls use ImagePtr, a reference-counted surface.
//
// A surface may carry a device scale (a window's picture on a screen at
// 200 %, art drawn at twice the size): it then holds width × scale by
// height × scale pixels, and everything the toolkit draws on it or takes
// from it is measured in logical units, its size divided by the scale.
#pragma once

#include "toolkit/platform/Types.h"

#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VellumUI {

class Surface {
public:
    Surface() = default;
    // Takes over one reference.
    explicit Surface(cairo_surface_t* surface) noexcept : m_surface(surface) {}
    ~Surface();
    Surface(Surface&& other) noexcept : m_surface(other.Release()) {}
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // A fresh ARGB32 image of width × height logical units at `scale`
    // (1 to kMaxSurfaceScale) pixels each, all pixels 0; null surface for
    // a bad size or scale.
    static Surface CreateARGB32(int width, int height, int scale = 1);

    cairo_surface_t* Get() const { return m_surface; }
    cairo_surface_t* Release() noexcept;
    explicit operator bool() const { return m_surface != nullptr; }
    // Logical size and the device scale.
    int Width() const;
    int Height() const;
    int Scale() const;

private:
    cairo_surface_t* m_surface = nullptr;
};

class Context {
public:
    Context() = default;
    explicit Context(cairo_surface_t* target);
    ~Context();
    Context(Context&& other) noexcept : m_cr(other.m_cr) { other.m_cr = nullptr; }
    Context& operator=(Context&& other) noexcept;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    cairo_t* Get() const { return m_cr; }
    explicit operator bool() const { return m_cr != nullptr; }

private:
    cairo_t* m_cr = nullptr;
};

// The largest device scale the toolkit draws at.
constexpr int kMaxSurfaceScale = 4;

// The device scale of a surface (1 for null or none), rounded to a whole
// number, and the logical size of an image surface (0 × 0 for null).
int GetSurfaceScale(cairo_surface_t* surface);
Size GetImageSize(cairo_surface_t* surface);

using ImagePtr = std::shared_ptr<cairo_surface_t>;
// Shares `surface`, taking over one reference.
ImagePtr MakeImage(cairo_surface_t* surface);

} // namespace VellumUI

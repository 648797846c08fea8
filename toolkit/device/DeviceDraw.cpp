/*
 * Draws two shapes with cairo: a key outline with elliptical corners, and an ellipse that is
 * either filled or stroked. Both return without drawing for a null context or an empty size.
 * KeyOutline keeps all of its state changes inside cairo_save and cairo_restore. Ellipse restores
 * only the transform, so the colour and line width it sets stay on the caller's context.
 */
#include "toolkit/device/DeviceDraw.h"

#include "toolkit/core/MRender.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace VellumUI::DeviceDraw {

namespace {
// Radius divisor and the largest difference of the two radii kept apart.
constexpr double kRadiusDivisor = 24.0;
// Example: a 480×48 rect gives radii 20 and 2, which are more than 10 apart, so both become 2.
constexpr double kRadiusSpread = 10.0;
constexpr double kPenWidth = 2.0;
} // namespace

void KeyOutline(cairo_t* cr, const Rect& rect, std::uint32_t argb) {
    if (!cr || rect.IsEmpty()) {
        return;
    }
    double rx = rect.Width() / kRadiusDivisor;
    double ry = rect.Height() / kRadiusDivisor;
    if (std::abs(rx - ry) > kRadiusSpread) {
        rx = ry = std::min(rx, ry);
    }
    const double x = rect.left, y = rect.top, w = rect.Width(), h = rect.Height();
    cairo_save(cr);
    cairo_new_path(cr);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
    } else {
        // Each corner scales a unit circle to rx by ry, so a quarter arc becomes a quarter
        // ellipse. The inner save and restore keep the scale off the other segments and the
        // stroke. The arcs run clockwise from the top right, and cairo joins them with straight
        // edges.
        auto corner = [&](double cx, double cy, double from) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
            cairo_restore(cr);
        };
        corner(x + w - rx, y + ry, -M_PI / 2);
        corner(x + w - rx, y + h - ry, 0);
        corner(x + rx, y + h - ry, M_PI / 2);
        corner(x + rx, y + ry, M_PI);
        cairo_close_path(cr);
    }
    MRender::SetSourceArgb(cr, argb);
    // The stroke is centred on the path, so half of the 2-pixel pen falls outside rect.
    cairo_set_line_width(cr, kPenWidth);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Ellipse(cairo_t* cr, double x, double y, double width, double height, std::uint32_t argb,
             bool fill) {
    if (!cr || width <= 0 || height <= 0) {
        return;
    }
    cairo_save(cr);
    cairo_new_path(cr);
    // Scaling a unit circle by the half-sizes gives the ellipse. The restore comes before
    // stroking, so the 1-pixel line is not stretched by the scale.
    cairo_translate(cr, x + width / 2, y + height / 2);
    cairo_scale(cr, width / 2, height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    MRender::SetSourceArgb(cr, argb);
    if (fill) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

} // namespace VellumUI::DeviceDraw

/*
 * Handles a colour wheel: a picture stretched over the control, with a small thumb the user
 * presses or drags to pick a colour. Moves pass through MoveThumbPos, which accepts only points
 * within kWheelRadius of the control's centre. It then reads the colour of the picture pixel under
 * the point, repaints, and reports the colour as 0x00BBGGRR. m_thumbState and m_lastDrag link the
 * button-down, move and button-up handlers during a drag.
 */
#include "toolkit/device/CirclePalette.h"

#include "toolkit/device/DeviceDraw.h"

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace VellumUI {

namespace {

// The thumb's first place, from the control's top-left corner.
constexpr int kThumbStartX = 100;
constexpr int kThumbStartY = 30;
// The thumb ring: 8 pixels, white, with a grey copy one pixel lower right.
constexpr int kRingSize = 8;
constexpr std::uint32_t kRingLight = 0xFEFFFFFF;
constexpr std::uint32_t kRingShadow = 0xFE808080;

Rect ThumbAt(Point p) {
    constexpr int half = CirclePalette::kThumbSize / 2;
    return {p.x - half, p.y - half, p.x + half, p.y + half};
}

} // namespace

CirclePalette::CirclePalette() = default;

void CirclePalette::SetControlRect(const Rect& rect) {
    MControlFont::SetControlRect(rect);
    // Until the user has moved the thumb, a new rect moves the default thumb with the control;
    // after that, the thumb stays put.
    if (!m_thumbPlaced) {
        m_thumb = ThumbAt({rect.left + kThumbStartX, rect.top + kThumbStartY});
    }
}

int CirclePalette::GetDistanse(Point p) const {
    const double dx = p.x - (m_rect.left + m_rect.right) / 2.0;
    const double dy = p.y - (m_rect.top + m_rect.bottom) / 2.0;
    // The distance is truncated toward zero, so a point 80.9 from the centre counts as 80.
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

Point CirclePalette::ClampToWheel(Point p) const {
    if (GetDistanse(p) <= kWheelRadius) {
        return p;
    }
    const double cx = (m_rect.left + m_rect.right) / 2.0;
    const double cy = (m_rect.top + m_rect.bottom) / 2.0;
    const double dx = p.x - cx, dy = p.y - cy;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Pulled in until the truncated distance is within the wheel.
    for (double r = kWheelRadius; r > 0; r -= 0.5) {
        const Point q{static_cast<int>(std::lround(cx + dx * r / d)),
                      static_cast<int>(std::lround(cy + dy * r / d))};
        if (GetDistanse(q) <= kWheelRadius) {
            return q;
        }
    }
    return {static_cast<int>(cx), static_cast<int>(cy)};
}

std::uint32_t CirclePalette::ColourAt(Point p) const {
    if (!m_image || m_rect.IsEmpty()) {
        return m_colour;
    }
    cairo_surface_t* image = m_image.get();
    // Flushing before reading the raw data makes pending drawing on the surface visible.
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image);
    const int h = cairo_image_surface_get_height(image);
    // The picture is stretched over the control: the pixel drawn at p.
    const int x = std::clamp((p.x - m_rect.left) * w / m_rect.Width(), 0, w - 1);
    const int y = std::clamp((p.y - m_rect.top) * h / m_rect.Height(), 0, h - 1);
    std::uint32_t argb;
    std::memcpy(&argb,
                cairo_image_surface_get_data(image) +
                    static_cast<size_t>(y) * cairo_image_surface_get_stride(image) + x * 4,
                4);
    const std::uint32_t a = argb >> 24;
    if (a == 0) {
        // A fully transparent pixel gives black.
        return 0;
    }
    // Stored premultiplied.
    auto channel = [&](int shift) { return (((argb >> shift) & 0xFF) * 255 + a / 2) / a; };
    // Cairo's red (bits 16 to 23) moves to the low byte and blue to the third, giving the colorref
    // layout.
    return channel(16) | (channel(8) << 8) | (channel(0) << 16);
}

bool CirclePalette::MoveThumbPos(Point p) {
    // A point outside the wheel returns false before m_lastDrag or the thumb change.
    if (GetDistanse(p) > kWheelRadius) {
        return false;
    }
    m_lastDrag = p;
    const Rect next = ThumbAt(p);
    // A point that leaves the thumb rect unchanged is not reported again.
    if (next == m_thumb) {
        return false;
    }
    m_thumb = next;
    m_thumbPlaced = true;
    m_colour = ColourAt(p);
    UpdateControl(true);
    SendMessageW(kNotifyColour, 0, static_cast<LPARAM>(m_colour));
    return true;
}

bool CirclePalette::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    if (m_thumb.Contains(p)) {
        m_thumbState = kThumbDrag;
    }
    // A press anywhere inside the wheel moves the thumb there and starts a drag, not just a press
    // on the thumb.
    if (MoveThumbPos(p) || GetDistanse(p) <= kWheelRadius) {
        // A press inside the wheel starts a drag from there.
        m_thumbState = kThumbDrag;
    }
    return false;
}

bool CirclePalette::OnControlMouseMove(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    if (m_thumbState == kThumbDrag) {
        // Moves of kDragStep or less in both directions since the last handled point are swallowed
        // without moving the thumb.
        if (std::abs(p.x - m_lastDrag.x) <= kDragStep &&
            std::abs(p.y - m_lastDrag.y) <= kDragStep) {
            return true;
        }
        // Past the rim the thumb follows along the rim (kept on purpose: a
        // drag that strays outside the wheel keeps picking instead of
        // stopping dead).
        MoveThumbPos(ClampToWheel(p));
        m_lastDrag = p;
        return true;
    }
    m_thumbState = m_thumb.Contains(p) ? kThumbHover : kThumbNormal;
    return false;
}

bool CirclePalette::OnControlLButtonUp(WPARAM, Point p) {
    // Releasing the button ends any drag; the thumb then shows hover only if the pointer is over
    // it.
    m_thumbState = m_thumb.Contains(p) ? kThumbHover : kThumbNormal;
    return false;
}

void CirclePalette::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            if (m_image) {
                MRender::DrawImage(cr, m_image.get(), m_rect, 0, 0,
                                   cairo_image_surface_get_width(m_image.get()),
                                   cairo_image_surface_get_height(m_image.get()));
            }
            DeviceDraw::Ellipse(cr, m_thumb.left, m_thumb.top, kRingSize, kRingSize, kRingLight,
                                false);
            DeviceDraw::Ellipse(cr, m_thumb.left + 1, m_thumb.top + 1, kRingSize, kRingSize,
                                kRingShadow, false);
        }
    }
    DrawMemDC(dc);
}

} // namespace VellumUI

/*
 * Keeps a layered popup with no owner sized around a target window. Create records the target and
 * makes the popup at ShadowRectFor of the target's rect. Every setter validates, stores and calls
 * Follow, which hides the popup while the target is hidden, minimised or maximised, and otherwise
 * moves, redraws and shows it without activation. OnTargetMessage repeats Follow on the target's
 * move, size and show messages, restacks on activation and destroys the popup along with the
 * target. DrawPicture paints either the nine-grid image or a computed fade.
 */
#include "toolkit/core/MShadow.h"

#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

bool MShadow::Create(HWND target) {
    Platform* platform = GetPlatform();
    if (!platform->IsWindow(target)) {
        return false;
    }
    m_target = target;
    // Not owned by the target: an owned window would stay above it.
    if (MWindow::Create(kNoWindow, L"Shadow Window", WS_POPUP, WS_EX_LAYERED,
                        ShadowRectFor(platform->GetWindowRect(target))) == kNoWindow) {
        return false;
    }
    // Follow shows the shadow at once only if the target is already visible.
    Follow();
    return true;
}

bool MShadow::SetSize(int size) {
    if (size < -kSizeLimit || size > kSizeLimit) {
        return false;
    }
    m_size = size;
    Follow();
    return true;
}

bool MShadow::SetSharpness(int sharpness) {
    if (sharpness < 0 || sharpness > kSharpnessLimit) {
        return false;
    }
    m_sharpness = sharpness;
    Follow();
    return true;
}

bool MShadow::SetDarkness(int darkness) {
    if (darkness < 0 || darkness > kDarknessLimit) {
        return false;
    }
    m_darkness = darkness;
    Follow();
    return true;
}

bool MShadow::SetPosition(int x, int y) {
    if (std::abs(x) > kOffsetLimit || std::abs(y) > kOffsetLimit) {
        return false;
    }
    m_x = x;
    m_y = y;
    Follow();
    return true;
}

void MShadow::SetColor(std::uint32_t colorref) {
    // The top byte is dropped, so only the three colour channels are kept.
    m_colour = colorref & 0xFFFFFF;
    Follow();
}

bool MShadow::SetShadowImage(const std::wstring& file, const Rect& corners) {
    ImagePtr image = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    if (!image) {
        return false;
    }
    m_image = std::move(image);
    m_corners = corners;
    Follow();
    return true;
}

Rect MShadow::ShadowRectFor(const Rect& target) const {
    // Example: a target of {100,100,500,400} with offset 5,5, size 0 and sharpness 5 is shifted to
    // {105,105,505,405}, then grown by 5 to {100,100,510,410}. A negative size reduces the amount
    // grown.
    const int grow = m_size + m_sharpness;
    return target.Offset(m_x, m_y).Inflate(grow, grow);
}

void MShadow::Follow() {
    Platform* platform = GetPlatform();
    if (!IsWindow() || !platform->IsWindow(m_target)) {
        return;
    }
    // A maximised target gets no shadow, just like a hidden or minimised one.
    const bool show = platform->IsWindowVisible(m_target) && !platform->IsIconic(m_target) &&
                      !platform->IsZoomed(m_target);
    if (!show) {
        ShowWindow(SW_HIDE);
        return;
    }
    const Rect r = ShadowRectFor(platform->GetWindowRect(m_target));
    MoveWindow(r);
    Redraw();
    // The popup is shown only when not yet visible, and without activation, so the target keeps
    // it.
    if (!platform->IsWindowVisible(m_hwnd)) {
        ShowWindow(SW_SHOWNOACTIVATE);
    }
}

void MShadow::OnTargetMessage(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SIZE:
    case WM_SHOWWINDOW:
        Follow();
        break;
    case WM_NCACTIVATE:
        if (wParam != 0 && IsWindow()) {
            // Right under the target: raise the shadow, then the target.
            SetWindowPos(ZOrder::Top, nullptr);
            GetPlatform()->SetWindowPos(m_target, ZOrder::Top, nullptr);
        }
        break;
    case WM_DESTROY:
        DestroyWindow();
        break;
    default:
        break;
    }
}

void MShadow::DrawPicture(cairo_surface_t* picture, const Rect& client) {
    if (m_image) {
        Context context(picture);
        const int w = GetImageSize(m_image.get()).cx;
        const int h = GetImageSize(m_image.get()).cy;
        MRender::DrawImageFrameMID(context.Get(), m_image.get(), client, 0, 0, w, h, m_corners.left,
                                   m_corners.top, m_corners.right, m_corners.bottom);
    } else {
        // The solid core is the target's rect grown by the size; the alpha
        // falls off linearly over `sharpness` pixels around it.
        const Rect core = client.Inflate(-m_sharpness, -m_sharpness);
        // This is the colour at full alpha; the per-pixel alpha is applied in the loop below.
        const std::uint32_t argb = MRender::ArgbFromColorref(m_colour, 0xFF);
        // Cairo requires a flush before the pixels are read or written directly, and mark_dirty
        // afterwards.
        cairo_surface_flush(picture);
        unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        // Pixel rows and columns, measured against the logical core.
        const int scale = GetSurfaceScale(picture);
        // Device pixel px maps to logical x = px / scale, and the loops stop at the surface's
        // edge.
        const int rows = std::min(client.bottom * scale, cairo_image_surface_get_height(picture));
        const int columns = std::min(client.right * scale, cairo_image_surface_get_width(picture));
        for (int py = 0; py < rows; ++py) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(py) * stride);
            const int y = py / scale;
            const int dy = std::max({core.top - y, y - (core.bottom - 1), 0});
            for (int px = 0; px < columns; ++px) {
                const int x = px / scale;
                const int dx = std::max({core.left - x, x - (core.right - 1), 0});
                // The larger of the horizontal and vertical distances outside the core is used, so
                // the fade has square corners.
                const int distance = std::max(dx, dy);
                // Example: with darkness 200 and sharpness 5, distance 0 gives 200, 3 gives 100
                // and 5 gives 33. Pixels with zero alpha are skipped and keep what the surface
                // held.
                const int alpha = m_darkness * (m_sharpness + 1 - distance) / (m_sharpness + 1);
                if (alpha <= 0) {
                    continue;
                }
                std::uint32_t pixel = static_cast<std::uint32_t>(alpha) << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    // Cairo's ARGB32 format is premultiplied, so each channel is scaled by
                    // alpha/255: a channel of 255 at alpha 100 becomes 100.
                    pixel |= (((argb >> shift) & 0xFF) * alpha / 255) << shift;
                }
                row[px] = pixel;
            }
        }
        cairo_surface_mark_dirty(picture);
    }
}

} // namespace VellumUI

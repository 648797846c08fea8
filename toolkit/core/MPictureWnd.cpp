/*
 * Paints a picture window by rendering the derived class's DrawPicture into a fresh client-sized
 * ARGB surface on every WM_PAINT and handing that surface to the platform with per-pixel alpha.
 * Redraw only invalidates the window, so drawing happens on the next paint.
 */
#include "toolkit/core/MPictureWnd.h"

#include "toolkit/core/Surface.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

MPictureWnd::~MPictureWnd() {
    if (IsWindow()) {
        DestroyWindow();
    }
}

void MPictureWnd::Redraw() {
    if (IsWindow()) {
        GetPlatform()->InvalidateRect(m_hwnd, nullptr, false);
    }
}

LRESULT MPictureWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        Platform* platform = GetPlatform();
        platform->BeginPaint(m_hwnd);
        const Rect client = GetClientRect();
        // At the window's scale, as every toolkit window's picture.
        const int scale = std::clamp(platform->GetScaleFactor(m_hwnd), 1, kMaxSurfaceScale);
        Surface picture = Surface::CreateARGB32(client.Width(), client.Height(), scale);
        // If the surface cannot be made, nothing is presented for this paint.
        if (picture) {
            DrawPicture(picture.Get(), client);
            cairo_surface_flush(picture.Get());
            platform->PresentPicture(m_hwnd, picture.Get(), client, true);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        // Background erasing is refused because the picture covers the whole client.
        return 1;
    default:
        return MWindow::OnWindowMessage(msg, wParam, lParam);
    }
}

} // namespace VellumUI

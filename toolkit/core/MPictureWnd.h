// A window that draws itself whole into one ARGB picture of its client and
// shows it with per-pixel alpha: the bubble, the shadow and the busy window.
// Its window goes with the object. UI thread only.
#pragma once

#include "toolkit/core/MWindow.h"

namespace VellumUI {

class MPictureWnd : public MWindow {
public:
    ~MPictureWnd() override;

    // Paints on WM_PAINT; the rest goes to the platform's default.
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // Draws into `picture` (client-sized, cleared to transparent).
    virtual void DrawPicture(cairo_surface_t* picture, const Rect& client) = 0;
    // Asks for the whole picture again.
    void Redraw();
};

} // namespace VellumUI

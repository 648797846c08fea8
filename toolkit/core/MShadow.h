// A drop shadow behind a window: a layered popup around the window that it
// follows. The window's PaintManager owns it (CreateShadow) and hands it the
// window's messages, so it moves, resizes, shows, hides, restacks and ends
// with the window. Drawn from the window's rectangle (a solid core that
// fades out over `sharpness` pixels) or, when set, from a nine-grid shadow
// image. Input that lands on the shadow is not the window's. UI thread only.
#pragma once

#include "toolkit/core/MPictureWnd.h"
#include "toolkit/core/Surface.h"

namespace VellumUI {

class MShadow : public MPictureWnd {
public:
    static constexpr int kSizeLimit = 35;      // size -35 … 35
    static constexpr int kSharpnessLimit = 35; // 0 … 35
    static constexpr int kDarknessLimit = 255; // 0 … 255
    static constexpr int kOffsetLimit = 35;    // -35 … 35 each way

    MShadow() = default;

    std::wstring GetWindowClassName() const override { return L"VellumShadow"; }

    // Makes the (hidden) shadow of `target`, shown at once when the target
    // is visible.
    bool Create(HWND target);

    // Each setter refuses a value outside its range (false, nothing
    // changes) and redraws on success.
    bool SetSize(int size);
    bool SetSharpness(int sharpness);
    bool SetDarkness(int darkness);
    bool SetPosition(int x, int y);
    // 0x00BBGGRR.
    void SetColor(std::uint32_t colorref);
    // A skin image drawn as a nine-grid over the shadow, its corners the
    // widths in `corners` (left, top, right, bottom); false when it cannot
    // be loaded.
    bool SetShadowImage(const std::wstring& file, const Rect& corners);

    // The shadow's screen rect for the target's rect.
    Rect ShadowRectFor(const Rect& target) const;
    // What the target's window procedure passes on.
    void OnTargetMessage(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    void DrawPicture(cairo_surface_t* picture, const Rect& client) override;

private:
    void Follow();

    HWND m_target = kNoWindow;
    int m_size = 0;
    int m_sharpness = 5;
    int m_darkness = 200;
    int m_x = 5;
    int m_y = 5;
    std::uint32_t m_colour = 0;
    ImagePtr m_image;
    Rect m_corners;
};

} // namespace VellumUI

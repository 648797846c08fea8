// The bubble: a small layered popup that shows a hint text beside a point of
// the screen and hides itself five seconds later. A window's PaintManager
// makes one on first use (SetAirBladderMsg) and destroys it with itself.
//
// Placement by mode, from the anchor point (x, y) and the text's width w
// and height h: 1 right of the anchor, centred on it; 2 left of it; 3 below
// it; 4 above it, centred; 5 right of it, for texts of three or more lines.
// Type 4 stays until it is hidden; any other type hides after
// kHideAfterMs. UI thread only.
#pragma once

#include "toolkit/core/MPictureWnd.h"
#include "toolkit/core/Surface.h"

#include <string>

namespace VellumUI {

class MAirBladder : public MPictureWnd {
public:
    static constexpr WPARAM kHideTimerId = 10;
    static constexpr unsigned kHideAfterMs = 5000;
    static constexpr int kTypeDefault = 1;
    static constexpr int kTypeSticky = 4;
    static constexpr int kModeBelow = 3;
    static constexpr int kModeAbove = 4;
    static constexpr int kFontPixels = 14;
    static constexpr std::uint32_t kTextColour = 0xFE141414;

    MAirBladder() = default;

    std::wstring GetWindowClassName() const override { return L"VellumAirBladder"; }

    // Creates the hidden window owned by `owner` and loads the skin's
    // bubble pictures and the toolkit's embedded face.
    bool Create(HWND owner);

    bool LoadBKImage(const std::wstring& file);
    bool LoadBKImage(unsigned resourceId, const std::wstring& type);
    bool LoadArrowLImage(const std::wstring& file);
    bool LoadArrowRImage(const std::wstring& file);
    bool LoadArrowTImage(const std::wstring& file);
    void SetBackMode(int mode, int value);

    // Shows `text` placed by `mode` from `point` (screen). The same text,
    // point, type and mode again change nothing while the bubble shows;
    // anything new (or a hidden bubble) moves and refits the window and
    // restarts the hide timer. False for an empty
    // text or a mode that places nothing (the bubble is then hidden).
    bool SetAirBladderMsg(const std::wstring& text, Point point, int type, int mode);
    // The window rect for the text's size by mode; empty for an unknown
    // mode or a text too short for mode 5.
    static Rect FitRect(Point anchor, Size text, int mode);

    const std::wstring& GetText() const { return m_text; }
    Point GetPoint() const { return m_point; }
    int GetType() const { return m_type; }
    int GetMode() const { return m_mode; }
    bool IsTextCentred() const { return m_centred; }

    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawPicture(cairo_surface_t* picture, const Rect& client) override;

private:
    void Fit();

    std::wstring m_text;
    Point m_point;
    int m_type = kTypeDefault;
    int m_mode = kModeBelow;
    bool m_centred = false;
    int m_lines = 1;
    int m_backMode = 1;
    int m_backValue = 18;
    std::wstring m_fontFamily;
    ImagePtr m_back;
    ImagePtr m_arrowLeft;
    ImagePtr m_arrowRight;
    ImagePtr m_arrowTop;
};

} // namespace VellumUI

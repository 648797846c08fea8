// Static text and translucent areas. MText draws its title (optionally with
// one marked substring in another colour, a shadow, wrapping, a filled
// background and a picture at the left) and swallows the wheel, so the
// wheel never scrolls a panel through a label. CArea is a coloured
// rectangle, translucent with a vertical fade or solid with a frame;
// CTextArea is a text on such an area. None of them notifies. UI thread only.
#pragma once

#include "toolkit/controls/ControlState.h"

namespace VellumUI {

class MText : public MControlFont {
public:
    static constexpr std::uint32_t kDefaultMarkColour = 0xFFED801B;
    static constexpr std::uint32_t kDefaultShadowColour = 0xFF505050;
    static constexpr std::uint32_t kDefaultBackColour = 0xFF008000;

    // Each stores its values and repaints unless nothing changed.
    void SetMarkText(const std::wstring& mark);
    void SetMarkText(const std::wstring& mark, std::uint32_t argb, int start);
    void SetMarkText(const std::wstring& title, const std::wstring& mark, std::uint32_t argb,
                     int start);
    void SetTitleMarkText(const std::wstring& title, const std::wstring& mark, int start);
    const std::wstring& GetMarkText() const { return m_mark; }
    void EnableTextBack(bool on, std::uint32_t argb);
    void EnableShadow(bool on);
    void EnableMultiLine(bool on);
    void EnableVCenter(bool on);
    // The title's pieces as drawn: the part before the mark, the mark and
    // the rest; the mark is empty when none is drawn.
    struct MarkSplit {
        std::wstring before, mark, after;
    };
    MarkSplit SplitMark() const;

    void SetControlTitle(const std::wstring& text) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlScroll(int, int, Point) override { return true; }
    // Takes the pointer inside, so that the wheel comes here first.
    bool OnControlMouseMove(WPARAM, Point p) override { return m_rect.Contains(p); }

private:
    unsigned Format() const;
    void DrawPiece(cairo_t* cr, const Rect& box, const std::wstring& text, std::uint32_t argb,
                   unsigned format);
    void Changed(bool changed);

    std::wstring m_mark;
    std::uint32_t m_markColour = kDefaultMarkColour;
    int m_markStart = 0;
    bool m_shadow = false;
    std::uint32_t m_shadowColour = kDefaultShadowColour;
    bool m_multiLine = false;
    bool m_vCenter = false;
    bool m_textBack = false;
    std::uint32_t m_backColour = kDefaultBackColour;
};

class CArea : public MControl {
public:
    // Percentages of transparency at the top and bottom rows and the
    // COLORREF colour; repaints.
    void SetTransparent(int startPct, int endPct, std::uint32_t colorref);
    // The frame of a solid area (ARGB); the third argument is unused.
    void SetFrame(bool on, std::uint32_t argb, int unused = 0);
    std::uint32_t GetColor() const { return m_colour; }

    void DrawControl(cairo_t* dc, const Rect& rect) override;

protected:
    void DrawArea(cairo_t* cr);

    std::uint32_t m_colour = 0xFFFFFF;
    int m_startPct = 80;
    int m_endPct = 80;
    bool m_vertical = true;
    bool m_frame = false;
    std::uint32_t m_frameColour = 0xFF050505;
};

// A text over a translucent or framed area.
class CTextArea : public MControlFont {
public:
    void SetTransparent(int startPct, int endPct, std::uint32_t colorref);
    void SetFrame(bool on, std::uint32_t argb);

    void DescribeAccessible(AccessibleNode& node) const override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;

private:
    std::uint32_t m_colour = 0xFFFFFF;
    int m_startPct = 80;
    int m_endPct = 80;
    bool m_frame = false;
    std::uint32_t m_frameColour = 0xFF050505;
};

// Draws `colorref` over `rect` of the surface `cr` draws on: faded from
// startPct to endPct transparency, or solid (with an optional frame).
void DrawTranslucentArea(cairo_t* cr, const Rect& rect, std::uint32_t colorref, int startPct,
                         int endPct, bool frame, std::uint32_t frameArgb);

} // namespace VellumUI

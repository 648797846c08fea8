/*
 * Draws text labels and filled areas. The MText setters store their values and repaint only when
 * one of them changed. DrawControl rebuilds its cached picture only while the update flag is
 * clear: a background, an optional picture at the left, then the title, either whole or split
 * around the mark and drawn as three left-aligned pieces with the mark in its own colour.
 * DrawTranslucentArea fills a rect with a row-by-row alpha gradient, or solidly with an optional
 * frame. CArea paints it straight into the target, while CTextArea caches it together with
 * multi-line text.
 */
#include "toolkit/controls/MText.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace VellumUI {

namespace {

// Space between the picture at the left and the text.
constexpr int kImageGap = 5;
// Gaps around the marked piece.
constexpr int kMarkGapBefore = 2;
// Space between the mark and the text after it.
constexpr int kMarkGapAfter = 4;

} // namespace

void MText::Changed(bool changed) {
    // Each setter passes its own comparison, so setting equal values costs no repaint.
    if (changed) {
        UpdateControl(true);
    }
}

void MText::SetMarkText(const std::wstring& mark) {
    const bool changed = mark != m_mark;
    m_mark = mark;
    Changed(changed);
}

// This overload leaves the title as it is.
void MText::SetMarkText(const std::wstring& mark, std::uint32_t argb, int start) {
    const bool changed = mark != m_mark || argb != m_markColour || start != m_markStart;
    m_mark = mark;
    m_markColour = argb;
    m_markStart = start;
    Changed(changed);
}

void MText::SetMarkText(const std::wstring& title, const std::wstring& mark, std::uint32_t argb,
                        int start) {
    const bool changed =
        title != m_title || mark != m_mark || argb != m_markColour || start != m_markStart;
    m_title = title;
    m_mark = mark;
    m_markColour = argb;
    m_markStart = start;
    Changed(changed);
}

void MText::SetTitleMarkText(const std::wstring& title, const std::wstring& mark, int start) {
    const bool changed = title != m_title || mark != m_mark || start != m_markStart;
    m_title = title;
    m_mark = mark;
    m_markStart = start;
    Changed(changed);
}

void MText::SetControlTitle(const std::wstring& text) {
    const bool changed = text != m_title;
    m_title = text;
    Changed(changed);
}

void MText::EnableTextBack(bool on, std::uint32_t argb) {
    const bool changed = on != m_textBack || argb != m_backColour;
    m_textBack = on;
    m_backColour = argb;
    Changed(changed);
}

void MText::EnableShadow(bool on) {
    const bool changed = on != m_shadow;
    m_shadow = on;
    Changed(changed);
}

void MText::EnableMultiLine(bool on) {
    const bool changed = on != m_multiLine;
    m_multiLine = on;
    Changed(changed);
}

void MText::EnableVCenter(bool on) {
    const bool changed = on != m_vCenter;
    m_vCenter = on;
    Changed(changed);
}

MText::MarkSplit MText::SplitMark() const {
    // No mark, a negative start or a start at or past the title's end leaves the whole title as
    // the first piece.
    if (m_mark.empty() || m_markStart < 0 || static_cast<size_t>(m_markStart) >= m_title.size()) {
        return {m_title, {}, {}};
    }
    // Only the first match at or after the start is marked. Example: "Save all files", mark "all",
    // start 0 gives "Save ", "all", " files".
    const size_t at = m_title.find(m_mark, static_cast<size_t>(m_markStart));
    if (at == std::wstring::npos) {
        return {m_title, {}, {}};
    }
    return {m_title.substr(0, at), m_mark, m_title.substr(at + m_mark.size())};
}

unsigned MText::Format() const {
    int vAlign = m_vAlign;
    // Centring multi-line text overrides the stored vertical alignment; single-line text keeps it.
    if (m_multiLine && m_vCenter) {
        vAlign = DT_VCENTER;
    }
    return (m_multiLine ? kMultiLineFormat : kSingleLineFormat) | AlignmentFormat(m_hAlign, vAlign);
}

void MText::DrawPiece(cairo_t* cr, const Rect& box, const std::wstring& text, std::uint32_t argb,
                      unsigned format) {
    // The shadow is drawn one pixel down and right before the text, so the text lies over it.
    if (m_shadow) {
        const Rect shadow{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
        MRender::DrawTextW(cr, shadow, text, m_shadowColour, GetDrawFont(), format);
    }
    MRender::DrawTextW(cr, box, text, argb, GetDrawFont(), format);
}

void MText::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            if (m_textBack) {
                MRender::DrawColor(cr, m_rect, m_backColour);
            }
            int x0 = m_rect.left;
            // The first frame is centred vertically, and the text starts after it plus the gap: a
            // 16-wide frame moves the text to left + 21.
            if (m_image && m_frameWidth > 0) {
                DrawStripFrameAt(cr, m_image.get(), m_frameWidth, m_frameHeight, 0,
                                 {m_rect.left, m_rect.top + (m_rect.Height() - m_frameHeight) / 2});
                x0 += m_frameWidth + kImageGap;
            }
            const unsigned format = Format();
            const MarkSplit split = SplitMark();
            if (split.mark.empty()) {
                DrawPiece(cr, {x0, m_rect.top, m_rect.right, m_rect.bottom}, m_title, m_textColour,
                          format);
            } else {
                // Three pieces side by side, measured with the same font.
                const unsigned left = format & ~static_cast<unsigned>(DT_CENTER | DT_RIGHT);
                // Centre and right alignment are removed so each piece starts at its own x, and
                // the widths are measured with the same format.
                const int wBefore = MRender::GetTextBounds(GetDrawFont(), left, split.before).cx;
                const int wMark = MRender::GetTextBounds(GetDrawFont(), left, split.mark).cx;
                // An empty first piece adds no width, but the gap still does. Example: x0 10 and
                // first piece 40 wide give xMark 52; a mark 30 wide gives xAfter 86.
                const int xMark = x0 + (split.before.empty() ? 0 : wBefore) + kMarkGapBefore;
                const int xAfter = xMark + wMark + kMarkGapAfter;
                DrawPiece(cr, {x0, m_rect.top, m_rect.right, m_rect.bottom}, split.before,
                          m_textColour, left);
                DrawPiece(cr, {xMark, m_rect.top, m_rect.right, m_rect.bottom}, split.mark,
                          m_markColour, left);
                DrawPiece(cr, {xAfter, m_rect.top, m_rect.right, m_rect.bottom}, split.after,
                          m_textColour, left);
            }
        }
    }
    // The cache is copied on every draw, rebuilt or not.
    DrawMemDC(dc);
}

// Areas.

void DrawTranslucentArea(cairo_t* cr, const Rect& rect, std::uint32_t colorref, int startPct,
                         int endPct, bool frame, std::uint32_t frameArgb) {
    // Any non-zero percentage selects the gradient, and then the frame is not drawn.
    if (startPct != 0 || endPct != 0) {
        // The colour, row by row with the row's alpha, through `cr` (so
        // within its clip). A one-pixel repeated picture of the colour
        // composites exactly as a picture of the whole area would.
        Surface colour = Surface::CreateARGB32(1, 1);
        // If the one-pixel picture cannot be made, nothing is drawn.
        if (!colour) {
            return;
        }
        {
            Context fc(colour.Get());
            MRender::SetSourceArgb(fc.Get(), MRender::ArgbFromColorref(colorref, 0xFF));
            cairo_paint(fc.Get());
        }
        cairo_surface_flush(colour.Get());
        double clipTop = 0, clipBottom = 0, unused = 0;
        // Only rows inside the clip are painted. Example: rect top 100, 50 rows, clip 120 to 130
        // gives rows 20 up to 30.
        cairo_clip_extents(cr, &unused, &clipTop, &unused, &clipBottom);
        const int rows = rect.Height();
        const int first = std::max(0, static_cast<int>(std::floor(clipTop)) - rect.top);
        const int last = std::min(rows, static_cast<int>(std::ceil(clipBottom)) - rect.top);
        cairo_save(cr);
        cairo_set_source_surface(cr, colour.Get(), rect.left, rect.top);
        // Repeating the single pixel makes it cover every row at any position.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
        for (int i = first; i < last; ++i) {
            cairo_save(cr);
            cairo_rectangle(cr, rect.left, rect.top + i, rect.Width(), 1);
            cairo_clip(cr);
            // Each row gets its own alpha from TransitionAlpha, scaled from 0–255 to 0–1.
            cairo_paint_with_alpha(cr, MRender::TransitionAlpha(i, rows, startPct, endPct) / 255.0);
            cairo_restore(cr);
        }
        cairo_restore(cr);
        return;
    }
    if (frame) {
        // The frame colour fills the whole rect and the area colour is filled one pixel in,
        // leaving a one-pixel border.
        MRender::DrawColor(cr, rect, frameArgb);
        MRender::FillSolidRect(cr, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1},
                               colorref);
    } else {
        MRender::FillSolidRect(cr, rect, colorref);
    }
}

// Unlike the MText setters, this repaints even when nothing changed.
void CArea::SetTransparent(int startPct, int endPct, std::uint32_t colorref) {
    m_startPct = startPct;
    m_endPct = endPct;
    m_colour = colorref;
    UpdateControl(true);
}

// The third argument is ignored.
void CArea::SetFrame(bool on, std::uint32_t argb, int) {
    m_frame = on;
    m_frameColour = argb;
    UpdateControl(true);
}

void CArea::DrawArea(cairo_t* cr) {
    DrawTranslucentArea(cr, m_rect, m_colour, m_startPct, m_endPct, m_frame, m_frameColour);
}

void CArea::DrawControl(cairo_t* dc, const Rect&) {
    // Drawn straight into the window's picture: a fill costs little more
    // than copying it, and a cache of it would hold as many bytes as the
    // area has pixels for as long as the window lives.
    DrawArea(dc);
}

void CTextArea::SetTransparent(int startPct, int endPct, std::uint32_t colorref) {
    m_startPct = startPct;
    m_endPct = endPct;
    m_colour = colorref;
    UpdateControl(true);
}

void CTextArea::SetFrame(bool on, std::uint32_t argb) {
    m_frame = on;
    m_frameColour = argb;
    UpdateControl(true);
}

void CTextArea::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        // Area and text are cached together, and the text is always drawn with the multi-line
        // format.
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            DrawTranslucentArea(cr, m_rect, m_colour, m_startPct, m_endPct, m_frame, m_frameColour);
            MRender::DrawTextW(cr, m_rect, m_title, m_textColour, GetDrawFont(),
                               kMultiLineFormat | AlignmentFormat(m_hAlign, m_vAlign));
        }
    }
    DrawMemDC(dc);
}

} // namespace VellumUI

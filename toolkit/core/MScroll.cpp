/*
 * A scroll bar control that turns a position, a page and a maximum into a thumb rectangle along
 * its axis, and turns thumb drags back into a position. Layout does the mapping in one of two
 * ranges. In the plain range the position runs from 0 to max. In the pixel range it runs from 0 to
 * max minus the bar's length. SetRange and SetRangeEx pick the range and record it in m_pixelMode,
 * which MoveRange, ScrollRow and SetScrollFinalPos read later. The mouse handlers drive MoveRange,
 * which moves the thumb, recomputes m_pos and sends kNotifyScrollPos, while the vertical and
 * horizontal bars draw from a four-frame strip that EnsureStrip loads on first paint.
 */
#include "toolkit/core/MScroll.h"

#include "toolkit/core/ArtScale.h"
#include "toolkit/core/PaintManager.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

namespace {

// The thumb is never shorter than this, unless the track is too short.
constexpr int kMinThumb = 100;
constexpr int kShortTrackAllowance = 50;
// Three-slice ends of the strip frames.
constexpr int kSliceEnd = 6;
constexpr std::uint32_t kHorizontalTrackLine = 0xC8141414;
constexpr int kStripFrames = 4;

} // namespace

MScroll::MScroll(bool vertical) : m_vertical(vertical) {}

bool MScroll::PtInRect(Point p) const {
    // A hidden bar reports no hit even for a point inside its rect.
    return m_barVisible && MControlFont::PtInRect(p);
}

void MScroll::SetControlRect(const Rect& rect) {
    MControlFont::SetControlRect(rect);
    Relayout();
}

// The thumb spans the bar's full width across the axis; only its start and length along the axis
// vary.
void MScroll::PlaceThumb(int start, int length) {
    if (m_vertical) {
        m_thumb = {m_rect.left, start, m_rect.right, start + length};
    } else {
        m_thumb = {start, m_rect.top, start + length, m_rect.bottom};
    }
}

void MScroll::Layout(bool pixelRange) {
    const int len = Length();
    // Auto page example: with length 500 and max 8000, 500*10 is less than 8000, so the page
    // becomes 800; with max 3000 the page stays 500. The product is taken in long long so that ten
    // times a long bar cannot overflow int.
    if (m_autoPage) {
        m_page = len;
        if (static_cast<long long>(len) * 10 < m_max) {
            m_page = m_max / 10;
        }
    }
    // The bar shows only while the page is smaller than the range, that is, while there is
    // something to scroll.
    m_barVisible = m_page < m_max;
    if (m_max <= 0 || len <= 0) {
        m_thumb = Rect{};
        return;
    }
    const int track = len - 2 * m_margin;
    // Example: length 500, margin 10, page 100 and max 1000 give a track of 480 and a proportional
    // thumb of 48. That is raised to kMinThumb 100 because the track minus 50 (430) exceeds 100.
    // The final clamp keeps the thumb between 1 and the bar length.
    int thumb =
        std::max(m_margin / 2, static_cast<int>(static_cast<double>(m_page) / m_max * track));
    if (thumb < kMinThumb) {
        thumb =
            (track - kShortTrackAllowance <= kMinThumb) ? track - kShortTrackAllowance : kMinThumb;
    }
    thumb = std::clamp(thumb, 1, std::max(1, len));
    const int range = pixelRange ? m_max - len : m_max;
    const int travel = track - thumb;
    // Continuing the example with the plain range 1000 and a travel of 380, position 500 puts the
    // thumb 190 px past the leading margin.
    int start = Start() + m_margin;
    if (range > 0 && travel > 0) {
        start += static_cast<int>(static_cast<double>(m_pos) / range * travel);
    }
    start = std::max(start, Start() + m_margin);
    // The start is held between the leading margin and one and a half margins before the end.
    start = std::min(start, End() - m_margin * 3 / 2);
    // When the thumb would run past the bar's end it is pulled back, and m_pos is recomputed from
    // the new start so the stored position matches what is drawn.
    if (start + thumb > End()) {
        start = End() - thumb;
        if (travel > 0) {
            m_pos = static_cast<int>(static_cast<long long>(start - Start() - m_margin) * range /
                                     travel);
        }
    }
    PlaceThumb(start, thumb);
}

void MScroll::SetRange() {
    m_pixelMode = false;
    Layout(false);
}

void MScroll::SetRangeEx() {
    m_pixelMode = true;
    Layout(true);
}

int MScroll::MoveRange(int delta) {
    const int len = ThumbLength();
    const int low = Start() + m_margin;
    const int high = End() - m_margin - len;
    const int from = ThumbStart();
    // The max keeps the clamp valid when the thumb is longer than the space between the margins,
    // pinning the thumb at low.
    const int to = std::clamp(from + delta, low, std::max(low, high));
    PlaceThumb(to, len);
    const int range = m_pixelMode ? m_max - Length() : m_max;
    const int travel = Length() - 2 * m_margin - len;
    // This is the inverse of Layout's mapping: with a travel of 380 and a range of 1000, a thumb
    // 190 px past low gives position 500. Zero travel gives 0.
    m_pos = travel > 0 ? static_cast<int>(static_cast<long long>(to - low) * range / travel) : 0;
    m_pos = std::clamp(m_pos, 0, std::max(0, range));
    UpdateControl(true);
    // m_changing is true only while the notification is being sent.
    m_changing = true;
    SendMessageW(kNotifyScrollPos, static_cast<WPARAM>(m_pos), 0);
    m_changing = false;
    // Returns how far the thumb actually moved, which can be less than delta at either end; the
    // drag handler adds this to its anchor.
    return to - from;
}

void MScroll::SetScrollInfo(int max, int position, int page, int step) {
    m_max = std::max(0, max);
    // The position is clamped into the new range before SetScrollSize lays the bar out again.
    m_pos = std::clamp(position, 0, m_max);
    SetScrollSize(page, step);
}

void MScroll::SetScrollMaxRange(int max) {
    m_max = std::max(0, max);
    m_pos = std::min(m_pos, m_max);
    Relayout();
    UpdateControl(true);
}

void MScroll::SetScrollSize(int page, int step) {
    // A zero page or step keeps the current value. An explicit page turns off the automatic page
    // that Layout derives from the length.
    if (page != 0) {
        m_page = page;
        m_autoPage = false;
    }
    if (step != 0) {
        m_step = step;
    }
    Relayout();
    UpdateControl(true);
}

void MScroll::SetScrollCurrentPos(int position) {
    m_pos = std::clamp(position, 0, m_max);
    SetRange();
    UpdateControl(true);
}

void MScroll::SetScrollCurrentPosEx(int position) {
    // In the pixel range the last position is max minus the bar length; for example, max 2000 and
    // length 500 allow 0 to 1500.
    m_pos = std::clamp(position, 0, std::max(0, m_max - Length()));
    SetRangeEx();
    UpdateControl(true);
}

void MScroll::SetScrollFinalPos() {
    m_pos = m_pixelMode ? std::max(0, m_max - Length()) : m_max;
    Relayout();
    UpdateControl(true);
}

bool MScroll::ScrollRow(int rows) {
    const int limit = m_pixelMode ? std::max(0, m_max - Length()) : m_max;
    // Moves by rows times m_step, clamped to the range of the current mode. Returns false when the
    // clamp leaves the position unchanged, as at either end.
    const int next = std::clamp(m_pos + rows * m_step, 0, limit);
    if (next == m_pos) {
        return false;
    }
    m_pos = next;
    Relayout();
    UpdateControl(true);
    return true;
}

bool MScroll::OnControlMouseMove(WPARAM, Point p) {
    if (!m_barVisible || !m_enabled) {
        return false;
    }
    // m_thumbState 2 is a drag in progress, set when the button goes down on the thumb.
    if (m_thumbState == 2) {
        const int now = m_vertical ? p.y : p.x;
        // Adding only the distance MoveRange achieved keeps the anchor on the same spot of the
        // thumb. After the thumb stops at an end, moving the pointer back moves the thumb only
        // once the pointer passes that spot again.
        m_anchor += MoveRange(now - m_anchor);
        return true;
    }
    const bool overBar = m_rect.Contains(p);
    const bool overThumb = m_thumb.Contains(p);
    // Repaints only when hover over the bar or the thumb changes, setting state 1 over the thumb
    // and 0 elsewhere.
    if (overBar != m_hoverBar || overThumb != m_hoverThumb) {
        m_hoverBar = overBar;
        m_hoverThumb = overThumb;
        m_thumbState = overThumb ? 1 : 0;
        UpdateControl(true);
    }
    return overBar;
}

bool MScroll::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_barVisible || !m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    const int at = m_vertical ? p.y : p.x;
    if (m_thumb.Contains(p)) {
        m_thumbState = 2;
        m_anchor = at;
        UpdateControl(true);
        return true;
    }
    // One page toward the pointer.
    const int track = Length() - 2 * m_margin;
    // A page in pixels is the track scaled by page/max: track 480, page 100 and max 1000 give 48
    // px.
    const int page =
        m_max > 0 ? static_cast<int>(static_cast<long long>(track) * m_page / m_max) : 0;
    MoveRange(at < ThumbStart() ? -page : page);
    return true;
}

bool MScroll::OnControlLButtonUp(WPARAM, Point p) {
    // Only a drag ends here; the state afterwards depends on whether the pointer is still over the
    // thumb.
    if (m_thumbState != 2) {
        return false;
    }
    m_hoverThumb = m_thumb.Contains(p);
    m_thumbState = m_hoverThumb ? 1 : 0;
    UpdateControl(true);
    return true;
}

bool MScroll::EnsureStrip() {
    // Loading is tried once. After a failed attempt m_stripTried keeps later paints from retrying,
    // and without a manager nothing is tried.
    if (m_image || m_stripTried || !m_manager) {
        return m_image != nullptr;
    }
    m_stripTried = true;
    const std::wstring skinStrip = m_vertical ? L"img_scroll_v.png" : L"img_scroll_h.png";
    const unsigned id = m_vertical ? m_manager->GetScrollVID() : m_manager->GetScrollHID();
    // The embedded strips exist at 1x only: on a dense screen the skin's
    // copy of them, which has its 2x picture, comes first.
    const ImgResInfo* info = GetArtScale() >= kLargestArtScale
                                 ? m_manager->AddImgResInfo(skinStrip, kStripFrames)
                                 : nullptr;
    // The fallback order is the resource id in two lookups, then the skin file by name.
    if (!info && id) {
        info = m_manager->AddImgResInfo(id, L"PNG", kStripFrames, false);
    }
    if (!info && id) {
        info = m_manager->AddImgResInfo(id, L"PNG", kStripFrames, true);
    }
    if (!info) {
        info = m_manager->AddImgResInfo(skinStrip, kStripFrames);
    }
    if (info) {
        TakeImage(*info);
    }
    return m_image != nullptr;
}

void CScrollVertical::DrawControl(cairo_t* dc, const Rect&) {
    if (!m_barVisible || !EnsureStrip()) {
        return;
    }
    cairo_surface_t* strip = m_image.get();
    // The strip's four frames lie side by side. Frame 0 is the track, 1 is the hovered thumb, and
    // 2 is the thumb otherwise, including while dragging. The fixed ends are kSliceEnd pixels at
    // top and bottom.
    const int frameW = GetImageSize(strip).cx / kStripFrames;
    const int frameH = GetImageSize(strip).cy;
    auto threeSlice = [&](int frame, const Rect& dest) {
        const int sx = frame * frameW;
        MRender::DrawImageFrameMID(dc, strip, dest, sx, 0, frameW, frameH, 0, kSliceEnd, 0,
                                   kSliceEnd);
    };
    threeSlice(0, m_rect);
    threeSlice(m_thumbState == 1 ? 1 : 2, m_thumb);
}

void CScrollHorizontal::DrawControl(cairo_t* dc, const Rect&) {
    if (!m_barVisible) {
        return;
    }
    // The track is a one-pixel line through the middle. It is drawn before the strip check so it
    // shows even when no strip loads.
    const int middle = (m_rect.top + m_rect.bottom) / 2;
    MRender::DrawLine(dc, {m_rect.left, middle}, {m_rect.right - 1, middle}, kHorizontalTrackLine);
    if (!EnsureStrip()) {
        return;
    }
    cairo_surface_t* strip = m_image.get();
    const int rowW = GetImageSize(strip).cx;
    // Here the frames are stacked as rows and only the thumb is drawn from them: row 1 at rest, 2
    // hovered, 3 dragged. The fixed ends are kSliceEnd pixels at left and right.
    const int rowH = GetImageSize(strip).cy / kStripFrames;
    const int row = m_thumbState == 2 ? 3 : m_thumbState == 1 ? 2 : 1;
    MRender::DrawImageFrameMID(dc, strip, m_thumb, 0, row * rowH, rowW, rowH, kSliceEnd, 0,
                               kSliceEnd, 0);
}

} // namespace VellumUI

/*
 * Maps an integer value to a thumb position on a track and back, and draws a progress bar and a
 * row of level marks. MSlider keeps m_offset and m_thumb in step with m_value through PlaceThumb.
 * It moves the value from a drag, a click on the track, the wheel or the arrow keys, notifying the
 * parent as it does. MProgress stretches a background image and crops a foreground image to the
 * filled fraction, with an optional percentage. MLevelCtrl splits its width into equal marks,
 * lights those up to the level, and picks a level from where it is clicked.
 */
#include "toolkit/controls/MSlider.h"

#include "toolkit/core/PaintManager.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

namespace {

// Where the track's halves go inside the slider.
constexpr int kTrackLeft = 12;
constexpr int kTrackRightMargin = 20;
constexpr int kFilledLeft = 10;
// The filled part reaches this many pixels past the thumb offset.
constexpr int kFilledExtra = 10;
constexpr int kTrackTop = 15;
// The value text sits in the bottom band of the slider.
constexpr int kTextBand = 20;
constexpr std::uint32_t kSliderText = 0xFF050505;
// MLevelCtrl: the filled and the empty level marks.
constexpr std::uint32_t kLevelOn = 0xFF285055;
constexpr std::uint32_t kLevelOff = 0xFF3A3A3A;
// Pixels left empty at the right of each level mark.
constexpr int kLevelGap = 2;

int Width(const ImagePtr& i) {
    return i ? GetImageSize(i.get()).cx : 0;
}
int Height(const ImagePtr& i) {
    return i ? GetImageSize(i.get()).cy : 0;
}

} // namespace

MSlider::MSlider() {
    m_textColour = kSliderText;
    m_hAlign = 1;
    // Focus matters here: the arrow keys act only while m_focused is set.
    m_tabStop = true;
}

// The offset is span × (value − min) / (max − min), computed in 64 bits. For example, span 200,
// range 0–100 and value 25 give 50. An empty range or a zero span leaves the thumb at the left
// edge.
void MSlider::PlaceThumb() {
    const int span = GetSpan();
    m_offset = 0;
    if (m_max > m_min && span > 0) {
        m_offset =
            static_cast<int>(static_cast<long long>(span) * (m_value - m_min) / (m_max - m_min));
        m_offset = std::clamp(m_offset, 0, span);
    }
    m_thumb = {m_rect.left + m_offset, m_rect.top, m_rect.left + m_offset + m_thumbWidth,
               m_rect.top + m_thumbHeight};
}

bool MSlider::PtInRect(Point p) const {
    // While dragging (state 2), the slider claims every point, so the drag goes on outside its
    // rect.
    return m_visible && (m_thumbState == 2 || MControlFont::PtInRect(p));
}

void MSlider::SetControlRect(const Rect& rect) {
    MControlFont::SetControlRect(rect);
    // The span depends on the rect, so the thumb is placed again.
    PlaceThumb();
}

int MSlider::SetProgress(int value) {
    // Values above m_max are cut to m_max. Negative or unchanged values return the current value
    // without a repaint, an accessibility event or a scroll message.
    if (value > m_max) {
        value = m_max;
    }
    if (value < 0 || value == m_value) {
        return m_value;
    }
    m_value = value;
    PlaceThumb();
    UpdateControl(true);
    NotifyAccessible(AccessibleEvent::ValueChanged);
    return m_value;
}

bool MSlider::SetThumbImage(const std::wstring& file) {
    if (!m_manager) {
        return false;
    }
    // The thumb comes from the manager's cache as a kThumbFrames strip, and its per-frame size
    // becomes the thumb size.
    const ImgResInfo* info = m_manager->AddImgResInfo(file, kThumbFrames);
    if (!info) {
        return false;
    }
    m_thumbImage = info->image;
    m_thumbWidth = info->frameWidth;
    m_thumbHeight = info->frameHeight;
    PlaceThumb();
    UpdateControl(true);
    return true;
}

bool MSlider::SetImage(const std::wstring& file, int) {
    // The track is one picture of two halves, not a strip.
    return MControlFont::SetImage(file, 1);
}

void MSlider::SetShowText(bool on) {
    if (on != m_showText) {
        m_showText = on;
        UpdateControl(true);
    }
}

// Maps pointer x over range+1 steps. For example, span 100 and range 0–9 with x 55 pixels in give
// 550 / 100 = 5, which PlaceThumb then puts at offset 100 × 5 / 9 = 55.
void MSlider::MoveThumbPos(Point p) {
    const int span = GetSpan();
    if (span <= 0) {
        return;
    }
    const long long product = static_cast<long long>(p.x - m_rect.left) * (m_max - m_min + 1);
    const int value =
        std::clamp(static_cast<int>(m_min + product / span), m_min, std::max(m_min, m_max));
    if (value == m_value) {
        return;
    }
    m_value = value;
    PlaceThumb();
    // At or left of the track start, the thumb is pinned to the left edge whatever PlaceThumb
    // computed.
    if (product < 1) {
        m_offset = 0;
        m_thumb = {m_rect.left, m_rect.top, m_rect.left + m_thumbWidth, m_rect.top + m_thumbHeight};
    }
    UpdateControl(true);
    NotifyAccessible(AccessibleEvent::ValueChanged);
    // The parent receives the new value as wParam.
    SendMessageW(kNotifyScrollPos, static_cast<WPARAM>(m_value), 0);
}

void MSlider::SetControlFocus(bool focus) {
    MControlFont::SetControlFocus(focus);
    // Mirrored locally, because the key handler tests it.
    m_focused = focus;
}

// A drag moves the value and consumes the move. Otherwise the thumb's state toggles between 0
// (normal) and 1 (over the thumb), repainting only on a change.
bool MSlider::OnControlMouseMove(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    if (m_thumbState == 2) {
        MoveThumbPos(p);
        return true;
    }
    const int state = m_thumb.Contains(p) ? 1 : 0;
    if (state != m_thumbState) {
        m_thumbState = state;
        UpdateControl(true);
    }
    return m_rect.Contains(p);
}

bool MSlider::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    m_focused = true;
    // A press on the thumb starts a drag. A press elsewhere jumps the value first, and then starts
    // a drag only if the moved thumb now lies under the pointer.
    if (m_thumb.Contains(p)) {
        m_thumbState = 2;
        MoveThumbPos(p);
    } else {
        MoveThumbPos(p);
        if (m_thumb.Contains(p)) {
            m_thumbState = 2;
        }
    }
    UpdateControl(true);
    return true;
}

bool MSlider::OnControlLButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    // Releasing ends any drag. kNotifyClick is sent on every release while the control is enabled,
    // even outside it and even when the value didn't change.
    m_thumbState = m_thumb.Contains(p) ? 1 : 0;
    UpdateControl(true);
    SendMessageW(kNotifyClick, 0, 0);
    return true;
}

void MSlider::Step(int delta) {
    // The value is kept within m_min … m_max, and the parent is notified only when it actually
    // changed.
    const int value = std::clamp(m_value + delta, m_min, std::max(m_min, m_max));
    if (value == m_value) {
        return;
    }
    SetProgress(value);
    SendMessageW(kNotifyClick, 0, 0);
}

bool MSlider::OnControlScroll(int, int direction, Point) {
    if (m_enabled) {
        // Direction 1 steps down and any other direction steps up. The scroll is consumed even
        // when the slider is disabled.
        Step(direction == 1 ? -1 : 1);
    }
    return true;
}

bool MSlider::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    // The arrows step the focused slider as the wheel does. Kept on purpose
    // beyond a mouse-and-wheel slider, for full keyboard operation.
    if (m_enabled && m_focused && modifiers == 0) {
        // Left and down decrease and right and up increase. Any other key, or any modifier, goes
        // to the base handler.
        if (key == VK_LEFT || key == VK_DOWN) {
            Step(-1);
            return true;
        }
        if (key == VK_RIGHT || key == VK_UP) {
            Step(1);
            return true;
        }
    }
    return MControlFont::OnControlKeyDown(key, repeat, modifiers);
}

void MSlider::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            // The track image has two stacked halves. The bottom half (source y = half) is
            // stretched as the empty track over the rect width minus kTrackRightMargin.
            const int half = Height(m_image) / 2;
            const int trackW = Width(m_image);
            if (m_image && half > 0) {
                MRender::DrawImage(cr, m_image.get(),
                                   {m_rect.left + kTrackLeft, m_rect.top + kTrackTop,
                                    m_rect.left + kTrackLeft + m_rect.Width() - kTrackRightMargin,
                                    m_rect.top + kTrackTop + half},
                                   0, half, trackW, half);
            }
            // The filled part and the thumb are drawn only with a thumb image and a non-empty
            // range.
            if (m_thumbImage && m_min < m_max) {
                // The filled part is not scaled: an offset of 50 copies 60 source pixels to 60
                // destination pixels, capped at the image width.
                const int filled = std::min(trackW, m_offset + kFilledExtra);
                if (m_image && half > 0 && filled > 0) {
                    MRender::DrawImage(cr, m_image.get(),
                                       {m_rect.left + kFilledLeft, m_rect.top + kTrackTop,
                                        m_rect.left + kFilledLeft + filled,
                                        m_rect.top + kTrackTop + half},
                                       0, 0, filled, half);
                }
                // The thumb shows frame 1 when hovered or dragged, and frame 0 otherwise.
                DrawStripFrameAt(cr, m_thumbImage.get(), m_thumbWidth, m_thumbHeight,
                                 m_thumbState != 0 ? 1 : 0, {m_thumb.left, m_thumb.top});
            }
            if (m_showText) {
                // The title is followed by the value's digits, centred in the bottom band.
                const std::wstring text = m_title + std::to_wstring(m_value);
                MRender::DrawTextW(
                    cr, {m_rect.left, m_rect.bottom - kTextBand, m_rect.right, m_rect.bottom}, text,
                    m_textColour, GetDrawFont(), kSingleLineFormat | DT_CENTER | DT_VCENTER);
            }
        }
    }
    DrawMemDC(dc);
}

// MProgress.

bool MProgress::SetBackGroundImage(const std::wstring& file) {
    // Loaded straight from the skin folder; the control repaints even when loading fails.
    m_back = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    UpdateControl(true);
    return m_back != nullptr;
}

bool MProgress::SetForeGroundImage(const std::wstring& file) {
    m_fore = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    UpdateControl(true);
    return m_fore != nullptr;
}

void MProgress::SetProgress(int value) {
    // Kept within 0 … m_max. Only a real change repaints and notifies.
    value = std::clamp(value, 0, std::max(0, m_max));
    if (value != m_value) {
        m_value = value;
        UpdateControl(true);
        NotifyAccessible(AccessibleEvent::ValueChanged);
    }
}

void MProgress::SetMaxProgress(int max) {
    // A negative maximum becomes 0, and the current value is cut down to fit.
    m_max = std::max(0, max);
    m_value = std::min(m_value, m_max);
    UpdateControl(true);
}

void MProgress::EnableShowText(bool on) {
    m_showText = on;
    UpdateControl(true);
}

void MProgress::SetRun(bool run) {
    // Only stores the flag and repaints; the drawing here doesn't read it.
    m_running = run;
    UpdateControl(true);
}

void MProgress::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            if (m_back) {
                MRender::DrawImage(cr, m_back.get(), m_rect, 0, 0, Width(m_back), Height(m_back));
            }
            // For example, width 200, value 30 and max 120 give 50 filled pixels.
            const int filled =
                m_max > 0
                    ? static_cast<int>(static_cast<long long>(m_rect.Width()) * m_value / m_max)
                    : 0;
            if (m_fore && filled > 0) {
                // The foreground source is cropped in proportion, so a 400-pixel image at 50 of
                // 200 reads 100 source pixels, and never fewer than 1.
                const int srcW = Width(m_fore) * filled / m_rect.Width();
                MRender::DrawImage(cr, m_fore.get(),
                                   {m_rect.left, m_rect.top, m_rect.left + filled, m_rect.bottom},
                                   0, 0, std::max(1, srcW), Height(m_fore));
            }
            if (m_showText) {
                // Integer division: 30 of 120 shows 25%.
                const int percent = m_max > 0 ? m_value * 100 / m_max : 0;
                MRender::DrawTextW(cr, m_rect, std::to_wstring(percent) + L"%", m_textColour,
                                   GetDrawFont(), kSingleLineFormat | DT_CENTER | DT_VCENTER);
            }
        }
    }
    DrawMemDC(dc);
}

// MLevelCtrl.

void MLevelCtrl::SetRangeValue(int count) {
    // At least one mark. The current level is cut to the last mark.
    m_count = std::max(1, count);
    m_level = std::min(m_level, m_count - 1);
    UpdateControl(true);
}

void MLevelCtrl::SetLevelValue(int level) {
    level = std::clamp(level, 0, m_count - 1);
    if (level != m_level) {
        m_level = level;
        UpdateControl(true);
    }
}

bool MLevelCtrl::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p) || m_rect.Width() <= 0) {
        return false;
    }
    // For example, width 100 with 5 marks, clicked 37 pixels in, gives level 37 × 5 / 100 = 1. The
    // parent gets the resulting level as wParam.
    SetLevelValue((p.x - m_rect.left) * m_count / m_rect.Width());
    SendMessageW(kNotifyClick, static_cast<WPARAM>(m_level), 0);
    return true;
}

void MLevelCtrl::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            // Marks use integer widths, so any remainder of the width stays unpainted at the
            // right. Marks 0 through m_level are lit.
            const int w = m_rect.Width() / m_count;
            for (int i = 0; i < m_count; ++i) {
                const int left = m_rect.left + i * w;
                MRender::DrawColor(cr, {left, m_rect.top, left + w - kLevelGap, m_rect.bottom},
                                   i <= m_level ? kLevelOn : kLevelOff);
            }
        }
    }
    DrawMemDC(dc);
}

} // namespace VellumUI

/*
 * Implements input, caching and painting for the button family. Mouse handlers move m_state
 * between normal, hover and pressed, and each handler compares the state before and after through
 * NoteHover so that subclasses hear when the button enters or leaves hover. A release inside after
 * a press inside calls the virtual OnClicked. DrawControl builds one cache with CellCount() cells
 * through the virtual DrawCell, then shows the cell that PaintCell() picks. Subclasses therefore
 * change only those hooks: CImageButton and CHelpButton drive the window's bubble from
 * OnHoverChanged, and CTimerButton counts manager timer ticks.
 */
#include "toolkit/controls/MButton.h"

#include "toolkit/core/MAirBladder.h"
#include "toolkit/core/PaintManager.h"

#include <cairo.h>

namespace VellumUI {

namespace {

// CImageButton places its icon slightly right of and above the centre.
constexpr int kIconShiftX = 2;
constexpr int kIconShiftY = -4;
// Step of the running check of CTimerButton.
constexpr unsigned kTimerStepMs = 100;

} // namespace

MButton::MButton() = default;

bool MButton::SetIconImage(const std::wstring& file, int frames) {
    if (!m_manager || frames <= 0) {
        return false;
    }
    // The new image is loaded before the old icon is replaced, so a failed load keeps the current
    // icon.
    ImagePtr icon = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    if (!icon) {
        return false;
    }
    const int width = GetImageSize(icon.get()).cx;
    m_icon = std::move(icon);
    m_iconFrames = frames;
    // Integer division gives each frame's width; a 100-pixel strip with 3 frames gives 33-pixel
    // frames.
    m_iconWidth = width / frames;
    m_iconHeight = GetImageSize(m_icon.get()).cy;
    // The icon is drawn into every cached cell, so this change is passed with true, unlike the
    // state-only changes, which pass false.
    UpdateControl(true);
    return true;
}

void MButton::SetState(int state) {
    // Setting the current state again does nothing, so repeated mouse moves do not repaint.
    if (state == m_state) {
        return;
    }
    m_state = state;
    UpdateControl(false);
}

void MButton::SetHandCursor(bool hand) {
    if (m_manager) {
        m_manager->SetCursor(hand ? CursorKind::Hand : CursorKind::Arrow);
    }
}

void MButton::NoteHover(int before) {
    const bool was = before == kStateHover;
    const bool is = m_state == kStateHover;
    // Moving from pressed to normal does not count as a change, because neither state is hover.
    if (was != is) {
        OnHoverChanged(is);
    }
}

void MButton::ShowTitleBubble(bool show, Point anchor, int type, int mode) {
    if (!m_manager || m_title.empty()) {
        return;
    }
    // The anchor is in window coordinates, while the bubble is placed in screen coordinates.
    const Point screen = Manager::GetPlatform()->ClientToScreen(m_manager->GetPaintWnd(), anchor);
    if (show) {
        m_manager->SetAirBladderMsg(m_title, screen, type, mode);
        return;
    }
    // The pointer may have gone straight to another bubble button, which
    // has the bubble now.
    const MAirBladder* bubble = m_manager->GetAirBladder();
    // The bubble is hidden only while it still shows this title at this point.
    if (bubble && bubble->GetText() == m_title && bubble->GetPoint() == screen) {
        m_manager->ShowAirBladder(false, type);
    }
}

void MButton::SetControlEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    // The state is read before the base call so that disabling a hovered button still reports
    // leaving hover.
    const int before = m_state;
    MControlFont::SetControlEnabled(enabled);
    m_state = enabled ? kStateNormal : kStateDisabled;
    if (m_visible) {
        UpdateControl(false);
    }
    NoteHover(before);
}

bool MButton::OnControlMouseMove(WPARAM, Point p) {
    // While the button is pressed, moves are ignored, so the pressed look stays even when the
    // pointer is dragged outside.
    if (!m_enabled || m_state == kStatePressed) {
        return false;
    }
    const bool inside = m_rect.Contains(p);
    SetHandCursor(inside);
    const int before = m_state;
    SetState(inside ? kStateHover : kStateNormal);
    NoteHover(before);
    return inside;
}

bool MButton::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    SetHandCursor(true);
    const int before = m_state;
    // The state is set directly rather than through SetState, so the single UpdateControl call
    // comes after the button-down notification.
    m_state = kStatePressed;
    NoteHover(before);
    SendMessageW(kNotifyButtonDown, 0, 0);
    UpdateControl(false);
    return true;
}

bool MButton::OnControlLButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    const int before = m_state;
    if (m_rect.Contains(p)) {
        SetState(kStateHover);
        NoteHover(before);
        // A click needs the press to have started on this button; a release that only follows a
        // hover never clicks.
        if (before == kStatePressed) {
            OnClicked();
        }
        return true;
    }
    // A release outside cancels the press without a click and leaves the event unhandled.
    SetState(kStateNormal);
    NoteHover(before);
    return false;
}

void MButton::DrawControl(cairo_t* dc, const Rect&) {
    const int cells = CellCount();
    if (!GetUpdate()) {
        // The cache holds all cells side by side; a control 80 pixels wide with 4 cells gets a
        // 320-pixel cache, and cell 2 starts 160 pixels in.
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width() * cells, m_rect.Height())) {
            for (int cell = 0; cell < cells; ++cell) {
                DrawCell(cr, cell, CellRect(m_rect, cell));
            }
        }
    }
    DrawMemDC(dc, PaintCell());
}

void MButton::DrawTitle(cairo_t* cr, int cell, const Rect& at, std::uint32_t colour) {
    if (m_title.empty()) {
        return;
    }
    Rect box = at;
    // A non-empty m_textRect is relative to the cell's top-left corner; an empty one uses the
    // whole cell.
    if (!m_textRect.IsEmpty()) {
        box = {at.left + m_textRect.left, at.top + m_textRect.top, at.left + m_textRect.right,
               at.top + m_textRect.bottom};
    }
    // Taking the cell modulo kStateCount also shifts the switch's pressed-on cell; cell 6 gives 2,
    // the pressed state. The title moves one pixel right and one pixel down.
    if (cell % kStateCount == kStatePressed) {
        box = {box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
    }
    MRender::DrawTextW(cr, box, m_title, colour, GetDrawFont(),
                       kSingleLineFormat | DT_CENTER | DT_VCENTER);
}

void MButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    DrawStripFrame(cr, m_image.get(), m_frameWidth, m_frameHeight, cell, at, m_frameSize);
    DrawTitle(cr, cell, at, cell == kStateDisabled ? kDisabledText : m_textColour);
}

// CImageButton.

void CImageButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    // Image buttons draw their frame at its own size rather than stretched, so the skin sets the
    // button's look.
    DrawStripFrameAt(cr, m_image.get(), m_frameWidth, m_frameHeight, cell, {at.left, at.top});
    if (m_icon) {
        // The icon is centred in the cell and then shifted; a 40-pixel cell with a 20-pixel icon
        // puts it at left + 10 + 2.
        const Point p{at.left + (at.Width() - m_iconWidth) / 2 + kIconShiftX,
                      at.top + (at.Height() - m_iconHeight) / 2 + kIconShiftY};
        DrawStripFrameAt(cr, m_icon.get(), m_iconWidth, m_iconHeight, 0, p);
    }
}

void CImageButton::OnHoverChanged(bool hovered) {
    if (m_bubbleMode == AIRBLADDER_NONE) {
        return;
    }
    // Beside the edge the mode names, centred on the button vertically;
    // the mode doubles as the bubble's type.
    const int edge = m_bubbleMode == AIRBLADDER_RIGHT ? m_rect.right : m_rect.left;
    ShowTitleBubble(hovered, {edge, (m_rect.top + m_rect.bottom) / 2}, m_bubbleMode, m_bubbleMode);
}

// CTextButton.

void CTextButton::SetTextButtonColor(std::uint32_t normal, std::uint32_t hover,
                                     std::uint32_t pressed, std::uint32_t disabled) {
    m_colours[kStateNormal] = normal;
    m_colours[kStateHover] = hover;
    m_colours[kStatePressed] = pressed;
    m_colours[kStateDisabled] = disabled;
    UpdateControl(true);
}

void CTextButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    // CellCount stays at kStateCount here, so cell indexes m_colours directly, from 0 to 3.
    DrawTitle(cr, cell, at, m_colours[cell]);
}

// CHelpButton.

void CHelpButton::OnHoverChanged(bool hovered) {
    // Under the button's top-left corner, placed by the window's bubble
    // mode.
    constexpr int kBelow = 25;
    // Without a manager, the bubble mode falls back to below the anchor.
    ShowTitleBubble(hovered, {m_rect.left, m_rect.top + kBelow}, MAirBladder::kTypeDefault,
                    m_manager ? m_manager->GetAirBladderMode() : MAirBladder::kModeBelow);
}

// CTimerButton.

void CTimerButton::SetRun(bool run) {
    // A timer needs the manager, and repeating the current run state does not restart the count.
    if (!m_manager || run == m_run) {
        return;
    }
    m_run = run;
    // Both counters restart on every start or stop, so each run lasts the full kRunMs.
    m_elapsed = 0;
    m_sinceRepaint = 0;
    if (run) {
        m_manager->SetTimer(this, kTimerKey, kTimerStepMs);
    } else {
        m_manager->KillTimer(this, kTimerKey);
    }
    UpdateControl(true);
}

void CTimerButton::OnControlTimer() {
    if (!m_run) {
        return;
    }
    m_elapsed += kTimerStepMs;
    m_sinceRepaint += kTimerStepMs;
    // At 100 ms per tick, the self-click comes on the 100th tick; the run stops first, then
    // notification 2 is sent.
    if (m_elapsed >= kRunMs) {
        SetRun(false);
        SendMessageW(kNotifyClick, 0, 0);
        return;
    }
    // The test is strictly greater than, so with kRepaintMs at 800 a repaint happens every 9th
    // tick, at 900 ms.
    if (m_sinceRepaint > kRepaintMs) {
        m_sinceRepaint = 0;
        UpdateControl(true);
    }
}

// CSwitchButton.

void CSwitchButton::SetCheck(bool check) {
    // Both the off and on cells are already cached, so a check change only selects another cell
    // and passes false.
    if (check == m_check) {
        return;
    }
    m_check = check;
    UpdateControl(false);
}

void CSwitchButton::OnClicked() {
    m_check = !m_check;
    UpdateControl(false);
    // The new check state travels as the last argument, 1 for on and 0 for off.
    SendMessageW(kNotifyClick, 0, m_check ? 1 : 0);
}

void CSwitchButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    // The strip holds the four off frames, then the four on frames.
    DrawStripFrame(cr, m_image.get(), m_frameWidth, m_frameHeight, cell, at, m_frameSize);
    // Disabled cells of both halves, 3 and 7, use the disabled grey.
    DrawTitle(cr, cell, at, cell % kStateCount == kStateDisabled ? kDisabledText : m_textColour);
}

} // namespace VellumUI

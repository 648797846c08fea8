// Input routing of the paint manager: mouse, wheel, keys, tab order, focus
// and the window drag.
#include "toolkit/core/PaintManager.h"

#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>

namespace VellumUI {

namespace {

// The modifier value handed to key handlers: the bitwise OR of 16 (Shift),
// 17 (Ctrl) and 18 (Alt), so Ctrl alone and Ctrl+Shift both give 17.
constexpr UINT kShiftValue = 16;
constexpr UINT kControlValue = 17;
constexpr UINT kAltValue = 18;
// The point handed with the synthetic move and button-up that end a control's hover or press.
const Point kNowhere{-1, -1};

} // namespace

// Reads Shift, Ctrl and Alt through the platform and ORs their values together. Because the values
// share bits, only Shift alone gives exactly 16, which PreTranslateMessage takes as a backward
// Tab.
UINT PaintManager::ModifierValue() {
    Platform* platform = Manager::GetPlatform();
    UINT value = 0;
    if (platform->GetKeyState(VK_SHIFT)) {
        value |= kShiftValue;
    }
    if (platform->GetKeyState(VK_CONTROL)) {
        value |= kControlValue;
    }
    if (platform->GetKeyState(VK_MENU)) {
        value |= kAltValue;
    }
    return value;
}

// Only messages for this window are looked at. Mouse messages are passed to the tooltip but never
// consumed, and true comes back only for a Tab that MoveTabFocus handled.
bool PaintManager::PreTranslateMessage(const Msg& msg) {
    if (msg.hwnd != m_hwnd) {
        return false;
    }
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        if (m_tooltip) {
            m_tooltip->RelayEvent(msg);
        }
        return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        if (msg.wParam != VK_TAB) {
            return false;
        }
        const UINT modifiers = ModifierValue();
        // Any Ctrl or Alt, with or without Shift, leaves Tab to the controls; Ctrl+Tab, for
        // example, gives 17 and returns false.
        if (modifiers != 0 && modifiers != kShiftValue) {
            return false;
        }
        return MoveTabFocus(modifiers == kShiftValue);
    }
    default:
        return false;
    }
}

// Walks the accessible focus order and wraps at both ends. With 4 entries and focus at index 0,
// backward gives (0 + 4 - 1) % 4 = 3, and forward from 3 gives 0. A focus that is not in the order
// starts at the first entry, or at the last when going backward.
bool PaintManager::MoveTabFocus(bool backward) {
    const std::vector<MControl*> order = m_accessible.FocusOrder();
    if (order.empty()) {
        return false;
    }
    const auto at = std::find(order.begin(), order.end(), m_focus);
    const size_t count = order.size();
    size_t index;
    if (at == order.end()) {
        index = backward ? count - 1 : 0;
    } else {
        const size_t current = static_cast<size_t>(at - order.begin());
        index = backward ? (current + count - 1) % count : (current + 1) % count;
    }
    MControl* next = order[index];
    // With a single entry the focus stays where it is; only a ring that is not yet shown gets
    // turned on, and the Tab is still consumed.
    if (next == m_focus) {
        if (!m_focusRing) {
            SetFocusControl(next, true);
        }
        return true;
    }
    SetFocusControl(next, true);
    return true;
}

// The ring is invalidated both before and after the swap, so the old and the new focus rectangle
// both repaint. A null control clears focus and sends no accessibility event.
void PaintManager::SetFocusControl(MControl* control) {
    if (control == m_focus) {
        return;
    }
    InvalidateFocusRing();
    if (m_focus) {
        m_focus->SetControlFocus(false);
    }
    if (control) {
        control->SetControlFocus(true);
    }
    m_focus = control;
    InvalidateFocusRing();
    if (control) {
        m_accessible.Notify(AccessibleEvent::FocusChanged, control,
                            control->GetAccessibleFocusItem());
    }
}

// The ring is invalidated before its flag changes so the old look is erased. The last invalidation
// runs even when the control already has focus, which is how a change to the ring alone gets
// painted.
void PaintManager::SetFocusControl(MControl* control, bool byKeyboard) {
    if (m_focusRing != byKeyboard) {
        InvalidateFocusRing();
        m_focusRing = byKeyboard;
    }
    SetFocusControl(control);
    InvalidateFocusRing();
}

void PaintManager::OnMouseMove(WPARAM flags, Point p) {
    if (!m_tracking) {
        // Hover and leave reports are asked for once per entry into the window; OnMouseLeave and
        // OnDeactivate reset the flag so the next move asks again.
        m_tracking = GetPlatform()->TrackMouseEvent(m_hwnd, true, true, kHoverTimeMs);
    }
    if (m_dragPending && (flags & MK_LBUTTON)) {
        // No control of this system offers dragging; a pending drag only
        // ends the press.
        m_dragPending = nullptr;
        m_leftPressed = false;
        return;
    }
    // While the pointer stays inside a hover that still accepts it, only that control gets the
    // move and nothing else is hit-tested.
    if (m_children.hover && m_children.hover->PtInRect(p) &&
        m_children.hover->OnCheckMouseResponse(flags, p) && m_tracking) {
        m_children.hover->OnMouseMove(flags, p);
        return;
    }
    ClearTooltip();
    // During a press the hover is kept, so the release reaches the control that took the press.
    if (m_leftPressed || m_rightPressed) {
        return;
    }
    if (!m_tracking) {
        m_children.hover = nullptr;
        return;
    }
    std::lock_guard guard(m_children.controlsLock);
    // Every control sees the move, so that the one the pointer left can
    // drop its hover look.
    for (size_t i = 0; i < m_children.controls.size(); ++i) {
        m_children.controls[i]->OnMouseMove(flags, p);
    }
    m_children.hover = nullptr;
    // The hit test runs from the end of the list, so the last matching control wins over any
    // earlier one it overlaps.
    for (size_t i = m_children.controls.size(); i-- > 0;) {
        MControl* c = m_children.controls[i].get();
        if (c->PtInRect(p) && c->IsResponse()) {
            m_children.hover = c;
            break;
        }
    }
}

void PaintManager::OnMouseLeave() {
    ClearTooltip();
    m_tracking = false;
    // While a button is held the hover is left as is; otherwise the former hover gets a move at
    // kNowhere so it can drop its hover look.
    if (!m_leftPressed && !m_rightPressed && m_children.hover) {
        MControl* hover = m_children.hover;
        m_children.hover = nullptr;
        hover->OnMouseMove(0, kNowhere);
    }
}

void PaintManager::OnDeactivate() {
    m_tracking = false;
    if (m_captured) {
        m_captured = false;
        GetPlatform()->ReleaseCapture();
    }
    m_dblClk = false;
    m_rightDblClk = false;
    if (m_children.hover) {
        MControl* hover = m_children.hover;
        m_children.hover = nullptr;
        // A control in the middle of a press gets a left-button-up at kNowhere, whichever button
        // was down.
        if (m_leftPressed || m_rightPressed) {
            hover->OnLButtonUp(0, kNowhere);
        } else {
            hover->OnMouseMove(0, kNowhere);
        }
    }
    // The button-up of a press that was under way goes elsewhere now.
    m_leftPressed = false;
    m_rightPressed = false;
    m_dragPending = nullptr;
    Invalidate();
}

// Serves both left and right presses, with `pressed` being that button's flag. It returns false
// when the hover does not take the press, which lets OnLButtonDown fall back to dragging the
// window.
bool PaintManager::PressHover(WPARAM flags, Point p, bool& pressed, MControl::Handler press) {
    // A focus other than the hover is dropped before the checks, so a press on empty space or on a
    // control that does not respond still clears focus.
    if (m_focus && m_focus != m_children.hover) {
        m_focus->SetControlFocus(false);
        m_focus = nullptr;
    }
    if (!m_children.hover || !m_children.hover->IsVisible() || !m_children.hover->IsResponse() ||
        !m_children.hover->PtInRect(p) || !m_children.hover->OnCheckMouseResponse(flags, p)) {
        return false;
    }
    // Comparing addresses picks out the left press; only a left press can start a pending drag.
    if (&pressed == &m_leftPressed && m_children.hover->IsDragDrop() &&
        m_children.hover->IsEnabled()) {
        m_dragPending = m_children.hover;
        m_children.hover->GetControlDropBitmap();
    }
    pressed = true;
    m_focus = m_children.hover;
    (m_children.hover->*press)(flags, p);
    // The handler may change or clear the hover, so it is read again; capture is taken unless the
    // new hover turns the point down.
    if (!m_captured && (!m_children.hover || m_children.hover->OnCheckMouseResponse(flags, p))) {
        GetPlatform()->SetCapture(m_hwnd);
        m_captured = true;
    }
    return true;
}

void PaintManager::ReleaseHover(WPARAM flags, Point p, bool& pressed, MControl::Handler release) {
    // Capture is released and the press flag cleared even when no control takes the release, so a
    // finished press never keeps the hover pinned.
    if (m_captured) {
        ReleaseCapture();
    }
    pressed = false;
    MControl* hover = m_children.hover;
    if (!hover || !hover->IsVisible() || !hover->IsResponse()) {
        m_children.hover = nullptr;
        return;
    }
    // The rectangle is read before the handler, which may move or resize the control. If the
    // handler changed the hover, or the point lies outside the old rectangle, the hover is cleared
    // so the next move hit-tests afresh.
    const Rect before = hover->GetRect();
    (hover->*release)(flags, p);
    if (m_children.hover != hover || !before.Contains(p)) {
        m_children.hover = nullptr;
    }
}

// Unlike a press, a double click skips the visibility and response checks and goes to whatever
// control is hovered.
void PaintManager::DoubleClickHover(WPARAM flags, Point p, MControl::Handler doubleClick) {
    MControl* hover = m_children.hover;
    if (!hover) {
        return;
    }
    const Rect before = hover->GetRect();
    (hover->*doubleClick)(flags, p);
    if (m_children.hover == hover && !before.Contains(p)) {
        m_children.hover = nullptr;
    }
}

void PaintManager::OnLButtonDown(WPARAM flags, Point p) {
    m_dblClk = false;
    // A mouse press hides the keyboard focus ring, invalidating it first so that it is erased.
    if (m_focusRing) {
        InvalidateFocusRing();
        m_focusRing = false;
    }
    if (PressHover(flags, p, m_leftPressed, &MControl::OnLButtonDown)) {
        return;
    }
    // Only a press that no control took drags the window; capture is released first so the
    // platform's caption drag can take the mouse.
    if (m_wndDrag) {
        ReleaseCapture();
        GetPlatform()->BeginCaptionDrag(m_hwnd);
    }
}

void PaintManager::OnLButtonUp(WPARAM flags, Point p) {
    m_dragPending = nullptr;
    ReleaseHover(flags, p, m_leftPressed, &MControl::OnLButtonUp);
}

void PaintManager::OnLButtonDblClk(WPARAM flags, Point p) {
    m_dblClk = true;
    DoubleClickHover(flags, p, &MControl::OnLButtonDblClk);
}

void PaintManager::OnRButtonDown(WPARAM flags, Point p) {
    // A right press never drags, neither a control nor the window.
    m_rightDblClk = false;
    PressHover(flags, p, m_rightPressed, &MControl::OnRButtonDown);
}

void PaintManager::OnRButtonUp(WPARAM flags, Point p) {
    ReleaseHover(flags, p, m_rightPressed, &MControl::OnRButtonUp);
}

void PaintManager::OnRButtonDblClk(WPARAM flags, Point p) {
    m_rightDblClk = true;
    DoubleClickHover(flags, p, &MControl::OnRButtonDblClk);
}

void PaintManager::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
    // Only whole notches count: a delta of 240 gives 2, -120 gives -1, and 60 gives 0, so nothing
    // scrolls. Zero or negative counts scroll in direction 1, positive counts in direction 0.
    const int notches = WheelDeltaFromParam(wParam) / WHEEL_DELTA;
    const int direction = notches <= 0 ? 1 : 0;
    const Point screen = PointFromParam(lParam);
    const Rect window = GetPlatform()->GetWindowRect(m_hwnd);
    // The wheel position arrives in screen coordinates; subtracting the window's origin makes it
    // window-relative like the other mouse points.
    const Point p{screen.x - window.left, screen.y - window.top};
    for (int i = 0; i < std::abs(notches); ++i) {
        // Each notch goes to the hover first, or else to the first control in list order that
        // takes it.
        if (m_children.hover && m_children.hover->OnScroll(1, direction, p)) {
            continue;
        }
        std::lock_guard guard(m_children.controlsLock);
        for (size_t c = 0; c < m_children.controls.size(); ++c) {
            if (m_children.controls[c]->OnScroll(1, direction, p)) {
                break;
            }
        }
    }
}

void PaintManager::OnKeyDown(UINT key, UINT) {
    const UINT modifiers = ModifierValue();
    // The focused control first, wherever it sits; then its press on Enter
    // or Space; then the routing the mouse set up.
    if (m_focus && m_focus->IsVisible() && m_focus->IsEnabled()) {
        // A focus that is hidden or disabled is skipped, and the key goes straight to RouteKey.
        if (m_focus->OnKeyDown(key, 1, modifiers) || ActivateFocus(key, modifiers)) {
            return;
        }
        // The routing below passes the focused control by: it has seen
        // the key.
        m_keySeen = m_focus;
    }
    RouteKey(key, modifiers);
    m_keySeen = nullptr;
}

void PaintManager::RouteKey(UINT key, UINT modifiers) {
    // The hover gets the key first, then each control in list order until one reports it handled;
    // the lock is held only while walking the list.
    if (m_children.hover && m_children.hover->OnKeyDown(key, 1, modifiers)) {
        return;
    }
    std::lock_guard guard(m_children.controlsLock);
    for (size_t i = 0; i < m_children.controls.size(); ++i) {
        if (m_children.controls[i]->OnKeyDown(key, 1, modifiers)) {
            return;
        }
    }
}

} // namespace VellumUI

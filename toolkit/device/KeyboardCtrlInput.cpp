// The keyboard view's mouse: hovering and the key tip, the rubber band,
// clicks and their notifications.
#include "toolkit/device/KeyboardCtrl.h"

#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/device/KeyboardTips.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cstdlib>

namespace VellumUI {

namespace {

// A band point moves only once the pointer is this far away on an axis.
constexpr int kBandStep = 20;
// A band narrower or lower than this selects nothing.
constexpr int kBandMinimum = 6;
// The WPARAM that stands for no key in the click notifications. IndexParam turns any negative
// index into it, so a click that misses every key always arrives as 0xFFFFFFFF, whatever the width
// of WPARAM.
constexpr WPARAM kNoIndex = 0xFFFFFFFF;

WPARAM IndexParam(int index) {
    return index < 0 ? kNoIndex : static_cast<WPARAM>(index);
}

} // namespace

// While frame select is on and a button is held, a move drives the rubber band and leaves hover
// alone. The band point moves only after the pointer has gone more than kBandStep on one axis. For
// example, with the band point at (100,100), a move to (115,118) does nothing, while a move to
// (121,100) extends the band and re-checks the keys.
bool KeyboardCtrl::OnControlMouseMove(WPARAM flags, Point p) {
    if (!m_enabled) {
        return false;
    }
    const bool inside = m_rect.Contains(p);
    if (m_frameSelect && (flags & (MK_LBUTTON | MK_RBUTTON))) {
        if (inside && (std::abs(p.x - m_bandPoint.x) > kBandStep ||
                       std::abs(p.y - m_bandPoint.y) > kBandStep)) {
            m_bandPoint = p;
            m_bandActive = true;
            CalFrameSelect();
            Repaint();
        }
        return false;
    }
    const int before = m_hover;
    if (inside) {
        {
            std::lock_guard guard(m_keysLock);
            // The pointer is still on the hovered key, so the hit test is skipped and the tip is
            // only shown again. SetTips ignores the same lines at the same anchor.
            if (m_hover >= 0 && m_hover < static_cast<int>(m_keys.size()) &&
                HitRect(*m_keys[static_cast<size_t>(m_hover)]).Contains(p)) {
                ShowTip(m_hover);
                return false;
            }
            // The hover is cleared and the old tip hidden before the new hit test, so moving from
            // one key to a gap leaves no tip showing.
            m_hover = -1;
            HideTip();
            m_hover = HitTestLocked(p);
        }
        if (m_hover >= 0) {
            ShowTip(m_hover);
        }
    } else {
        m_hover = -1;
        HideTip();
    }
    // While the run timer is on, the view is not repainted here; the timer's tick repaints it.
    if (m_hover != before && !IsRunTimer()) {
        Repaint();
    }
    return false;
}

// The band is normalised from its two corners, so the drag direction does not matter. Every key's
// check is rewritten, which means keys checked earlier but now outside the band lose their check.
// A band thinner than kBandMinimum on either axis unchecks all keys: from (50,50) to (54,200) the
// width is 4, so no key stays checked.
void KeyboardCtrl::CalFrameSelect() {
    Rect band{std::min(m_bandStart.x, m_bandPoint.x), std::min(m_bandStart.y, m_bandPoint.y),
              std::max(m_bandStart.x, m_bandPoint.x), std::max(m_bandStart.y, m_bandPoint.y)};
    const bool empty = band.Width() < kBandMinimum || band.Height() < kBandMinimum;
    std::lock_guard guard(m_keysLock);
    for (auto& key : m_keys) {
        key->checked = !empty && HitRect(*key).Intersects(band) ? 1 : 0;
    }
}

// A press ends any band that is showing, records where a new band starts and selects the hovered
// key, which may be −1. The click is reported on release, not here.
bool KeyboardCtrl::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    if (m_bandActive) {
        m_bandActive = false;
        Repaint();
    }
    const int before = m_selected;
    if (m_rect.Contains(p)) {
        m_bandStart = m_bandPoint = p;
        m_selected = m_hover;
    } else {
        m_bandActive = false;
        m_bandStart = m_bandPoint = {};
    }
    if (m_selected != before) {
        Repaint();
    }
    return false;
}

// Releasing the button inside the view clicks the key the press selected, even if the pointer has
// since left that key.
bool KeyboardCtrl::OnControlLButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    if (m_bandActive) {
        m_bandActive = false;
        Repaint();
    }
    if (!m_rect.Contains(p)) {
        return false;
    }
    ClickKey(m_selected);
    return false;
}

// The key value is read under the lock. The notification carries the index, or kNoIndex, and the
// key value, which is 0 when no key was hit.
void KeyboardCtrl::ClickKey(int index) {
    m_selected = index;
    m_currentKeyValue = 0;
    const int selected = m_selected;
    {
        std::lock_guard guard(m_keysLock);
        if (selected >= 0 && selected < static_cast<int>(m_keys.size())) {
            KEY_INFO& key = *m_keys[static_cast<size_t>(selected)];
            // In paint mode each click toggles the key between 0 and the custom colour. With
            // custom colour 0x0000FF, a key at 0x00E1FF becomes 0, and the next click makes it
            // 0x0000FF.
            if (m_mode == kModePaint) {
                key.colour = key.colour != 0 ? 0 : m_customColour;
            }
            m_currentKeyValue = key.keyValue;
        }
    }
    // A key whose value is 0 is handled like a miss here: no repaint.
    if (m_mode == kModePaint && m_currentKeyValue != 0) {
        Repaint();
    }
    SendMessageW(kNotifyKeyClick, IndexParam(m_selected), static_cast<LPARAM>(m_currentKeyValue));
}

// A right press only records the band start; it does not change the selection.
bool KeyboardCtrl::OnControlRButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_frameSelect) {
        return false;
    }
    if (m_rect.Contains(p)) {
        m_bandStart = m_bandPoint = p;
    } else {
        m_bandActive = false;
        m_bandStart = m_bandPoint = {};
    }
    return false;
}

// A release after a band drag only finishes the band and sends kNotifyBandDone; no right-click
// notification follows. Otherwise the hovered key becomes the selection and is reported with its
// index and key value.
bool KeyboardCtrl::OnControlRButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    if (m_bandActive) {
        m_bandActive = false;
        m_bandStart = m_bandPoint = {};
        Repaint();
        SendMessageW(kNotifyBandDone, 0, 0);
        return false;
    }
    if (!m_rect.Contains(p)) {
        return false;
    }
    const int before = m_selected;
    m_selected = m_hover;
    m_currentKeyValue = 0;
    {
        std::lock_guard guard(m_keysLock);
        if (m_selected >= 0 && m_selected < static_cast<int>(m_keys.size())) {
            m_currentKeyValue = m_keys[static_cast<size_t>(m_selected)]->keyValue;
        }
    }
    SendMessageW(kNotifyKeyRightClick, IndexParam(m_selected),
                 static_cast<LPARAM>(m_currentKeyValue));
    if (m_selected != before) {
        Repaint();
    }
    return false;
}

// Key tip.

void KeyboardCtrl::ShowTip(int index) {
    // The lines are the key's description, then its tip title and text if either is set; otherwise
    // the view's title and the description again. The window is made on first use, and a failed
    // creation is dropped so the next hover tries again. The anchor is the top centre of the key's
    // hit rect, in screen coordinates.
    if (!m_tipsEnabled || !m_manager) {
        return;
    }
    CKeyboardTips::Lines lines;
    Rect r;
    {
        std::lock_guard guard(m_keysLock);
        if (index < 0 || index >= static_cast<int>(m_keys.size())) {
            return;
        }
        const KEY_INFO& key = *m_keys[static_cast<size_t>(index)];
        r = HitRect(key);
        if (!key.tipTitle.empty() || !key.tipText.empty()) {
            lines = {key.desc, key.tipTitle, key.tipText};
        } else {
            lines = {key.desc, m_title, key.desc};
        }
    }
    if (!m_tips) {
        m_tips = std::make_unique<CKeyboardTips>();
        if (!m_tips->CreateTip(m_manager->GetPaintWnd())) {
            m_tips.reset();
            return;
        }
    }
    const Point anchor = Manager::GetPlatform()->ClientToScreen(m_manager->GetPaintWnd(),
                                                                {r.left + r.Width() / 2, r.top});
    m_tips->SetTips(lines, anchor);
}

void KeyboardCtrl::HideTip() {
    if (m_tips) {
        m_tips->HideTips();
    }
}

} // namespace VellumUI

// Keyboard operation of the paint manager beyond Tab: Enter and Space carry
// out the focused control's action, and the focus ring shows where the
// keyboard is. The ring is drawn over the picture in window (logical)
// coordinates, inside the control's rect, so it scales with the window's
// picture and never touches a neighbour's cached background.
#include "toolkit/core/PaintManager.h"

#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"

#include <cairo.h>

namespace VellumUI {

namespace {

// Two rings so that the mark shows on light and dark skin alike: a bright
// outer ring and a dark inner one (ARGB).
constexpr std::uint32_t kRingOuter = 0xFFFFD400;
constexpr std::uint32_t kRingInner = 0xFF000000;
constexpr double kOuterWidth = 2.0;
constexpr double kInnerWidth = 1.0;
// An item ring (a key, a row) may stand this far outside the item's rect.
constexpr int kRingPadding = 1;

void SetSource(cairo_t* cr, std::uint32_t argb) {
    constexpr double kMax = 255.0;
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / kMax, ((argb >> 8) & 0xFF) / kMax,
                          (argb & 0xFF) / kMax, ((argb >> 24) & 0xFF) / kMax);
}

// The action Enter and Space carry out among those a node offers.
AccessibleAction DefaultAction(std::uint32_t actions) {
    if (actions & kAccPress) {
        return kAccPress;
    }
    if (actions & kAccToggle) {
        return kAccToggle;
    }
    return kAccSelect;
}

} // namespace

bool PaintManager::ActivateFocus(UINT key, UINT modifiers) {
    if (!m_focus || modifiers != 0 || (key != VK_RETURN && key != VK_SPACE)) {
        return false;
    }
    const int item = m_focus->GetAccessibleFocusItem();
    AccessibleNode node;
    if (item >= 0) {
        if (!m_focus->DescribeAccessibleItem(item, node)) {
            return false;
        }
    } else {
        m_focus->DescribeAccessible(node);
    }
    if (node.actions == 0) {
        return false;
    }
    return m_focus->DoAccessibleAction(item, DefaultAction(node.actions));
}

Rect PaintManager::FocusRingRect() const {
    if (!m_focus) {
        return {};
    }
    const int item = m_focus->GetAccessibleFocusItem();
    AccessibleNode node;
    if (item >= 0 && m_focus->DescribeAccessibleItem(item, node) && !node.rect.IsEmpty()) {
        const Rect& r = node.rect;
        return Rect{r.left - kRingPadding, r.top - kRingPadding, r.right + kRingPadding,
                    r.bottom + kRingPadding}
            .Intersect(m_focus->GetRect());
    }
    return m_focus->GetRect();
}

void PaintManager::InvalidateFocusRing() {
    if (!m_focusRing || !m_focus || m_hwnd == kNoWindow) {
        return;
    }
    const Rect ring = FocusRingRect();
    if (!ring.IsEmpty()) {
        InvalidateRect(ring, false);
    }
}

void PaintManager::DrawFocusRing(cairo_t* cr, const Rect& rect) {
    if (!IsFocusRingShown() || !m_focus->IsVisible() || !m_focus->IsParentVisible()) {
        return;
    }
    const Rect ring = FocusRingRect();
    if (ring.IsEmpty() || !ring.Intersects(rect)) {
        return;
    }
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const double outerInset = kOuterWidth / 2;
    SetSource(cr, kRingOuter);
    cairo_set_line_width(cr, kOuterWidth);
    cairo_rectangle(cr, ring.left + outerInset, ring.top + outerInset, ring.Width() - kOuterWidth,
                    ring.Height() - kOuterWidth);
    cairo_stroke(cr);
    const double innerInset = kOuterWidth + kInnerWidth / 2;
    SetSource(cr, kRingInner);
    cairo_set_line_width(cr, kInnerWidth);
    cairo_rectangle(cr, ring.left + innerInset, ring.top + innerInset,
                    ring.Width() - 2 * innerInset, ring.Height() - 2 * innerInset);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace VellumUI

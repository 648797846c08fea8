/*
 * Implements the scrolling container. The constructor puts the two bars into the panel's own
 * controls list, so they are initialised, updated and drawn like any other child, and the panel
 * keeps plain pointers to them. Children come from the panel factory and are initialised against
 * the manager at once if the panel already has one, otherwise when InitControl runs. Drawing,
 * mouse points and update rectangles all pass through GetScrollOffset: content moves by the
 * visible bars' positions and is clipped to the panel, while the bars stay fixed over it. Update
 * requests travel upward in the parent's coordinates.
 */
#include "toolkit/core/MPanel.h"

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/PaintManager.h"

#include <cairo.h>

namespace VellumUI {

MPanel::MPanel() {
    // The list owns each bar. AddChild returns the stored pointer, which the panel keeps for
    // identity checks; it stays valid as long as the panel does.
    auto vertical = std::make_unique<CScrollVertical>();
    vertical->SetID(kVerticalScrollId);
    vertical->SetParent(this);
    vertical->SetPixelMode(true);
    m_vscroll = static_cast<CScrollVertical*>(AddChild(kControlList, std::move(vertical)));
    auto horizontal = std::make_unique<CScrollHorizontal>();
    horizontal->SetID(kHorizontalScrollId);
    horizontal->SetParent(this);
    horizontal->SetPixelMode(true);
    m_hscroll = static_cast<CScrollHorizontal*>(AddChild(kControlList, std::move(horizontal)));
}

MControl* MPanel::CreateControl(ControlListKind kind, MObject* parent,
                                const std::wstring& className, unsigned id, const Rect& rect,
                                const std::wstring& text, int a, int b) {
    std::unique_ptr<MControl> control =
        ControlFactory::Create(ControlFactory::kPanel, className, {parent, id, rect, text, a, b});
    // An unknown class name yields null, and nothing is added.
    if (!control) {
        return nullptr;
    }
    // Without a manager yet, the panel's InitControl later initialises every child, so children
    // may be created before or after the panel is attached.
    if (m_manager) {
        control->InitControl(m_manager);
    }
    return AddChild(kind, std::move(control));
}

MControl* MPanel::CreateControl(const std::wstring& className, unsigned id, const Rect& rect,
                                const std::wstring& text, int a, int b) {
    return CreateControl(kControlList, this, className, id, rect, text, a, b);
}

MControl* MPanel::CreateArea(const std::wstring& className, unsigned id, const Rect& rect,
                             const std::wstring& text, int a, int b) {
    return CreateControl(kAreaList, this, className, id, rect, text, a, b);
}

LRESULT MPanel::OnBaseMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    return OnMessage(id, code, wParam, lParam);
}

LRESULT MPanel::OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    // A bar moving shifts all content under it, so the whole panel is redrawn before the
    // notification is passed on.
    if ((id == kVerticalScrollId || id == kHorizontalScrollId) && code == kNotifyScrollPos) {
        // The content moved under the bars.
        UpdateControl(true);
    }
    // Every notification, the bars' included, continues to the parent; with no parent the result
    // is 0.
    return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

LRESULT MPanel::OnControlUpdate(const Rect& rect, bool redraw, MControl* control) {
    // The child's own pending-update flag is cleared, because the panel now carries the request
    // upward.
    if (redraw && control) {
        control->SetUpdate(false, 0);
    }
    Rect area = rect;
    // Children later in the list draw over this one, so each visible later child that overlaps the
    // rect is marked and its rect is added to the area. Before InitControl has run, this walk is
    // skipped.
    if (m_initialized && control) {
        // The list is locked because update requests also arrive from the tick thread.
        std::lock_guard guard(m_children.controlsLock);
        bool after = false;
        for (const auto& child : m_children.controls) {
            if (child.get() == control) {
                after = true;
                continue;
            }
            if (after && child->IsVisible() && child->GetRect().Intersects(rect)) {
                child->SetUpdate(false, 0);
                area = area.Union(child->GetRect());
            }
        }
    }
    // Bars sit in panel coordinates, while content rects are in scrolled coordinates and are moved
    // back by the offset. Example: offset (0, 40) moves a child rect with top 100 to top 60.
    const bool isBar = control == m_vscroll || control == m_hscroll;
    if (!isBar) {
        const Point offset = GetScrollOffset();
        area = area.Offset(-offset.x, -offset.y);
    }
    // The area is clipped to the panel. An empty result or a missing parent reports nothing, and
    // the parent sees the panel itself as the updated control.
    area = area.Intersect(m_rect);
    if (area.IsEmpty() || !m_parent) {
        return 0;
    }
    return m_parent->OnControlUpdate(area, false, this);
}

void MPanel::InitControl(PaintManager* manager) {
    MControlFont::InitControl(manager);
    std::lock_guard guard(m_children.controlsLock);
    for (auto& child : m_children.controls) {
        child->InitControl(manager);
    }
    // Set only after every child has the manager; OnControlUpdate checks it before walking the
    // list.
    m_initialized = true;
}

void MPanel::SetControlRect(const Rect& rect) {
    MControlFont::SetControlRect(rect);
    LayoutScrollBars();
}

void MPanel::SetContentSize(int width, int height) {
    m_contentWidth = std::max(0, width);
    m_contentHeight = std::max(0, height);
    LayoutScrollBars();
}

void MPanel::LayoutScrollBars() {
    // The bars run along the right and bottom edges, 7 pixels thick, and overlap in the corner.
    // Their range is the content size, so a resize or a new content size always re-ranges them.
    m_vscroll->SetControlRect(
        {m_rect.right - kScrollThickness, m_rect.top, m_rect.right, m_rect.bottom});
    m_hscroll->SetControlRect(
        {m_rect.left, m_rect.bottom - kScrollThickness, m_rect.right, m_rect.bottom});
    m_vscroll->SetScrollMaxRange(m_contentHeight);
    m_hscroll->SetScrollMaxRange(m_contentWidth);
}

Point MPanel::GetScrollOffset() const {
    // With scrolling off, content is never shifted, whatever the bars show. A hidden bar
    // contributes 0 on its axis.
    if (!m_scrollEnabled) {
        return {};
    }
    return {m_hscroll->IsBarVisible() ? m_hscroll->GetScrollCurrentPos() : 0,
            m_vscroll->IsBarVisible() ? m_vscroll->GetScrollCurrentPos() : 0};
}

bool MPanel::OnMousePointChange(Point& p) {
    const Point offset = GetScrollOffset();
    // Returns false when the point is unchanged. Example: offset (0, 40) turns a press at y 10
    // into y 50 in content coordinates.
    if (offset.x == 0 && offset.y == 0) {
        return false;
    }
    p.x += offset.x;
    p.y += offset.y;
    return true;
}

void MPanel::DrawSubControls(cairo_t* dc, const Rect& rect) {
    const Point offset = GetScrollOffset();
    std::lock_guard guard(m_children.controlsLock);
    // Content is clipped to the panel and translated by the negative offset, while the dirty rect
    // moves the other way into content coordinates, so children test it against their unscrolled
    // rects.
    cairo_save(dc);
    cairo_rectangle(dc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    cairo_clip(dc);
    cairo_translate(dc, -offset.x, -offset.y);
    const Rect scrolled = rect.Offset(offset.x, offset.y);
    for (size_t i = 0; i < m_children.controls.size(); ++i) {
        MControl* child = m_children.controls[i].get();
        // List order is drawing order, so later children paint over earlier ones.
        if (child != m_vscroll && child != m_hscroll && child->IsVisible()) {
            child->Draw(dc, scrolled);
        }
    }
    cairo_restore(dc);
    // The bars stay in place over the content.
    for (MControl* bar : {static_cast<MControl*>(m_vscroll), static_cast<MControl*>(m_hscroll)}) {
        if (bar->IsVisible()) {
            bar->Draw(dc, rect);
        }
    }
}

// The content is drawn moved by the scroll offset and clipped to the panel;
// the bars stay in place.
void MPanel::AddControlsStaleCacheRects(const Rect& update, Point shift, const Rect& clip,
                                        const Rect& own, Rect& area) const {
    // Example: caller shift (5, 0) with scroll offset (0, 40) gives content children (5, −40),
    // clipped by the panel's own rect.
    const Point offset = GetScrollOffset();
    const Point content{shift.x - offset.x, shift.y - offset.y};
    std::lock_guard guard(m_children.controlsLock);
    for (const auto& child : m_children.controls) {
        const bool isBar = child.get() == m_vscroll || child.get() == m_hscroll;
        child->AddStaleCacheRects(update, isBar ? shift : content, isBar ? clip : own, area);
    }
}

} // namespace VellumUI

/*
 * Base of the control tree. Each control owns two child lists, areas and controls, as unique_ptrs
 * guarded by their own mutexes. Areas are drawn beneath the control's own painting and controls
 * above it, and only controls take input. Mouse input goes to the topmost hit child, kept as the
 * hover until the pointer leaves or the button is released; keys go to a focused child first.
 * Update rects travel up through the parent's OnControlUpdate and notifications through its
 * OnBaseMessage. Focus, tooltip, cursor and ticks live in the PaintManager set by InitControl.
 */
#include "toolkit/core/MControl.h"

#include "toolkit/core/ChildList.h"
#include "toolkit/core/PaintManager.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

MControl::MControl() = default;

// Children go first, so their ticks are released before this control asks the manager to forget
// it.
MControl::~MControl() {
    RemoveAllControl();
    if (m_manager) {
        m_manager->ForgetControl(this);
    }
}

void MControl::InitControl(PaintManager* manager) {
    m_manager = manager;
}

bool MControl::PtInRect(Point p) const {
    // Hidden controls are never hit.
    return m_visible && m_rect.Contains(p);
}

Point MControl::PointFor(const MControl* child, Point outer, Point inner) {
    const unsigned id = child->GetID();
    // Scroll bar children get the point as it came in; all other children get it after
    // OnMousePointChange has mapped it into this control's content.
    return (id == kVerticalScrollId || id == kHorizontalScrollId) ? outer : inner;
}

LRESULT MControl::OnControlUpdate(const Rect& rect, bool redraw, MControl* control) {
    // Only the control that started the update has its cache marked stale. Each ancestor passes
    // redraw false and itself as the control, so the rect climbs unchanged to the root.
    if (redraw && control) {
        control->SetUpdate(false, 0);
    }
    return m_parent ? m_parent->OnControlUpdate(rect, false, this) : 0;
}

void MControl::DrawSubControls(cairo_t* dc, const Rect& rect) {
    std::lock_guard guard(m_children.controlsLock);
    // Children draw in list order, so later ones cover earlier ones; HitChild searches in the
    // reverse order.
    for (size_t i = 0; i < m_children.controls.size(); ++i) {
        if (m_children.controls[i]->IsVisible()) {
            m_children.controls[i]->Draw(dc, rect);
        }
    }
}

void MControl::Draw(cairo_t* dc, const Rect& rect) {
    if (!m_visible || !m_rect.Intersects(rect)) {
        return;
    }
    {
        std::lock_guard guard(m_children.areasLock);
        for (size_t i = 0; i < m_children.areas.size(); ++i) {
            // Areas are filtered against this control's own rect, not the update rect; the base
            // Draw then checks the update rect for each area.
            if (m_children.areas[i]->GetRect().Intersects(m_rect)) {
                m_children.areas[i]->Draw(dc, rect);
            }
        }
    }
    // Areas come first, then the control itself, then its controls on top.
    DrawControl(dc, rect);
    DrawSubControls(dc, rect);
}

bool MControl::IsCacheStale() const {
    // A cache surface that was never made is never stale.
    return (m_cache && !m_clean) || (m_animate && !m_animateClean);
}

void MControl::AddStaleCacheRects(const Rect& update, Point shift, const Rect& clip,
                                  Rect& area) const {
    if (!m_visible) {
        return;
    }
    // shift moves the rect into the caller's coordinates before clipping. For example, (10, 10,
    // 50, 30) shifted by (5, 0) and clipped to (0, 0, 40, 40) gives (15, 10, 40, 30).
    const Rect own = m_rect.Offset(shift.x, shift.y).Intersect(clip);
    if (!own.Intersects(update)) {
        return;
    }
    // Children are visited even when this cache is clean, since a child's cache can be stale on
    // its own.
    if (IsCacheStale()) {
        area = area.Union(own);
    }
    {
        std::lock_guard guard(m_children.areasLock);
        AddChildStaleCacheRects(m_children.areas, update, shift, clip, area);
    }
    AddControlsStaleCacheRects(update, shift, clip, own, area);
}

void MControl::AddControlsStaleCacheRects(const Rect& update, Point shift, const Rect& clip,
                                          const Rect&, Rect& area) const {
    std::lock_guard guard(m_children.controlsLock);
    AddChildStaleCacheRects(m_children.controls, update, shift, clip, area);
}

void MControl::AddChildStaleCacheRects(const std::vector<std::unique_ptr<MControl>>& list,
                                       const Rect& update, Point shift, const Rect& clip,
                                       Rect& area) const {
    for (const auto& child : list) {
        child->AddStaleCacheRects(update, shift, clip, area);
    }
}

void MControl::SetUpdate(bool clean, std::uint32_t colour) {
    // colour is only handed on to children; the base stores nothing from it.
    m_clean = clean;
    {
        std::lock_guard guard(m_children.areasLock);
        for (auto& child : m_children.areas) {
            // Only children that overlap this control's rect are marked.
            if (child->GetRect().Intersects(m_rect)) {
                child->SetUpdate(clean, colour);
            }
        }
    }
    std::lock_guard guard(m_children.controlsLock);
    for (auto& child : m_children.controls) {
        if (child->GetRect().Intersects(m_rect)) {
            child->SetUpdate(clean, colour);
        }
    }
}

void MControl::SetControlFocus(bool focus) {
    // Taking focus changes nothing in the base. Losing it clears the flag down every control
    // child, but not the areas.
    if (focus) {
        return;
    }
    m_focused = false;
    std::lock_guard guard(m_children.controlsLock);
    for (auto& child : m_children.controls) {
        child->SetControlFocus(false);
    }
}

void MControl::SetControlRect(const Rect& rect) {
    m_rect = rect;
    // OnPositionChange runs after m_rect already holds the new rect.
    OnPositionChange();
}

void MControl::SetControlVisible(bool visible) {
    m_visible = visible;
}

void MControl::SetControlEnabled(bool enabled) {
    m_enabled = enabled;
}

bool MControl::OnControlSetCursor(WPARAM, Point p) {
    // Returns false, leaving the cursor alone, when no cursor is set, the point is outside or
    // there is no manager.
    if (!m_cursor || !m_rect.Contains(p) || !m_manager) {
        return false;
    }
    m_manager->SetCursor(*m_cursor);
    return true;
}

bool MControl::OnControlKeyDown(UINT key, UINT, UINT modifiers) {
    // A hot key of 0 means none, and the modifiers must match exactly, so Ctrl+Shift does not fire
    // a Ctrl hot key.
    return m_hotKey != 0 && key == m_hotKey && modifiers == m_hotKeyModifiers;
}

void MControl::InvalidateRect(const Rect&, bool erase) {
    if (m_manager) {
        // The argument rect is ignored; the whole control rect is invalidated.
        m_manager->InvalidateRect(m_rect, erase);
    }
}

MControl* MControl::HitChild(Point outer, Point inner, bool needEnabled) const {
    std::lock_guard guard(m_children.controlsLock);
    // The search runs from the end, so the child drawn last, the one on top, wins.
    for (size_t i = m_children.controls.size(); i-- > 0;) {
        MControl* child = m_children.controls[i].get();
        if (child->IsVisible() && child->IsResponse() && (!needEnabled || child->IsEnabled()) &&
            child->PtInRect(PointFor(child, outer, inner))) {
            return child;
        }
    }
    return nullptr;
}

bool MControl::TakeFocus() {
    // Returns false when focus does not move: there is no manager, or this control already has
    // focus.
    if (!m_manager || m_manager->GetFocusControl() == this) {
        return false;
    }
    if (MControl* old = m_manager->GetFocusControl()) {
        // The old focus is cleared before this control claims it.
        old->SetControlFocus(false);
    }
    SetControlFocus(true);
    m_manager->SetFocusControlQuiet(this);
    return true;
}

void MControl::RouteMoveToChildren(WPARAM flags, Point outer, Point inner, bool& anyTrue) {
    std::lock_guard guard(m_children.controlsLock);
    // Every child sees the move, not only the one under the pointer, so a child the pointer just
    // left can react. The last child that returns true and contains the point becomes the hover.
    for (size_t i = 0; i < m_children.controls.size(); ++i) {
        MControl* child = m_children.controls[i].get();
        const Point p = PointFor(child, outer, inner);
        if (child->OnMouseMove(flags, p)) {
            anyTrue = true;
            if (child->PtInRect(p)) {
                m_children.hover = child;
            }
        }
    }
}

bool MControl::OnMouseMove(WPARAM flags, Point p) {
    if (!m_visible || !m_response) {
        return false;
    }
    Point inner = p;
    OnMousePointChange(inner);
    const bool hadHover = m_children.hover != nullptr;
    if (m_children.hover) {
        const Point hp = PointFor(m_children.hover, p, inner);
        // While a press that began inside lasts, or while the pointer stays on a responsive hover,
        // only the hover gets the move. This keeps a drag with the child it started on.
        if (m_pressedInside ||
            (m_children.hover->PtInRect(hp) && m_children.hover->OnCheckMouseResponse(flags, hp))) {
            m_children.hover->OnMouseMove(flags, hp);
            return true;
        }
    }
    m_children.hover = nullptr;
    // The owner check sets the tooltip once per entry instead of on every move.
    if (!m_tooltip.empty() && m_rect.Contains(p) && OnCheckMouseResponse(flags, p) && m_manager &&
        m_manager->GetTooltipOwner() != this) {
        m_manager->SetTooltip(m_tooltip, m_rect);
        m_manager->SetTooltipOwner(this);
        m_manager->SetTooltipCtrlID(m_id);
    }
    OnControlSetCursor(flags, p);
    bool result = OnControlMouseMove(flags, p);
    // During a press, children other than the hover get no moves.
    if (!m_pressedInside) {
        RouteMoveToChildren(flags, p, inner, result);
    }
    // Also true when a hover was just dropped, so leaving a child counts as handled.
    return m_children.hover != nullptr || hadHover || result;
}

bool MControl::RouteButtonDown(WPARAM flags, Point p, Handler route, Handler own) {
    if (!m_visible || !m_response) {
        return false;
    }
    // Remembered for the moves and the release that follow.
    m_pressedInside = m_rect.Contains(p);
    Point inner = p;
    OnMousePointChange(inner);
    // Only an enabled child can take a press. It stays the hover, so the release reaches it too.
    m_children.hover = HitChild(p, inner, true);
    if (m_children.hover) {
        // The child routes the press further down its own tree with the same handler.
        return (m_children.hover->*route)(flags, PointFor(m_children.hover, p, inner));
    }
    // Only the innermost control that no child covers takes focus.
    TakeFocus();
    return (this->*own)(flags, p);
}

bool MControl::RouteButtonUp(WPARAM flags, Point p, Handler route, Handler own) {
    // Cleared before routing and without a visibility check, so a release always ends the press,
    // even on a control hidden in the meantime.
    m_pressedInside = false;
    if (m_children.hover) {
        Point inner = p;
        OnMousePointChange(inner);
        // The release goes to the current hover, normally the child that took the press, even when
        // the pointer has left it.
        return (m_children.hover->*route)(flags, PointFor(m_children.hover, p, inner));
    }
    return (this->*own)(flags, p);
}

std::optional<bool> MControl::RouteDoubleClickToChild(WPARAM flags, Point p, Handler doubleClick,
                                                      Handler press) {
    Point inner = p;
    OnMousePointChange(inner);
    // A double click with no move before it still finds the child under the point.
    if (!m_children.hover) {
        m_children.hover = HitChild(p, inner, true);
    }
    if (!m_children.hover) {
        // No child was hit, so the caller handles the double click itself.
        return std::nullopt;
    }
    MControl* child = m_children.hover;
    const Point cp = PointFor(child, p, inner);
    const bool consumed = (child->*doubleClick)(flags, cp);
    // A child that declines and takes no double clicks gets the second click as a plain press.
    if (!consumed && !child->GetDblClk()) {
        return (child->*press)(flags, cp);
    }
    return consumed;
}

bool MControl::OnLButtonDown(WPARAM flags, Point p) {
    return RouteButtonDown(flags, p, &MControl::OnLButtonDown, &MControl::OnControlLButtonDown);
}

bool MControl::OnLButtonUp(WPARAM flags, Point p) {
    return RouteButtonUp(flags, p, &MControl::OnLButtonUp, &MControl::OnControlLButtonUp);
}

bool MControl::OnLButtonDblClk(WPARAM flags, Point p) {
    if (!m_visible || !m_response) {
        return false;
    }
    if (auto routed = RouteDoubleClickToChild(flags, p, &MControl::OnLButtonDblClk,
                                              &MControl::OnLButtonDown)) {
        return *routed;
    }
    if (!m_dblClk) {
        // Without double clicks, the second click counts as a press.
        return OnControlLButtonDown(flags, p);
    }
    if (m_notifyDblClk && m_rect.Contains(p)) {
        // The parent is told only when the point is inside; the control's own handler runs either
        // way.
        SendMessageW(kNotifyDblClk, flags, MakePointParam(p.x, p.y));
    }
    return OnControlLButtonDblClk(flags, p);
}

bool MControl::OnRButtonDown(WPARAM flags, Point p) {
    return RouteButtonDown(flags, p, &MControl::OnRButtonDown, &MControl::OnControlRButtonDown);
}

bool MControl::OnRButtonUp(WPARAM flags, Point p) {
    return RouteButtonUp(flags, p, &MControl::OnRButtonUp, &MControl::OnControlRButtonUp);
}

bool MControl::OnRButtonDblClk(WPARAM flags, Point p) {
    if (!m_visible || !m_response) {
        return false;
    }
    if (auto routed = RouteDoubleClickToChild(flags, p, &MControl::OnRButtonDblClk,
                                              &MControl::OnRButtonDown)) {
        return *routed;
    }
    return m_dblClk ? OnControlRButtonDblClk(flags, p) : OnControlRButtonDown(flags, p);
}

bool MControl::OnScroll(int kind, int direction, Point p) {
    // Unlike the other mouse routes, scrolling also requires the control to be enabled.
    if (!m_visible || !m_enabled || !m_response) {
        return false;
    }
    Point inner = p;
    OnMousePointChange(inner);
    if (m_children.hover) {
        const Point hp = PointFor(m_children.hover, p, inner);
        // The hover is tried first, with flags 0 for its response check.
        if (m_children.hover->PtInRect(hp) && m_children.hover->OnCheckMouseResponse(0, hp) &&
            m_children.hover->OnScroll(kind, direction, hp)) {
            return true;
        }
    }
    // Outside this control, only the hover could have taken the scroll.
    if (!m_rect.Contains(p)) {
        return false;
    }
    if (OnControlScroll(kind, direction, p)) {
        return true;
    }
    std::lock_guard guard(m_children.controlsLock);
    // Then the children in list order; the first one that takes it ends the search.
    for (size_t i = 0; i < m_children.controls.size(); ++i) {
        MControl* child = m_children.controls[i].get();
        const Point cp = PointFor(child, p, inner);
        if (child->PtInRect(cp) && child->OnScroll(kind, direction, cp)) {
            return true;
        }
    }
    return false;
}

bool MControl::OnKeyDown(UINT key, UINT repeat, UINT modifiers) {
    // Skipped when the manager's HasSeenKey is true for this control.
    if (!m_visible || !m_response || (m_manager && m_manager->HasSeenKey(this))) {
        return false;
    }
    {
        std::lock_guard guard(m_children.controlsLock);
        for (size_t i = 0; i < m_children.controls.size(); ++i) {
            // A focused child takes the key alone and its result returns at once, so this control
            // neither handles the key nor sends kNotifyKey.
            if (m_children.controls[i]->IsFocused()) {
                return m_children.controls[i]->OnKeyDown(key, repeat, modifiers);
            }
        }
    }
    // After that the order is: the hover, then the control's own handler, then each child until
    // one consumes the key.
    bool consumed = m_children.hover && m_children.hover->OnKeyDown(key, repeat, modifiers);
    if (!consumed) {
        consumed = OnControlKeyDown(key, repeat, modifiers);
    }
    if (!consumed) {
        std::lock_guard guard(m_children.controlsLock);
        for (size_t i = 0; i < m_children.controls.size() && !consumed; ++i) {
            consumed = m_children.controls[i]->OnKeyDown(key, repeat, modifiers);
        }
    }
    // Sent whether or not anything consumed the key.
    if (m_notifyKey) {
        SendMessageW(kNotifyKey, key, modifiers);
    }
    return consumed;
}

void MControl::OnTimer() {
    // This control ticks before its children. A child ticks its own tree only when it runs timers
    // and is visible.
    OnControlTimer();
    std::lock_guard guard(m_children.controlsLock);
    for (size_t i = 0; i < m_children.controls.size(); ++i) {
        if (m_children.controls[i]->IsRunTimer() && m_children.controls[i]->IsVisible()) {
            m_children.controls[i]->OnTimer();
        }
    }
}

void MControl::SetRect(const Rect& rect) {
    const Rect old = m_rect;
    SetControlRect(rect);
    if (m_visible && m_parent) {
        // Reports the union of the old and new rects, so both the place left and the place taken
        // repaint: (0, 0, 10, 10) moved to (20, 0, 30, 10) reports (0, 0, 30, 10).
        m_parent->OnControlUpdate(old.Union(m_rect), true, this);
    }
}

void MControl::SetVisible(bool visible) {
    SetVisible(visible, true);
}

void MControl::SetRunTimer(bool on) {
    m_runTimer = on;
    // The manager's ticks are woken only when the timer is switched on; switching off just clears
    // the flag.
    if (on && m_manager) {
        m_manager->WakeTicks();
    }
}

void MControl::SetVisible(bool visible, bool repaint) {
    // No change means no repaint and no wake.
    if (visible == m_visible) {
        return;
    }
    SetControlVisible(visible);
    // A control shown again, or one inside it, may have an animation to run.
    if (visible && m_manager) {
        m_manager->WakeTicks();
    }
    if (repaint && m_parent) {
        // Reports the current rect, whichever way visibility went.
        m_parent->OnControlUpdate(m_rect, true, this);
    }
}

bool MControl::IsParentVisible() const {
    if (!m_parent) {
        return false;
    }
    // A dialog is the top of the chain and counts as shown.
    if (m_parent->GetClassNameW() == L"MDialog") {
        return true;
    }
    // A control parent counts as shown only when it and all its ancestors are visible.
    if (auto* control = dynamic_cast<const MControl*>(m_parent)) {
        return control->IsVisible() && control->IsParentVisible();
    }
    // A popup window's own object.
    return true;
}

void MControl::SetEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    SetControlEnabled(enabled);
    // A hidden control keeps the new state without a redraw.
    if (m_visible) {
        UpdateControl(true);
    }
}

void MControl::SetTooltip(const std::wstring& text, const Rect& rect) {
    if (!m_manager) {
        return;
    }
    m_manager->SetTooltip(text, rect);
    m_manager->SetTooltipOwner(this);
    m_manager->SetTooltipCtrlID(m_id);
}

void MControl::ClearTooltip() {
    m_tooltip.clear();
    // The manager's tooltip is cleared only when this control owns it, so another control's
    // tooltip stays.
    if (m_manager && m_manager->GetTooltipOwner() == this) {
        m_manager->ClearTooltip();
    }
}

void MControl::SetCursorEx(const std::wstring& name) {
    static const std::pair<const wchar_t*, CursorKind> kCursors[] = {
        {L"arrow", CursorKind::Arrow},   {L"wait", CursorKind::Wait},
        {L"cross", CursorKind::Cross},   {L"sizewe", CursorKind::SizeWE},
        {L"sizens", CursorKind::SizeNS}, {L"hand", CursorKind::Hand},
        {L"help", CursorKind::Help},
    };
    for (const auto& [n, kind] : kCursors) {
        // An exact, case-sensitive match; an unknown name leaves the cursor as it was.
        if (name == n) {
            m_cursor = kind;
            return;
        }
    }
}

void MControl::UpdateControl(bool redraw, bool force) {
    if ((m_visible || force) && m_parent) {
        m_parent->OnControlUpdate(m_rect, redraw, this);
    }
}

// The argument order differs from the other overload: force comes before redraw here.
void MControl::UpdateControl(const Rect& rect, bool force, bool redraw) {
    if ((m_visible || force) && m_parent) {
        m_parent->OnControlUpdate(rect, redraw, this);
    }
}

void MControl::UpdateAControl(bool animate, bool force) {
    // A false argument marks the animation cache stale. The update goes up with redraw false, so
    // the main cache keeps its state.
    if (!animate) {
        m_animateClean = false;
    }
    if ((m_visible || force) && m_parent) {
        m_parent->OnControlUpdate(m_rect, false, this);
    }
}

void MControl::AddMTimer() {
    if (m_manager) {
        m_manager->AddMTimer(this);
    }
}

MControl* MControl::AddChild(ControlListKind kind, std::unique_ptr<MControl> child) {
    // A null child adds nothing and returns null.
    if (!child) {
        return nullptr;
    }
    // The returned pointer stays valid until the child is removed, since the list owns the child.
    MControl* raw = child.get();
    if (kind == kAreaList) {
        std::lock_guard guard(m_children.areasLock);
        m_children.areas.push_back(std::move(child));
    } else {
        std::lock_guard guard(m_children.controlsLock);
        m_children.controls.push_back(std::move(child));
    }
    return raw;
}

MControl* MControl::GetControl(unsigned id) const {
    // Controls are searched before areas, so a control wins when both share an id.
    if (MControl* found = FindChildById(m_children.controls, m_children.controlsLock, id)) {
        return found;
    }
    return FindChildById(m_children.areas, m_children.areasLock, id);
}

std::vector<MControl*> MControl::GetControls() const {
    // Raw pointers, valid only until those children are removed.
    return SnapshotChildren(m_children.controls, m_children.controlsLock);
}

std::vector<MControl*> MControl::GetAreas() const {
    return SnapshotChildren(m_children.areas, m_children.areasLock);
}

bool MControl::RemoveControl(MControl* child) {
    if (!child) {
        return false;
    }
    // A focused child loses focus before it goes, so the manager's focus pointer does not outlive
    // it.
    if (m_manager && m_manager->GetFocusControl() == child) {
        child->SetControlFocus(false);
        m_manager->SetFocusControlQuiet(nullptr);
    }
    std::unique_ptr<MControl> doomed;
    {
        std::lock_guard guard(m_children.controlsLock);
        auto it = std::find_if(m_children.controls.begin(), m_children.controls.end(),
                               [child](const auto& c) { return c.get() == child; });
        if (it != m_children.controls.end()) {
            doomed = std::move(*it);
            m_children.controls.erase(it);
        }
    }
    // Areas are searched only when the child is not among the controls.
    if (!doomed) {
        std::lock_guard guard(m_children.areasLock);
        auto it = std::find_if(m_children.areas.begin(), m_children.areas.end(),
                               [child](const auto& c) { return c.get() == child; });
        if (it != m_children.areas.end()) {
            doomed = std::move(*it);
            m_children.areas.erase(it);
        }
    }
    // The hover is dropped even when the child was in neither list.
    ForgetControl(child);
    if (!doomed) {
        return false;
    }
    if (m_manager) {
        // The child is destroyed when doomed leaves scope at return: after its ticks are released,
        // and outside both locks.
        m_manager->ReleaseTicks(doomed.get());
    }
    return true;
}

void MControl::RemoveAllControl() {
    std::vector<std::unique_ptr<MControl>> areas;
    std::vector<std::unique_ptr<MControl>> controls;
    {
        std::lock_guard guard(m_children.areasLock);
        // The lists are swapped out under their locks and destroyed afterwards, so no child
        // destructor runs while this control holds a lock.
        areas.swap(m_children.areas);
    }
    {
        std::lock_guard guard(m_children.controlsLock);
        controls.swap(m_children.controls);
    }
    // Cleared before the children are destroyed, so it does not point at a freed control.
    m_children.hover = nullptr;
    if (m_manager) {
        for (auto* list : {&areas, &controls}) {
            for (const auto& c : *list) {
                m_manager->ReleaseTicks(c.get());
            }
        }
    }
    areas.clear();
    controls.clear();
}

void MControl::ForgetControl(MControl* control) {
    // Only this control's own hover is checked; a child's hover is left to that child.
    if (m_children.hover == control) {
        m_children.hover = nullptr;
    }
}

LRESULT MControl::SendMessageW(unsigned code, WPARAM wParam, LPARAM lParam) {
    // Notifications carry this control's id; with no parent, the result is 0.
    return m_parent ? m_parent->OnBaseMessage(m_id, code, wParam, lParam) : 0;
}

cairo_t* MControl::PrepareCache(cairo_t* dc, Surface& cache, Context& cr, int width, int height) {
    const int cellWidth = m_rect.Width();
    // Returns nothing to draw into for a missing context, a non-positive size or a control with no
    // width.
    if (!dc || width <= 0 || height <= 0 || cellWidth <= 0) {
        return nullptr;
    }
    // The cache holds as many pixels as the picture it is copied to.
    const int scale = GetSurfaceScale(cairo_get_target(dc));
    // The surface is rebuilt only when the size or scale changed. Otherwise the surface and its
    // context are reused, which is why the matrix, clip and path are reset below.
    if (!cache || cache.Width() != width || cache.Height() != height || cache.Scale() != scale) {
        cache = Surface::CreateARGB32(width, height, scale);
        cr = Context(cache.Get());
    }
    if (!cr) {
        return nullptr;
    }
    cairo_t* c = cr.Get();
    cairo_identity_matrix(c);
    cairo_reset_clip(c);
    cairo_new_path(c);
    // What lies under the control now, in every cell.
    double x = m_rect.left, y = m_rect.top;
    // The control's corner in the target's device pixels, where the background is read from.
    cairo_user_to_device(dc, &x, &y);
    // SOURCE replaces the cache's old pixels, alpha included, instead of blending over them.
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    // Each cell of the control's width gets the same background: a 60-pixel cache for a 20-pixel
    // control fills cells at 0, 20 and 40.
    for (int left = 0; left < width; left += cellWidth) {
        cairo_set_source_surface(c, cairo_get_target(dc), left - x, -y);
        cairo_rectangle(c, left, 0, cellWidth, height);
        cairo_fill(c);
    }
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    // OVER and this translation let the caller draw in the control's usual coordinates into cell
    // 0.
    cairo_translate(c, -m_rect.left, -m_rect.top);
    return c;
}

cairo_t* MControl::UpdateMemDC(cairo_t* dc, int width, int height) {
    // The cache is marked clean before it is prepared. The caller then draws into the returned
    // context, or draws nothing when it is null.
    m_clean = true;
    return PrepareCache(dc, m_cache, m_cacheContext, width, height);
}

cairo_t* MControl::UpdateAnimateDC(cairo_t* dc, int width, int height) {
    // The same for the animation cache, which DrawAnimateDC always shows from cell 0.
    m_animateClean = true;
    return PrepareCache(dc, m_animate, m_animateContext, width, height);
}

namespace {

void CopyCell(cairo_t* dc, cairo_surface_t* cache, const Rect& rect, int cell) {
    if (!dc || !cache) {
        return;
    }
    cairo_save(dc);
    // Clipped to the control, so only one cell's width lands.
    cairo_rectangle(dc, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(dc);
    // SOURCE copies the cache's alpha too, replacing what is under the control.
    cairo_set_operator(dc, CAIRO_OPERATOR_SOURCE);
    // The source is shifted left by whole cells: left 100, width 20 and cell 2 put cache x 40 to
    // 60 onto 100 to 120.
    cairo_set_source_surface(dc, cache, rect.left - cell * rect.Width(), rect.top);
    cairo_paint(dc);
    cairo_restore(dc);
}

} // namespace

void MControl::DrawMemDC(cairo_t* dc, int cell) {
    CopyCell(dc, m_cache.Get(), m_rect, cell);
}

void MControl::DrawAnimateDC(cairo_t* dc) {
    CopyCell(dc, m_animate.Get(), m_rect, 0);
}

} // namespace VellumUI

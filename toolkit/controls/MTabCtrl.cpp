/*
 * Lays out, draws and switches the tabs of a tab control and decides which pages are visible.
 * Every edit to the items ends in RefreshItems, which places each tab, pulls back a selection left
 * past the end, calls ShowPages and repaints. The bar is drawn from a cache three control-widths
 * wide: DrawBarCells paints every tab into each cell, and DrawControl copies cell 0 for the whole
 * bar and then cell 1 over the hovered and the selected tab. SetSelectItem sends the notification
 * and may start a timer; OnControlTimer advances the offset that DrawSubControls uses to slide the
 * old page out and the new one in.
 */
#include "toolkit/controls/MTabCtrl.h"

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/PaintManager.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

namespace {

// Cells of the bar cache: row 0 normal, row 1 highlighted (hover and
// selection), row 2 normal again.
constexpr int kBarCells = 3;
// The cell whose tabs use frame 1 of their picture; it is copied over the hovered and the selected
// tab.
constexpr int kHighlightCell = 1;
// The space between stacked vertical tabs.
constexpr int kVerticalGap = 1;

} // namespace

// MTabLayout.

bool MTabLayout::PtInRect(Point p) const {
    // A point outside the panel is never taken, whatever the children cover.
    if (!MPanel::PtInRect(p)) {
        return false;
    }
    // The children are tested with the point PointFor picks for each, from the original point and
    // a copy adjusted by OnMousePointChange. No hit means the page's empty parts let the press
    // through.
    Point inner = p;
    const_cast<MTabLayout*>(this)->OnMousePointChange(inner);
    for (MControl* child : GetControls()) {
        if (child->PtInRect(PointFor(child, p, inner))) {
            return true;
        }
    }
    return false;
}

// MTabCtrl.

bool MTabCtrl::InsertItem(int id, const std::wstring& text, const std::wstring& imageFile,
                          MControl* control, int frames, int width) {
    TabItemInfo item;
    item.id = id;
    item.text = text;
    item.control = control;
    // A negative count means 3 and zero is raised to 1, so the width division below never divides
    // by zero.
    item.frames = frames < 0 ? 3 : std::max(1, frames);
    if (!imageFile.empty()) {
        // With no file name, or a failed load, the image stays empty and both frame sizes stay 0.
        item.image = MRender::LoadImageFromFile(Manager::GetSkinPath(imageFile));
    }
    if (item.image) {
        // The strip is split evenly: a 300-pixel picture with 3 frames gives frames 100 wide.
        item.frameWidth = GetImageSize(item.image.get()).cx / item.frames;
        item.frameHeight = GetImageSize(item.image.get()).cy;
    }
    item.width = width;
    m_items.push_back(std::move(item));
    RefreshItems();
    return true;
}

void MTabCtrl::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) {
        return;
    }
    MControl* page = m_items[static_cast<size_t>(index)].control;
    m_items.erase(m_items.begin() + index);
    // A hover on the removed tab is dropped, and one after it moves down with its tab.
    if (m_hover == index) {
        m_hover = -1;
    } else if (m_hover > index) {
        --m_hover;
    }
    // A selection on the removed tab keeps its index, so it passes to the tab that moves into that
    // place. If it was the last tab, RefreshItems moves it to the last visible one.
    if (m_selected > index) {
        --m_selected;
    }
    // The page is taken from this control's children first; only when it is not among them is the
    // manager asked to remove it.
    if (page && !RemoveControl(page) && m_manager) {
        m_manager->RemoveControl(page);
    }
    RefreshItems();
}

void MTabCtrl::SetItemText(int index, const std::wstring& text) {
    if (index >= 0 && index < GetItemCount()) {
        m_items[static_cast<size_t>(index)].text = text;
    }
}

void MTabCtrl::SetTabTooltip(int index, const std::wstring& text) {
    // Tooltips come from the item text (see SetHover), so this writes the same field as
    // SetItemText.
    SetItemText(index, text);
}

void MTabCtrl::SetItemVisible(int index, bool visible) {
    if (index < 0 || index >= GetItemCount()) {
        return;
    }
    m_items[static_cast<size_t>(index)].visible = visible ? 1 : 0;
    RefreshItems();
}

bool MTabCtrl::GetItemVisible(int index) const {
    const TabItemInfo* item = GetItemInfo(index);
    return item && item->visible;
}

int MTabCtrl::GetItemID(int index) const {
    const TabItemInfo* item = GetItemInfo(index);
    return item ? item->id : 0;
}

// Out-of-range indices, -1 included, give nullptr, so m_hover and m_selected can be passed in
// unchecked.
const TabItemInfo* MTabCtrl::GetItemInfo(int index) const {
    if (index < 0 || index >= GetItemCount()) {
        return nullptr;
    }
    return &m_items[static_cast<size_t>(index)];
}

int MTabCtrl::FitWidth(int requested, int minimum, int available) const {
    // With no minimum, or no tabs, the request stands. Otherwise the minimum wins over a smaller
    // share, and the request over a larger one. Example: request 120, minimum 60, 400 pixels for 5
    // tabs gives 80; for 8 tabs, 50, which rises to 60.
    if (minimum <= 0 || m_items.empty()) {
        return requested;
    }
    if (available < minimum) {
        return minimum;
    }
    return available > requested ? requested : available;
}

void MTabCtrl::SetItemWidth(int width, int minimum, bool refresh) {
    m_requestedWidth = width;
    m_minWidth = minimum;
    // At least 1, so an empty control does not divide by zero.
    const int count = std::max(1, GetItemCount());
    const int next = FitWidth(width, minimum, (m_rect.Width() - m_padLeft - m_padRight) / count);
    // Relayout only when the fitted size moved and the caller asked for it.
    if (next != m_itemWidth) {
        m_itemWidth = next;
        if (refresh) {
            RefreshItems();
        }
    }
}

void MTabCtrl::SetItemHeight(int height, int minimum, bool refresh) {
    m_requestedHeight = height;
    m_minHeight = minimum;
    const int count = std::max(1, GetItemCount());
    // The same fit on the height left after the top and bottom padding.
    const int next = FitWidth(height, minimum, (m_rect.Height() - m_padTop - m_padBottom) / count);
    if (next != m_itemHeight) {
        m_itemHeight = next;
        if (refresh) {
            RefreshItems();
        }
    }
}

void MTabCtrl::RefreshItems() {
    if (!m_items.empty()) {
        const TabItemInfo& first = m_items.front();
        // Only while still 0 are the item width and bar height taken from the first item, so later
        // inserts do not change them.
        if (m_itemWidth == 0) {
            m_itemWidth = first.width > 0 ? first.width : first.frameWidth;
        }
        if (m_barHeight == 0) {
            m_barHeight = first.frameHeight;
        }
    }
    if (m_type == TAB_VERTICAL) {
        LayOutVertical();
    } else {
        // Horizontal tabs are all m_itemWidth wide, left to right; hidden tabs get an empty rect
        // and take no room.
        int x = m_rect.left + m_padLeft;
        const int y = m_rect.top + m_padTop;
        for (TabItemInfo& item : m_items) {
            if (!item.visible) {
                item.rect = Rect{};
            } else {
                item.rect = {x, y, x + m_itemWidth, y + m_barHeight};
                x += m_itemWidth;
            }
            item.buttonRect = item.rect;
        }
    }
    // A selection left past the end moves to the last visible tab; with none visible it stays as
    // it was. -1 is never changed here.
    if (m_selected >= GetItemCount()) {
        for (int i = GetItemCount() - 1; i >= 0; --i) {
            if (m_items[static_cast<size_t>(i)].visible) {
                m_selected = i;
                break;
            }
        }
    }
    ShowPages();
    UpdateControl(true);
}

void MTabCtrl::LayOutVertical() {
    // Tabs stack downward from the top padding with a 1-pixel gap, as wide
    // as the bar (the right padding plays no part: the bar is one tab
    // wide). With the last tab at the foot, the last visible tab stands
    // apart, its bottom the bottom padding above the control's bottom,
    // unless the stack already reaches further down.
    const int x = m_rect.left + m_padLeft;
    // The bar width when set, otherwise the item width.
    const int width = m_barWidth > 0 ? m_barWidth : m_itemWidth;
    int y = m_rect.top + m_padTop;
    TabItemInfo* last = nullptr;
    int visible = 0;
    for (TabItemInfo& item : m_items) {
        if (!item.visible) {
            item.rect = Rect{};
            item.buttonRect = item.rect;
            continue;
        }
        // Each tab is the item height, or when that is 0 its own picture's frame height.
        const int h = m_itemHeight > 0 ? m_itemHeight : item.frameHeight;
        item.rect = {x, y, x + width, y + h};
        item.buttonRect = item.rect;
        y += h + kVerticalGap;
        last = &item;
        ++visible;
    }
    if (m_lastTabAtFoot && last && visible > 1) {
        const int h = last->rect.Height();
        const int top = m_rect.bottom - m_padBottom - h;
        // Example: control bottom 500, bottom padding 10, last tab 40 high gives top 450. The tab
        // moves only downward, never up into the stack.
        if (top > last->rect.top) {
            last->rect = {x, top, x + width, top + h};
            last->buttonRect = last->rect;
        }
    }
}

void MTabCtrl::SetLastTabAtFoot(bool on) {
    if (on == m_lastTabAtFoot) {
        return;
    }
    m_lastTabAtFoot = on;
    // On a horizontal bar the flag is kept but nothing is relaid.
    if (m_type == TAB_VERTICAL) {
        RefreshItems();
    }
}

void MTabCtrl::ShowPages() {
    for (int i = 0; i < GetItemCount(); ++i) {
        if (MControl* page = m_items[static_cast<size_t>(i)].control) {
            // While sliding, the old page stays visible too, so both can be drawn; pages of every
            // other tab are hidden.
            const bool show = i == m_selected || (m_animating && i == m_previous);
            page->SetVisible(show);
        }
    }
}

int MTabCtrl::SetSelectItem(int index) {
    const int previous = m_selected;
    // Reselecting the current tab or an invalid index changes nothing and sends no notification.
    if (index == m_selected || index < 0 || index >= GetItemCount()) {
        return previous;
    }
    m_previous = m_selected;
    m_hover = -1;
    m_selected = index;
    SendMessageW(kNotifyClick, static_cast<WPARAM>(index), 0);
    // A slide needs a manager for the timer and a real previous page, so the first selection from
    // -1 never animates.
    if (m_animate && m_manager && m_previous >= 0) {
        m_animating = true;
        m_animationOffset = 0;
        m_manager->SetTimer(this, kAnimationTimerKey, kAnimationStepMs);
    }
    ShowPages();
    UpdateControl(true);
    return previous;
}

void MTabCtrl::OnControlTimer() {
    if (!m_animating) {
        return;
    }
    // Each tick moves a tenth of the width, at least 1 pixel. A 300-wide control finishes in 10
    // ticks of 30 ms.
    m_animationOffset += std::max(1, m_rect.Width() / kAnimationDivisor);
    if (m_animationOffset >= m_rect.Width()) {
        m_animating = false;
        m_animationOffset = 0;
        // At the end the timer stops and ShowPages hides the old page.
        if (m_manager) {
            m_manager->KillTimer(this, kAnimationTimerKey);
        }
        ShowPages();
    }
    // The repaint is limited to the rect given by SetUpdataRect when one is set.
    if (!m_updateRect.IsEmpty()) {
        UpdateControl(m_updateRect, false, true);
    } else {
        UpdateControl(true);
    }
}

MControl* MTabCtrl::CreatePanel(const std::wstring& className, unsigned id, const Rect& rect) {
    if (className != L"MTabLayout") {
        return nullptr;
    }
    // The factory is tried first; when it gives nothing, a plain MTabLayout is built with the same
    // parent, id and rect.
    std::unique_ptr<MControl> page = ControlFactory::Create(ControlFactory::kDialogAndPanel,
                                                            className, {this, id, rect, L"", 1, 1});
    if (!page) {
        page = std::make_unique<MTabLayout>();
        page->SetParent(this);
        page->SetID(id);
        page->SetControlRect(rect);
    }
    if (m_manager) {
        page->InitControl(m_manager);
    }
    // AddChild takes ownership, so this page goes with the control rather than with the caller.
    return AddChild(kControlList, std::move(page));
}

int MTabCtrl::PtInTabButton(Point p) const {
    for (int i = 0; i < GetItemCount(); ++i) {
        const TabItemInfo& item = m_items[static_cast<size_t>(i)];
        // The first visible tab containing the point wins.
        if (item.visible && item.rect.Contains(p)) {
            return i;
        }
    }
    return -1;
}

Rect MTabCtrl::GetBarRect() const {
    if (m_type == TAB_VERTICAL) {
        // Vertical: a strip down the left side, padding plus bar width wide. Horizontal: a strip
        // across the top, padding plus bar height high. With both 0 the rect is empty and nothing
        // is drawn.
        return {m_rect.left, m_rect.top, m_rect.left + m_padLeft + m_barWidth, m_rect.bottom};
    }
    return {m_rect.left, m_rect.top, m_rect.right, m_rect.top + m_padTop + m_barHeight};
}

LRESULT MTabCtrl::OnBaseMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    // The pages' controls report through the tab control to the window.
    return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

bool MTabCtrl::PtInRect(Point p) const {
    if (!MControlFont::PtInRect(p)) {
        return false;
    }
    // Inside the bar only the tabs count, so gaps between tabs let presses through; the rest of
    // the control counts as its own.
    if (GetBarRect().Contains(p)) {
        return PtInTabButton(p) >= 0;
    }
    return true;
}

void MTabCtrl::SetControlRect(const Rect& rect) {
    MControlFont::SetControlRect(rect);
    // The width is refitted to the new size before the layout uses it.
    if (m_minWidth > 0) {
        SetItemWidth(m_requestedWidth, m_minWidth, false);
    }
    RefreshItems();
}

void MTabCtrl::SetControlVisible(bool visible) {
    MControlFont::SetControlVisible(visible);
}

void MTabCtrl::SetHover(int index) {
    if (index == m_hover) {
        return;
    }
    m_hover = index;
    // Only tabs with text get a tooltip, anchored to the tab's rect. Leaving to a tab without text
    // clears the tooltip only if this control still owns it.
    if (index >= 0 && !m_items[static_cast<size_t>(index)].text.empty()) {
        SetTooltip(m_items[static_cast<size_t>(index)].text,
                   m_items[static_cast<size_t>(index)].rect);
        m_tooltipIndex = index;
    } else if (m_tooltipIndex >= 0) {
        m_tooltipIndex = -1;
        if (m_manager && m_manager->GetTooltipOwner() == this) {
            m_manager->ClearTooltip();
        }
    }
    UpdateControl(false);
}

bool MTabCtrl::OnControlMouseMove(WPARAM, Point p) {
    // A disabled control hovers nothing, which also clears any hover.
    const int tab = m_enabled ? PtInTabButton(p) : -1;
    SetHover(tab);
    return tab >= 0;
}

bool MTabCtrl::OnControlLButtonUp(WPARAM, Point p) {
    if (!m_enabled || m_hover < 0) {
        return false;
    }
    const TabItemInfo& item = m_items[static_cast<size_t>(m_hover)];
    // The tab selects on release only if the pointer is still over the hovered tab, so dragging
    // off a tab cancels the click.
    if (!item.rect.Contains(p)) {
        return false;
    }
    SetSelectItem(m_hover);
    return true;
}

void MTabCtrl::DrawBarCells(cairo_t* cr, const Rect& bar) {
    for (int cell = 0; cell < kBarCells; ++cell) {
        // Cell n lies n control-widths to the right in the cache.
        const int dx = cell * m_rect.Width();
        for (const TabItemInfo& item : m_items) {
            if (!item.visible || !item.image) {
                continue;
            }
            // Only the highlight cell uses frame 1, and only for pictures with more than one
            // frame.
            const int frame = (item.frames > 1 && cell == kHighlightCell) ? 1 : 0;
            // Horizontal tabs share one row under the top padding; vertical
            // tabs each carry their picture near their own top.
            const int top = m_type == TAB_VERTICAL ? item.rect.top : bar.top + m_padTop;
            // The frame is centred in its tab: a 100-wide tab with an 80-wide frame draws at left
            // + 10.
            const Point at{item.rect.left + dx + (item.rect.Width() - item.frameWidth) / 2,
                           top + kImageTop};
            DrawStripFrameAt(cr, item.image.get(), item.frameWidth, item.frameHeight, frame, at);
        }
    }
}

void MTabCtrl::CopyBarCell(cairo_t* dc, const Rect& rect, int cell) {
    cairo_surface_t* cache = GetMemSurface();
    if (!cache || rect.IsEmpty()) {
        return;
    }
    cairo_save(dc);
    // A tab may be wider than the control (a vertical bar narrower than its
    // tabs); the neighbouring cell must not show beside it.
    cairo_rectangle(dc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    // Both clips apply, so only the part of the tab inside the control is painted.
    cairo_clip(dc);
    cairo_rectangle(dc, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(dc);
    // The cache replaces the pixels rather than blending over them.
    cairo_set_operator(dc, CAIRO_OPERATOR_SOURCE);
    // Shifting the cache left by whole cells lines that cell up with the control. For cell 1 of a
    // 400-wide control, cache x 400 falls on m_rect.left.
    cairo_set_source_surface(dc, cache, m_rect.left - cell * m_rect.Width(), m_rect.top);
    cairo_paint(dc);
    cairo_restore(dc);
}

void MTabCtrl::DrawControl(cairo_t* dc, const Rect&) {
    const Rect bar = GetBarRect();
    if (bar.IsEmpty()) {
        return;
    }
    // The cache is rebuilt only when the update flag is clear; otherwise the old cells are reused.
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width() * kBarCells, bar.Height())) {
            DrawBarCells(cr, bar);
        }
    }
    CopyBarCell(dc, bar, 0);
    // The selected tab is copied last, so it stays highlighted when hover and selection are the
    // same tab.
    for (int index : {m_hover, m_selected}) {
        if (const TabItemInfo* item = GetItemInfo(index); item && item->visible) {
            CopyBarCell(dc, item->rect, kHighlightCell);
        }
    }
}

void MTabCtrl::DrawSubControls(cairo_t* dc, const Rect& rect) {
    const TabItemInfo* from = GetItemInfo(m_previous);
    const TabItemInfo* to = GetItemInfo(m_selected);
    if (!m_animating || !from || !to || !from->control || !to->control) {
        MControlFont::DrawSubControls(dc, rect);
        return;
    }
    // The old and the new page side by side, slid by the offset.
    const int sign = m_selected > m_previous ? -1 : 1;
    const Rect bar = GetBarRect();
    cairo_save(dc);
    // The pages are clipped to the area below the bar, so they never cover the tabs.
    cairo_rectangle(dc, m_rect.left, bar.bottom, m_rect.Width(), m_rect.bottom - bar.bottom);
    cairo_clip(dc);
    for (const auto& [page, shift] :
         {std::pair{from->control, sign * m_animationOffset},
          std::pair{to->control, sign * m_animationOffset - sign * m_rect.Width()}}) {
        cairo_save(dc);
        cairo_translate(dc, shift, 0);
        page->SetUpdate(false, 0);
        page->Draw(dc, m_rect);
        cairo_restore(dc);
    }
    cairo_restore(dc);
}

} // namespace VellumUI

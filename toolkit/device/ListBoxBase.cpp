/*
 * Holds the scrolling, painting, hover, selection and in-place editing shared by lists of
 * fixed-height rows. The rows themselves are kept and drawn through the row hooks (GetItemCount,
 * EraseRow, ClearRows, SwapRows, DrawRow, CommitEdit). GetGeometry turns the scroll position into
 * the first and last visible rows and the hidden pixels of the first, and RowRect, RowAt and
 * GetRowWindowRect all measure from that. Row changes happen under m_itemsLock; then the scroll
 * range is refreshed and the list repainted. One platform text entry, made on first use, edits a
 * row: m_edit holds that row or −1, HideEdit commits and CancelEdit discards.
 */
#include "toolkit/device/ListBoxBase.h"

#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/platform/Messages.h"

#include <cairo.h>

#include <algorithm>

namespace VellumUI {

ListBoxBase::ListBoxBase(int itemHeight) : m_itemHeight(itemHeight) {
    // The rows scroll themselves; the panel must not move the points.
    EnableScroll(false);
}

void ListBoxBase::SetItemHeight(int height) {
    // At least 1, because GetGeometry divides by the row height.
    m_itemHeight = std::max(1, height);
    UpdateScrollBar(false);
    Repaint();
}

bool ListBoxBase::DeleteItem(int index) {
    {
        std::lock_guard guard(m_itemsLock);
        if (index < 0 || index >= GetItemCount()) {
            return false;
        }
        // The edited row's index would no longer hold.
        CancelEdit();
        // Indices after the erased row shift down, so hover and selection are reset.
        m_hover = m_selected = -1;
        EraseRow(index);
    }
    UpdateScrollBar(false);
    Repaint();
    return true;
}

void ListBoxBase::DeleteAllItems() {
    {
        std::lock_guard guard(m_itemsLock);
        CancelEdit();
        ClearRows();
        m_hover = m_selected = -1;
    }
    // With no rows left, the list scrolls back to the top.
    m_vscroll->SetScrollCurrentPos(0);
    UpdateScrollBar(false);
    Repaint();
}

bool ListBoxBase::SetCurSel(int index) {
    // −1 is allowed and means no selection.
    if (index < -1 || index >= GetItemCount()) {
        return false;
    }
    if (index != m_selected) {
        m_selected = index;
        Repaint();
    }
    return true;
}

void ListBoxBase::SwapItem(int i, int j) {
    std::lock_guard guard(m_itemsLock);
    const int n = GetItemCount();
    // Bad or equal indices are ignored. Nothing is repainted here, so the caller must repaint.
    if (i >= 0 && j >= 0 && i < n && j < n && i != j) {
        SwapRows(i, j);
    }
}

bool ListBoxBase::IsScrollBarShown() const {
    return m_vscroll->IsBarVisible();
}

int ListBoxBase::RowWidth() const {
    // Rows are narrower by the bar's thickness while the bar is visible.
    return m_rect.Width() - (IsScrollBarShown() ? kScrollThickness : 0);
}

// Example: 10 rows of 20 pixels in a list 70 pixels high, scrolled to 45. The content is 200
// pixels, so offset = 45, first = 2 and last = min(115/20, 9) = 5. The remainder is 5, so row 2
// starts 5 pixels above the top. An empty list gives last = −1, so the row loops do not run.
ListBoxBase::Geometry ListBoxBase::GetGeometry() const {
    Geometry g;
    const int n = GetItemCount();
    const int height = m_rect.Height();
    const int content = n * m_itemHeight;
    if (content > height) {
        g.offset = std::clamp(m_vscroll->GetScrollCurrentPos(), 0, content - height);
    }
    g.first = std::max(0, g.offset / m_itemHeight);
    // The last row may be only partly visible; it is capped at n − 1.
    g.last = std::max(0, std::min((height + g.offset) / m_itemHeight, n - 1));
    g.remainder = std::max(0, g.offset - g.first * m_itemHeight);
    if (n == 0) {
        g.last = -1;
    }
    return g;
}

Rect ListBoxBase::RowRect(const Geometry& g, int index) const {
    // Continuing the example, row 3's top is m_rect.top + 20 − 5 = m_rect.top + 15.
    const int top = m_rect.top + (index - g.first) * m_itemHeight - g.remainder;
    return {m_rect.left, top, m_rect.left + RowWidth(), top + m_itemHeight};
}

Rect ListBoxBase::GetRowWindowRect(int index) const {
    const Geometry g = GetGeometry();
    // Rows outside the visible range give an empty rect, which FollowEditedRow checks with
    // IsEmpty.
    if (index < g.first || index > g.last) {
        return {};
    }
    return RowRect(g, index);
}

int ListBoxBase::RowAt(Point p) const {
    std::lock_guard guard(m_itemsLock);
    const Geometry g = GetGeometry();
    for (int k = g.first; k <= g.last; ++k) {
        if (RowRect(g, k).Contains(p)) {
            return k;
        }
    }
    return -1;
}

void ListBoxBase::UpdateScrollBar(bool toEnd) {
    // The range is the full content height; GetGeometry clamps the position against the visible
    // height.
    m_vscroll->SetScrollMaxRange(GetItemCount() * m_itemHeight);
    if (toEnd) {
        m_vscroll->SetScrollFinalPos();
    }
}

// Rows that are added scroll the list to its end.
void ListBoxBase::RowsAdded() {
    UpdateScrollBar(true);
    Repaint();
}

void ListBoxBase::DrawControl(cairo_t* dc, const Rect&) {
    // Drawn straight into the window's picture, within its clip: a change
    // of rows, scroll position, hover or selection redraws the visible rows
    // anyway, so a cache of the list would only add a copy and a picture of
    // the list's size.
    std::lock_guard guard(m_itemsLock);
    cairo_save(dc);
    // The clip keeps partly visible rows from drawing past the list or under the scroll bar.
    cairo_rectangle(dc, m_rect.left, m_rect.top, RowWidth(), m_rect.Height());
    cairo_clip(dc);
    const Geometry g = GetGeometry();
    const MFont font{L"", m_fontPixels, m_fontStyle};
    for (int k = g.first; k <= g.last; ++k) {
        DrawRow(dc, RowRect(g, k), k, font);
    }
    cairo_restore(dc);
}

bool ListBoxBase::OnControlRButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    const int before = m_selected;
    const bool inside = m_rect.Contains(p);
    // Outside the list, the selection takes the hover. Inside, a click between rows (RowAt gives
    // −1) is reported as kNoRow only if ReportsRightClickBetweenRows allows it.
    m_selected = inside ? RowAt(p) : m_hover;
    if (inside && (m_selected >= 0 || ReportsRightClickBetweenRows())) {
        SendMessageW(kNotifyRowRight, m_selected < 0 ? kNoRow : static_cast<WPARAM>(m_selected), 0);
    }
    if (m_selected != before) {
        Repaint();
    }
    return false;
}

TextEntry::Style ListBoxBase::EditStyle() const {
    TextEntry::Style style;
    style.fontFace = Manager::GetFontName();
    style.fontPixels = m_fontPixels;
    return style;
}

bool ListBoxBase::OnControlMouseMove(WPARAM, Point p) {
    // An empty list tracks no hover.
    if (!m_enabled || GetItemCount() == 0) {
        return false;
    }
    const int before = m_hover;
    if (m_rect.Contains(p)) {
        // The pointer is still on the hovered row, so nothing changes and no row search runs.
        const Rect current = GetRowWindowRect(m_hover);
        if (m_hover >= 0 && current.Contains(p)) {
            return false;
        }
        m_hover = RowAt(p);
    } else {
        m_hover = -1;
    }
    if (m_hover != before) {
        Repaint();
    }
    return false;
}

bool ListBoxBase::OnControlScroll(int, int direction, Point) {
    // When every row fits, the wheel does nothing and false is returned.
    if (GetItemCount() * m_itemHeight <= m_rect.Height()) {
        return false;
    }
    // Only an actual scroll moves the edit: the edit is committed, or the entry follows its row.
    if (m_vscroll->ScrollRow(direction == 1 ? kWheelLines : -kWheelLines)) {
        if (CommitsEditOnWheel()) {
            HideEdit(true);
        } else {
            FollowEditedRow();
        }
        Repaint();
    }
    return true;
}

void ListBoxBase::FollowEditedRow() {
    if (m_edit < 0 || !m_entry) {
        return;
    }
    const Rect row = GetRowWindowRect(m_edit);
    // Example: the edited row scrolled half out at the top has row.top < m_rect.top, so the edit
    // is committed and the entry hidden.
    if (row.IsEmpty() || row.top < m_rect.top || row.bottom > m_rect.bottom) {
        // A hosted entry cannot be clipped to the list: it would stand over
        // the rows or controls around it.
        HideEdit(true);
        return;
    }
    m_entry->SetRect(EditorRect(m_edit));
}

bool ListBoxBase::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    if (key == VK_ESCAPE && m_edit >= 0) {
        CancelEdit();
        return true;
    }
    // Up and Down choose the row above or below, as a click on it would.
    if ((key == VK_UP || key == VK_DOWN) && modifiers == 0 && m_enabled && m_edit < 0 &&
        HasKeyboardFocus()) {
        const int count = GetItemCount();
        if (count == 0) {
            return false;
        }
        const int step = key == VK_UP ? -1 : 1;
        // With nothing selected, either arrow picks row 0. At the ends the clamp keeps the row, so
        // the key is consumed but nothing changes.
        const int row = m_selected < 0 ? 0 : std::clamp(m_selected + step, 0, count - 1);
        if (row != m_selected) {
            ChooseRow(row);
            NotifyAccessible(AccessibleEvent::FocusChanged, row);
        }
        return true;
    }
    return MPanel::OnControlKeyDown(key, repeat, modifiers);
}

void ListBoxBase::SetControlFocus(bool focus) {
    MPanel::SetControlFocus(focus);
    // Losing focus commits an open edit.
    if (!focus) {
        HideEdit(true);
        Repaint();
    }
}

LRESULT ListBoxBase::OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    if (id == kVerticalScrollId) {
        Repaint();
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

void ListBoxBase::OpenEditor(int row, const Rect& rect, const std::wstring& text,
                             const TextEntry::Style& style) {
    if (!m_manager) {
        return;
    }
    if (!m_entry) {
        m_entry = Manager::GetPlatform()->CreateTextEntry(m_manager->GetPaintWnd());
        if (!m_entry) {
            return;
        }
        // Enter ends the edit the way losing the focus does; so does the
        // entry losing the keyboard to another window or control.
        m_entry->SetListener({{}, [this] { HideEdit(true); }, [this] { SetControlFocus(false); }});
    }
    m_edit = row;
    m_selected = row;
    m_entry->SetStyle(style);
    m_entry->SetRect(rect);
    m_entry->SetText(text);
    m_entry->Show(true);
    m_entry->Focus();
    m_focused = true;
    Repaint();
}

void ListBoxBase::HideEdit(bool force) {
    // Without force, the edit stays open while the selection is still the edited row.
    if (!CanEdit() || (m_edit == m_selected && !force)) {
        return;
    }
    m_focused = false;
    if (m_edit < 0) {
        return;
    }
    const int row = m_edit;
    // Hiding the entry may make it report lost focus, which calls HideEdit again through
    // SetControlFocus(false); that nested call then stops at the m_edit < 0 check.
    m_edit = -1; // before the entry reports its lost focus
    const std::wstring text = m_entry ? m_entry->GetText() : std::wstring();
    if (m_entry) {
        m_entry->Show(false);
    }
    // The text is read before the entry is hidden. Only an edit that CommitEdit accepts is
    // reported, with the row in lParam.
    if (CommitEdit(row, text)) {
        SendMessageW(kNotifyEditDone, 0, row);
        Repaint();
    }
}

// Discards the entry's text without committing or notifying.
void ListBoxBase::CancelEdit() {
    if (m_edit < 0) {
        return;
    }
    m_edit = -1;
    m_focused = false;
    if (m_entry) {
        m_entry->Show(false);
    }
    Repaint();
}

} // namespace VellumUI

/*
 * Implements a drop-down list. MComboBox keeps its items under m_itemsLock and shows the selected
 * item's text as its title in a cache of four state cells. A release inside opens a CComboBoxWnd
 * popup, placed by PopupRect in screen coordinates, which hosts a scrolling CComboBoxList built
 * from a copy of the items. The list tracks hover and pressed rows and reports a choice as
 * notification kNotifyClick tagged kComboChooseTag. The popup forwards that to the combo box and
 * closes itself; the combo box then selects the row and re-reports the click untagged. When the
 * popup window is destroyed it sends kComboPopupGone, which resets the combo box's open flag and
 * state.
 */
#include "toolkit/controls/MComboBox.h"

#include "toolkit/core/PaintManager.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

namespace {

// The skin frame's nine-grid margins.
constexpr int kFrameLeft = 10, kFrameTop = 10, kFrameRight = 36, kFrameBottom = 10;
// The title's box inside the control.
constexpr int kTextLeft = 6, kTextTop = 6, kTextRight = 30, kTextBottom = 6;
// The highlight of a row leaves this much at each side.
constexpr int kHighlightInset = 2;
// The item text starts this far into its row.
constexpr int kRowTextInset = 0;
// One wheel notch scrolls the list by this many steps.
constexpr int kWheelSteps = 2;

} // namespace

// CComboBoxList.

CComboBoxList::CComboBoxList() : m_highlightFill(Manager::GetSelectColor()) {
    // This is the default row text colour; InitUI replaces it with the combo box's own colour.
    m_textColour = 0xFFFFFFFF;
}

void CComboBoxList::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    // The content size is applied again after the manager is attached and after every resize, so
    // the scroll range follows the list.
    UpdateContent();
}

void CComboBoxList::SetControlRect(const Rect& rect) {
    MPanel::SetControlRect(rect);
    UpdateContent();
}

void CComboBoxList::SetItems(std::vector<ComboItem> items) {
    m_items = std::move(items);
    // Old row indexes may not exist in the new items, so the hover and pressed rows are cleared.
    m_hoverRow = m_pressedRow = -1;
    UpdateContent();
    UpdateControl(true);
}

void CComboBoxList::UpdateContent() {
    // Content height is one row per item; with 20-pixel rows, 12 items give 240 pixels.
    SetContentSize(0, GetItemCount() * kRowHeight);
}

bool CComboBoxList::IsScrollVisible() const {
    return m_vscroll->IsBarVisible();
}

int CComboBoxList::ListWidth() const {
    // While the scroll bar shows, it takes kScrollThickness from the right side of the rows.
    return m_rect.Width() - (IsScrollVisible() ? kScrollThickness : 0);
}

int CComboBoxList::RowAt(Point p) const {
    // Points over the scroll bar are not rows.
    if (!m_rect.Contains(p) || p.x >= m_rect.left + ListWidth()) {
        return -1;
    }
    // The scroll offset turns a point on screen into a position in the content. With 20-pixel
    // rows, a point 15 pixels below the top at offset 50 lands at 65, which is row 3.
    const int row = (p.y - m_rect.top + GetScrollOffset().y) / kRowHeight;
    return row >= 0 && row < GetItemCount() ? row : -1;
}

int CComboBoxList::GetFirstVisibleRow() const {
    // A row that is only partly scrolled out still counts as the first visible row.
    return GetItemCount() == 0 ? -1 : GetScrollOffset().y / kRowHeight;
}

int CComboBoxList::GetLastVisibleRow() const {
    if (GetItemCount() == 0) {
        return -1;
    }
    // The last pixel inside the list decides the last row, clamped to the final item when the list
    // is taller than its content.
    const int bottom = GetScrollOffset().y + m_rect.Height() - 1;
    return std::min(GetItemCount() - 1, bottom / kRowHeight);
}

void CComboBoxList::SetHoverRow(int row) {
    if (row != m_hoverRow) {
        m_hoverRow = row;
        UpdateControl(true);
    }
}

void CComboBoxList::ShowRow(int row) {
    const int top = row * kRowHeight;
    const int offset = GetScrollOffset().y;
    // Without a scroll bar every row already shows, so nothing moves and nothing repaints.
    if (!IsScrollVisible()) {
        return;
    }
    if (top < offset) {
        m_vscroll->SetScrollCurrentPosEx(top);
    } else if (top + kRowHeight > offset + m_rect.Height()) {
        // A row below the view is scrolled up just far enough that its bottom meets the list's
        // bottom.
        m_vscroll->SetScrollCurrentPosEx(top + kRowHeight - m_rect.Height());
    }
    UpdateControl(true);
}

void CComboBoxList::Choose(int row) {
    m_pressedRow = -1;
    // The row travels in wParam, and the tag in lParam lets the combo box tell a choice from other
    // clicks.
    SendMessageW(kNotifyClick, static_cast<WPARAM>(row), kComboChooseTag);
}

bool CComboBoxList::OnControlMouseMove(WPARAM, Point p) {
    SetHoverRow(RowAt(p));
    return m_rect.Contains(p);
}

bool CComboBoxList::OnControlLButtonDown(WPARAM, Point p) {
    SetHoverRow(RowAt(p));
    m_pressedRow = m_hoverRow;
    UpdateControl(true);
    // A press between rows or over the scroll bar sets no pressed row, and so no choice follows on
    // release.
    return m_pressedRow >= 0;
}

bool CComboBoxList::OnControlLButtonUp(WPARAM, Point) {
    if (m_pressedRow < 0) {
        return false;
    }
    // The pressed row is chosen wherever the button comes up: on another
    // row, between the rows or outside the drop-down.
    Choose(m_pressedRow);
    return true;
}

bool CComboBoxList::OnControlScroll(int, int direction, Point p) {
    if (!IsScrollVisible()) {
        // The wheel is consumed even when there is nothing to scroll.
        return true;
    }
    // Toward the user shows the rows further down.
    m_vscroll->ScrollRow(direction == 1 ? kWheelSteps : -kWheelSteps);
    // The rows have moved under the pointer, so the hover row is worked out again.
    SetHoverRow(RowAt(p));
    UpdateControl(true);
    return true;
}

// Kept on purpose beyond a mouse-only list: the arrows move the highlight,
// Enter chooses and Escape closes, so that a combo box can be used from the keyboard.
bool CComboBoxList::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    const int count = GetItemCount();
    switch (key) {
    case VK_DOWN:
    case VK_UP:
        if (count > 0) {
            const int step = key == VK_DOWN ? 1 : -1;
            // With no hover row, Down starts from -1 and lands on row 0, and Up starts from count
            // and lands on the last row. For example, with 5 items Up gives row 4.
            const int from = m_hoverRow < 0 ? (step > 0 ? -1 : count) : m_hoverRow;
            // Clamping stops at the first and last rows instead of wrapping.
            const int row = std::clamp(from + step, 0, count - 1);
            SetHoverRow(row);
            ShowRow(row);
        }
        return true;
    case VK_RETURN:
        if (m_hoverRow >= 0) {
            Choose(m_hoverRow);
        }
        return true;
    case VK_ESCAPE:
        // Closes the drop-down and keeps the choice as it was.
        if (auto* popup = dynamic_cast<CComboBoxWnd*>(GetParent())) {
            popup->CloseWindow();
        }
        return true;
    default:
        return MPanel::OnControlKeyDown(key, repeat, modifiers);
    }
}

void CComboBoxList::DrawControl(cairo_t* dc, const Rect&) {
    const int offset = GetScrollOffset().y;
    const int width = ListWidth();
    // A pressed row keeps the highlight even while the pointer hovers another row.
    const int highlighted = m_pressedRow >= 0 ? m_pressedRow : m_hoverRow;
    cairo_save(dc);
    // The clip keeps row highlights and text from being drawn under the scroll bar.
    cairo_rectangle(dc, m_rect.left, m_rect.top, width, m_rect.Height());
    cairo_clip(dc);
    // For an empty list both ends are -1, so the loop draws nothing.
    const int first = std::max(0, GetFirstVisibleRow());
    const int last = GetLastVisibleRow();
    for (int row = first; row <= last; ++row) {
        // Rows are placed by their content position minus the scroll offset, so a partly scrolled
        // row is cut by the clip.
        const int top = m_rect.top + row * kRowHeight - offset;
        const Rect cell{m_rect.left, top, m_rect.left + width, top + kRowHeight};
        const bool lit = row == highlighted;
        if (lit) {
            MRender::DrawColor(
                dc,
                {cell.left + kHighlightInset, cell.top, cell.right - kHighlightInset, cell.bottom},
                m_highlightFill);
        }
        MRender::DrawTextW(dc, {cell.left + kRowTextInset, cell.top, cell.right, cell.bottom},
                           m_items[static_cast<size_t>(row)].text,
                           lit ? m_highlightText : m_textColour, GetDrawFont(),
                           kSingleLineFormat | DT_VCENTER);
    }
    cairo_restore(dc);
}

// CComboBoxWnd.

CComboBoxWnd::CComboBoxWnd(MComboBox* combo) : MPopupWnd(combo), m_combo(combo) {}

void CComboBoxWnd::InitUI(const Rect& client) {
    // The list sits inside the popup, inset by kListInsetX at each side and kListInsetY at top and
    // bottom.
    const Rect at{client.left + kListInsetX, client.top + kListInsetY, client.right - kListInsetX,
                  client.bottom - kListInsetY};
    auto list = std::make_unique<CComboBoxList>();
    // The list gets its parent, id, rect and manager before it is handed over, so UpdateContent
    // already sees its size.
    list->SetParent(this);
    list->SetID(kComboListId);
    list->SetControlRect(at);
    list->InitControl(&GetManager());
    // The manager owns the list from here on; m_list only points at it.
    m_list = static_cast<CComboBoxList*>(GetManager().AddControl(kControlList, std::move(list)));
    if (m_combo && m_list) {
        // The list gets a copy of the items, so changes made to the combo box while the popup is
        // open do not reach it.
        m_list->SetItems(m_combo->GetItems());
        m_list->SetTextColor(m_combo->GetTextColor());
        m_list->SetFont(m_combo->GetFontName(), m_combo->GetFontWidth(), m_combo->GetFontStyle());
    }
}

LRESULT CComboBoxWnd::OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    if (id == kComboListId && code == kNotifyClick) {
        // The row and the choose tag are passed on unchanged, then the popup closes.
        SendMessageToParent(kNotifyClick, wParam, lParam);
        CloseWindow();
        return 1;
    }
    return 0;
}

LRESULT CComboBoxWnd::OnDestroy() {
    // The pointer to the list is cleared before the base teardown, and the combo box is told that
    // the popup is gone.
    m_list = nullptr;
    SendMessageToParent(kComboPopupGone, 0, 0);
    return MPopupWnd::OnDestroy();
}

// MComboBox.

MComboBox::MComboBox() = default;

MComboBox::~MComboBox() {
    if (m_popup) {
        // Going away: the drop-down must not report to us any more.
        m_popup->SetParent(nullptr);
        // Resetting the pointer deletes the popup object.
        m_popup.reset();
    }
}

int MComboBox::AddItem(const std::wstring& text, std::uint32_t data, const std::wstring& text2,
                       std::uint32_t colour) {
    return InsertItem(-1, text, data, text2, colour);
}

int MComboBox::InsertItem(int index, const std::wstring& text, std::uint32_t data,
                          const std::wstring& text2, std::uint32_t colour) {
    std::lock_guard guard(m_itemsLock);
    const int count = static_cast<int>(m_items.size());
    // Valid positions are -1, which appends, and 0 to count - 1; an empty list also accepts 0.
    // With 3 items, index 3 is refused.
    if (index < -1 || index > count - 1) {
        if (!(count == 0 && index == 0)) {
            return -1;
        }
    }
    ComboItem item{text, text2, colour, data, {}};
    if (index == -1 || count == 0) {
        m_items.push_back(std::move(item));
    } else {
        m_items.insert(m_items.begin() + index, std::move(item));
        // Items at or after the insertion point move down one place, so the selected index follows
        // its item; a selection at 1 becomes 2 when an item is inserted at 1.
        if (m_selected >= index) {
            ++m_selected;
        }
    }
    return static_cast<int>(m_items.size()) - 1;
}

bool MComboBox::SetItemData(int index, std::uint32_t data) {
    std::lock_guard guard(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return false;
    }
    m_items[static_cast<size_t>(index)].data = data;
    return true;
}

std::uint32_t MComboBox::GetItemData(int index) const {
    std::lock_guard guard(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        // An out-of-range index gives 0, the same as an item whose data is 0.
        return 0;
    }
    return m_items[static_cast<size_t>(index)].data;
}

bool MComboBox::SetItemText(int index, const std::wstring& text) {
    {
        std::lock_guard guard(m_itemsLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) {
            return false;
        }
        ComboItem& item = m_items[static_cast<size_t>(index)];
        // Setting the same text again succeeds without a repaint.
        if (item.text == text) {
            return true;
        }
        item.text = text;
        if (index == m_selected) {
            m_title = text;
        }
    }
    // The repaint happens after the lock is released, so painting never runs while the items are
    // locked.
    UpdateControl(true);
    return true;
}

std::wstring MComboBox::GetItemText(int index) const {
    std::lock_guard guard(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return {};
    }
    return m_items[static_cast<size_t>(index)].text;
}

bool MComboBox::SetCurSel(int index) {
    {
        std::lock_guard guard(m_itemsLock);
        // An index of -1 is accepted and clears the selection and the title.
        if (index < -1 || index >= static_cast<int>(m_items.size())) {
            return false;
        }
        m_selected = index;
        m_title = index < 0 ? std::wstring{} : m_items[static_cast<size_t>(index)].text;
    }
    UpdateControl(true);
    return true;
}

bool MComboBox::DeleteItem(int index) {
    {
        std::lock_guard guard(m_itemsLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) {
            return false;
        }
        m_items.erase(m_items.begin() + index);
        // Deleting the selected item leaves nothing selected; deleting an earlier item moves the
        // selection up, so a selection at 4 becomes 3 when item 2 is deleted.
        if (m_selected == index) {
            m_selected = -1;
            m_title.clear();
        } else if (m_selected > index) {
            --m_selected;
        }
    }
    UpdateControl(true);
    return true;
}

void MComboBox::DelAllItems() {
    {
        std::lock_guard guard(m_itemsLock);
        m_items.clear();
        m_selected = -1;
        m_title.clear();
    }
    UpdateControl(true);
}

int MComboBox::GetItemCount() const {
    std::lock_guard guard(m_itemsLock);
    return static_cast<int>(m_items.size());
}

std::uint32_t MComboBox::GetCurData() const {
    // With no selection, m_selected is -1, so this gives 0.
    return GetItemData(m_selected);
}

int MComboBox::FindData(std::uint32_t data) const {
    std::lock_guard guard(m_itemsLock);
    // With duplicate data, the lowest index wins.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].data == data) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool MComboBox::SelectData(std::uint32_t data) {
    const int index = FindData(data);
    // Fails without changing anything when no item carries the data.
    return index >= 0 && SetCurSel(index);
}

std::vector<ComboItem> MComboBox::GetItems() const {
    std::lock_guard guard(m_itemsLock);
    // Returns a copy taken under the lock, so the caller can read it without holding the lock.
    return m_items;
}

void MComboBox::SetShowModeMID(int left, int top, int right, int bottom) {
    m_midLeft = left;
    m_midTop = top;
    m_midRight = right;
    m_midBottom = bottom;
}

Rect MComboBox::PopupRect(const Rect& control, int items, const Rect& workArea) {
    // The row count is clamped to between 0 and kMaxRows, and the list scrolls beyond that.
    const int rows = std::min(std::max(items, 0), kMaxRows);
    const int height = rows * CComboBoxList::kRowHeight + kPopupExtra;
    Rect below{control.left + kPopupInsetLeft, control.bottom + kPopupGap,
               control.right - kPopupInsetRight, control.bottom + kPopupGap + height};
    // The popup goes below the control, inset and with a gap, when it fits inside the work area.
    if (below.bottom <= workArea.bottom) {
        return below;
    }
    // Otherwise it opens above, flush with the control's left and right edges and ending at its
    // top.
    return {control.left, control.top - height, control.right, control.top};
}

void MComboBox::ClosePopup() {
    if (!m_popup) {
        return;
    }
    // The window may already be gone, for example after closing itself on a choice, so only a live
    // window is destroyed.
    if (m_popup->IsWindow()) {
        m_popup->DestroyWindow();
    }
    m_popup.reset();
}

void MComboBox::OpenPopup() {
    if (!m_manager) {
        return;
    }
    // An earlier popup is always closed first, so at most one popup exists at a time.
    ClosePopup();
    Platform* platform = Manager::GetPlatform();
    const HWND owner = m_manager->GetPaintWnd();
    // The popup is a window of its own, so the control's rect is moved into screen coordinates
    // before it is placed.
    const Point topLeft = platform->ClientToScreen(owner, {m_rect.left, m_rect.top});
    const Rect screen{topLeft.x, topLeft.y, topLeft.x + m_rect.Width(),
                      topLeft.y + m_rect.Height()};
    const Rect at = PopupRect(screen, GetItemCount(), platform->GetWorkArea(owner));
    m_popup = std::make_unique<CComboBoxWnd>(this);
    PaintManager& manager = m_popup->GetManager();
    if (m_scrollV != 0 || m_scrollH != 0) {
        manager.SetScrollResID(m_scrollV, m_scrollH);
    }
    bool background = false;
    // A background file takes precedence over a resource id, and the nine-grid mode is set only
    // when a background loaded.
    if (!m_backFile.empty()) {
        background = manager.LoadBKImage(m_backFile);
    } else if (m_backResId != 0) {
        background = manager.LoadBKImage(m_backResId, m_backResType);
    }
    if (background) {
        manager.SetBackMode(BACK_MODE_NINEGRID, CComboBoxWnd::kFrameCorner);
    }
    manager.SetLayeredWindow(true);
    // If the window cannot be created, the popup is dropped and m_popupOpen stays as it was.
    if (!m_popup->Create(owner, at, L"ComboWnd")) {
        m_popup.reset();
        return;
    }
    m_popup->ShowWindow(SW_SHOW);
    m_popupOpen = true;
    UpdateControl(false);
}

LRESULT MComboBox::OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    if (id != 0) {
        // A non-zero id is handed to the base handler; the popup reports to the combo box with id
        // 0.
        return MControlFont::OnMessage(id, code, wParam, lParam);
    }
    if (code == kNotifyClick && lParam == kComboChooseTag) {
        const int row = static_cast<int>(wParam);
        // SetCurSel refuses a row that is out of range, but the click below is still sent.
        SetCurSel(row);
        // Choosing the selected item again still reports it.
        SendMessageW(kNotifyClick, wParam, 0);
        // The popup closes itself after forwarding the choice, so only the flag is cleared here.
        m_popupOpen = false;
        return 1;
    }
    if (code == kComboPopupGone) {
        m_popupOpen = false;
        // Once the popup is gone, the control returns to its normal look even if the pointer is
        // still over it.
        m_state = kStateNormal;
        UpdateControl(false);
        return 1;
    }
    return 0;
}

void MComboBox::SetControlRect(const Rect& rect) {
    MControlFont::SetControlRect(rect);
    // The text box is relative to the control's top-left corner; a control 120 pixels wide gives a
    // box from 6 to 90.
    m_textRect = {kTextLeft, kTextTop, rect.Width() - kTextRight, rect.Height() - kTextBottom};
}

void MComboBox::SetState(int state) {
    if (state != m_state) {
        m_state = state;
        UpdateControl(false);
    }
}

void MComboBox::SetControlEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    MControlFont::SetControlEnabled(enabled);
    if (!enabled) {
        // A disabled combo box cannot keep its drop-down open.
        ClosePopup();
    }
    m_state = enabled ? kStateNormal : kStateDisabled;
    if (m_visible) {
        UpdateControl(false);
    }
}

bool MComboBox::OnControlMouseMove(WPARAM, Point p) {
    // Moves are ignored while the button is pressed, so dragging outside does not clear the
    // pressed look.
    if (!m_enabled || m_state == kStatePressed) {
        return false;
    }
    const bool inside = m_rect.Contains(p);
    SetState(inside ? kStateHover : kStateNormal);
    return inside;
}

bool MComboBox::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    m_popupOpen = false;
    SetState(kStatePressed);
    return true;
}

bool MComboBox::OnControlLButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    if (!m_rect.Contains(p)) {
        SetState(kStateNormal);
        return false;
    }
    SetState(kStateHover);
    // The popup opens on a release inside, not on the press.
    OpenPopup();
    return true;
}

void MComboBox::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width() * kStateCount, m_rect.Height())) {
            for (int cell = 0; cell < kStateCount; ++cell) {
                const Rect at = CellRect(m_rect, cell);
                if (m_image && m_frameWidth > 0) {
                    // Cell n takes frame n of the skin strip, stretched with fixed margins and a
                    // wider right margin.
                    MRender::DrawImageFrameMID(cr, m_image.get(), at, cell * m_frameWidth, 0,
                                               m_frameWidth, m_frameHeight, kFrameLeft, kFrameTop,
                                               kFrameRight, kFrameBottom);
                }
                // Only the horizontal bounds of m_textRect are used; the title is centred over the
                // cell's full height.
                const Rect box{at.left + m_textRect.left, at.top, at.left + m_textRect.right,
                               at.bottom};
                MRender::DrawTextW(cr, box, m_title,
                                   cell == kStateDisabled ? kDisabledText : m_textColour,
                                   GetDrawFont(), kSingleLineFormat | DT_VCENTER);
            }
        }
    }
    // While the popup is open, the pressed cell is shown whatever m_state is.
    DrawMemDC(dc, m_popupOpen ? kStatePressed : m_state);
}

} // namespace VellumUI

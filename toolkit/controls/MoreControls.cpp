/*
 * Implements the extra controls: icon buttons that either toggle or act as a named radio group, a
 * clamped numeric spin box, a scrolled list box of text rows with one selection, and a panel that
 * hosts a single multi-line edit child, plus a framed variant of it. Each mutator stores its state
 * and calls UpdateControl to repaint. User actions (clicks and the wheel) also send notifications
 * through SendMessageW, while the programmatic setters shown here do not. The spin box and the
 * list box share one text inset, and both use the disabled text colour while not enabled.
 */
#include "toolkit/controls/MoreControls.h"

#include "toolkit/controls/CCheckButton.h"
#include "toolkit/core/PaintManager.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

namespace {

// Fixed ARGB colours for the spin box background, its two arrow cells and the MEditEx frame.
constexpr std::uint32_t kSpinBack = 0xFF18222C;
constexpr std::uint32_t kSpinArrow = 0xFF2E4450;
constexpr std::uint32_t kFrameColour = 0xFF3A5560;
// Left inset in pixels of the spin box value and of each list row's text.
constexpr int kTextInset = 6;

} // namespace

// CIconButton.

void CIconButton::SetCheck(bool check) {
    // Because of this early return, setting the current state again neither touches the group nor
    // repaints.
    if (check == m_check) {
        return;
    }
    m_check = check;
    // Only checking a button in a named group clears the others. Each sibling of the same class
    // and group name that is checked gets unchecked and repainted, without a notification of its
    // own. Unchecking a button never affects its group.
    if (check && !m_group.empty()) {
        for (MControl* sibling : GroupSiblings(*this)) {
            if (sibling != this && sibling->IsClass(kClassName)) {
                auto* other = static_cast<CIconButton*>(sibling);
                if (other->m_group == m_group && other->m_check) {
                    other->m_check = false;
                    other->UpdateControl(false);
                }
            }
        }
    }
    UpdateControl(false);
}

void CIconButton::SetDownState(bool down) {
    if (down != m_down) {
        m_down = down;
        UpdateControl(false);
    }
}

bool CIconButton::OnControlMouseMove(WPARAM flags, Point p) {
    const int before = m_state;
    const bool result = MButton::OnControlMouseMove(flags, p);
    // The tip is set only on the move that turns the state into hover, not on every later move
    // inside the button.
    if (m_showTips && !m_tips.empty() && before != m_state && m_state == kStateHover) {
        SetTooltip(m_tips, m_rect);
    }
    return result;
}

void CIconButton::OnClicked() {
    // Ungrouped buttons toggle, while grouped ones always end up checked, so clicking a checked
    // group member keeps it checked. The notification's lParam carries the resulting check as 1 or
    // 0.
    SetCheck(m_group.empty() ? !m_check : true);
    SendMessageW(kNotifyClick, 0, m_check ? 1 : 0);
}

int CIconButton::PaintCell() const {
    // Disabled wins over both check and down; otherwise a checked or held-down button paints its
    // pressed cell.
    if (m_state == kStateDisabled) {
        return kStateDisabled;
    }
    return (m_check || m_down) ? kStatePressed : m_state;
}

void CIconButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    DrawStripFrame(cr, m_image.get(), m_frameWidth, m_frameHeight, cell, at, m_frameSize);
    if (m_icon) {
        // An icon strip with fewer frames than the button's cells reuses its last frame: for
        // example, 2 icon frames with cell 3 give frame 1. The icon is centred in the cell.
        const int frame = std::min(cell, m_iconFrames - 1);
        DrawStripFrameAt(
            cr, m_icon.get(), m_iconWidth, m_iconHeight, frame,
            {at.left + (at.Width() - m_iconWidth) / 2, at.top + (at.Height() - m_iconHeight) / 2});
    }
    DrawTitle(cr, cell, at, cell == kStateDisabled ? kDisabledText : m_textColour);
}

// MSpinButton.

void MSpinButton::SetRange(int minimum, int maximum) {
    // Accepts the bounds in either order, so SetRange(10, 0) gives 0..10. The current value is
    // then pulled into the new range without a notification.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    m_value = std::clamp(m_value, m_min, m_max);
    UpdateControl(true);
}

void MSpinButton::SetValue(int value) {
    value = std::clamp(value, m_min, m_max);
    if (value != m_value) {
        m_value = value;
        UpdateControl(true);
    }
}

// Only user steps notify, with the new value in wParam. Nothing is sent when clamping leaves the
// value unchanged at a bound.
void MSpinButton::Step(int delta) {
    const int before = m_value;
    SetValue(m_value + delta);
    if (m_value != before) {
        SendMessageW(kNotifySpinValue, static_cast<WPARAM>(m_value), 0);
    }
}

bool MSpinButton::OnControlLButtonDown(WPARAM, Point p) {
    // Only presses on the arrow column at the right count. The upper half steps up and the lower
    // half steps down.
    if (!m_enabled || !m_rect.Contains(p) || p.x < m_rect.right - kArrowWidth) {
        return false;
    }
    Step(p.y < m_rect.top + m_rect.Height() / 2 ? 1 : -1);
    return true;
}

bool MSpinButton::OnControlScroll(int, int direction, Point) {
    if (m_enabled) {
        // Wheel direction 1 steps down and any other direction steps up. The wheel is consumed
        // even while the box is disabled.
        Step(direction == 1 ? -1 : 1);
    }
    return true;
}

void MSpinButton::DrawControl(cairo_t* dc, const Rect&) {
    MRender::DrawColor(dc, m_rect, kSpinBack);
    const int middle = m_rect.top + m_rect.Height() / 2;
    const Rect up{m_rect.right - kArrowWidth, m_rect.top, m_rect.right, middle - 1};
    const Rect down{m_rect.right - kArrowWidth, middle, m_rect.right, m_rect.bottom};
    MRender::DrawColor(dc, up, kSpinArrow);
    MRender::DrawColor(dc, down, kSpinArrow);
    const std::uint32_t text = m_enabled ? m_textColour : kDisabledText;
    MRender::DrawTextW(dc, up, L"▲", text, {{}, 8, 0}, kSingleLineFormat | DT_CENTER | DT_VCENTER);
    MRender::DrawTextW(dc, down, L"▼", text, {{}, 8, 0},
                       kSingleLineFormat | DT_CENTER | DT_VCENTER);
    MRender::DrawTextW(dc, {m_rect.left + kTextInset, m_rect.top, up.left, m_rect.bottom},
                       std::to_wstring(m_value), text, GetDrawFont(),
                       kSingleLineFormat | DT_VCENTER);
}

// MListBox.

void MListBox::Relayout() {
    // The content height is rows times row height, so 5 rows of 30 give 150, and the scroll range
    // follows the list.
    SetContentSize(0, GetCount() * m_itemHeight);
    UpdateControl(true);
}

int MListBox::AddString(const std::wstring& text, std::uint32_t data) {
    return InsertString(-1, text, data);
}

int MListBox::InsertString(int index, const std::wstring& text, std::uint32_t data) {
    if (index < -1 || index > GetCount()) {
        return -1;
    }
    const int at = index == -1 ? GetCount() : index;
    m_items.insert(m_items.begin() + at, Item{text, data});
    // Keeps the same item selected: with row 2 selected, inserting at 1 moves the selection to 3.
    // No selection (-1) stays -1.
    if (m_selected >= at) {
        ++m_selected;
    }
    Relayout();
    return at;
}

bool MListBox::DeleteItem(int index) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    // Deleting the selected row clears the selection; deleting a row above it shifts the selection
    // up by one.
    if (m_selected == index) {
        m_selected = -1;
    } else if (m_selected > index) {
        --m_selected;
    }
    Relayout();
    return true;
}

bool MListBox::SwapItem(int a, int b) {
    if (a < 0 || b < 0 || a >= GetCount() || b >= GetCount()) {
        return false;
    }
    // Only the contents are swapped, so the selection stays on its index rather than following the
    // item.
    std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
    UpdateControl(true);
    return true;
}

bool MListBox::SetCurSel(int index) {
    // -1 clears the selection. No notification is sent.
    if (index < -1 || index >= GetCount()) {
        return false;
    }
    m_selected = index;
    UpdateControl(true);
    return true;
}

int MListBox::FindString(const std::wstring& text) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].text == text) {
            return i;
        }
    }
    return -1;
}

int MListBox::FindItemData(std::uint32_t data) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].data == data) {
            return i;
        }
    }
    return -1;
}

std::wstring MListBox::GetText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].text
                                            : std::wstring{};
}

void MListBox::SetItemHeight(int height) {
    m_itemHeight = std::max(1, height);
    Relayout();
}

bool MListBox::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    // Gives the row under the pointer in content coordinates: with top 0, scroll 45, y 20 and
    // height 30, (20 + 45) / 30 = 2.
    const int row = (p.y - m_rect.top + GetScrollOffset().y) / m_itemHeight;
    if (row < 0 || row >= GetCount()) {
        return false;
    }
    SetCurSel(row);
    SendMessageW(kNotifyClick, static_cast<WPARAM>(row), 0);
    return true;
}

bool MListBox::OnControlScroll(int, int direction, Point) {
    // Scrolls two rows per notch, but only while the bar is shown. The wheel is consumed either
    // way.
    if (m_vscroll->IsBarVisible()) {
        m_vscroll->ScrollRow(direction == 1 ? 2 : -2);
        UpdateControl(true);
    }
    return true;
}

void MListBox::DrawControl(cairo_t* dc, const Rect&) {
    const int offset = GetScrollOffset().y;
    cairo_save(dc);
    cairo_rectangle(dc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    cairo_clip(dc);
    // Starts at the first row the scroll offset reaches and stops at the first row below the
    // control. The clip cuts off the partly visible rows at both edges.
    for (int i = offset / m_itemHeight; i < GetCount(); ++i) {
        const int top = m_rect.top + i * m_itemHeight - offset;
        if (top >= m_rect.bottom) {
            break;
        }
        const Rect row{m_rect.left, top, m_rect.right, top + m_itemHeight};
        if (i == m_selected) {
            MRender::DrawColor(dc, row, Manager::GetSelectColor());
        }
        MRender::DrawTextW(dc, {row.left + kTextInset, row.top, row.right, row.bottom},
                           m_items[static_cast<size_t>(i)].text,
                           m_enabled ? m_textColour : kDisabledText, GetDrawFont(),
                           kSingleLineFormat | DT_VCENTER);
    }
    cairo_restore(dc);
}

// MRichEdit.

MRichEdit::MRichEdit() {
    auto edit = std::make_unique<MEdit>();
    edit->SetParent(this);
    edit->SetID(0);
    edit->EnableMultLine(true);
    edit->SetLimitText(0);
    // AddChild takes ownership of the edit, and m_edit keeps a raw pointer to it for forwarding.
    m_edit = static_cast<MEdit*>(AddChild(kControlList, std::move(edit)));
}

void MRichEdit::SetText(const std::wstring& text) {
    m_edit->SetEditText(text);
    UpdateControl(true);
}

std::wstring MRichEdit::GetText() const {
    return m_edit->GetEditText();
}

void MRichEdit::SetReadOnly(bool on) {
    m_edit->SetReadOnly(on);
}

void MRichEdit::SetLimitText(int limit) {
    m_edit->SetLimitText(limit);
}

void MRichEdit::SetControlTitle(const std::wstring& text) {
    // The title doubles as the edit's text.
    MPanel::SetControlTitle(text);
    SetText(text);
}

void MRichEdit::SetControlRect(const Rect& rect) {
    MPanel::SetControlRect(rect);
    // The edit fills the panel exactly, so the two rectangles must move together.
    m_edit->SetControlRect(rect);
}

void MRichEdit::SetControlEnabled(bool enabled) {
    MPanel::SetControlEnabled(enabled);
    m_edit->SetControlEnabled(enabled);
}

void MEditEx::DrawControl(cairo_t* dc, const Rect&) {
    cairo_save(dc);
    MRender::SetSourceArgb(dc, kFrameColour);
    cairo_set_line_width(dc, 1);
    // Half-pixel offsets put the one-pixel stroke exactly on the outermost pixel row and column
    // instead of blurring it across two.
    cairo_rectangle(dc, m_rect.left + 0.5, m_rect.top + 0.5, m_rect.Width() - 1,
                    m_rect.Height() - 1);
    cairo_stroke(dc);
    cairo_restore(dc);
}

} // namespace VellumUI

/*
 * Lists recorded macro steps as rows of name, action text and delay, and lets the user edit the
 * delay in place. The item vector is guarded by m_itemsLock: additions, delay updates and commits
 * take it, and repaint or row notifications happen after it is released. A press in the delay
 * column closes any open editor and opens one over that row's delay; a press elsewhere closes the
 * editor. The editor text comes back through CommitEdit, which parses it into the row's delay.
 */
#include "toolkit/device/CRecordList.h"

#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"

#include <cairo.h>

#include <cwctype>

namespace VellumUI {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// The delay editor: background 0x555028 as a colorref (red 40, green 80,
// blue 85), white text; its box is the font size plus 3, raised by 3.
constexpr std::uint32_t kEditBack = 0xFF285055;
constexpr int kEditGrow = 3;
constexpr int kEditRaise = 3;

// The leading digits of text as a number; 0 without any. Five digits at
// most come from the editor, so the value cannot overflow.
int LeadingNumber(const std::wstring& text) {
    int value = 0;
    for (wchar_t c : text) {
        // The check stops before value * 10 could overflow an int. For example, "120ms" gives 120,
        // and "abc" gives 0.
        if (c < L'0' || c > L'9' || value > 99999999) {
            break;
        }
        value = value * 10 + (c - L'0');
    }
    return value;
}

} // namespace

int CRecordList::AddString(const std::wstring& name, int action, int value, int delay) {
    int index;
    {
        std::lock_guard guard(m_itemsLock);
        m_items.push_back({name, action, value, delay});
        // The new row is always last, so its index is the size minus one.
        index = static_cast<int>(m_items.size()) - 1;
    }
    RowsAdded();
    return index;
}

// Only the last step's delay changes; with no steps it returns false and nothing is repainted.
bool CRecordList::UpdateDelayTime(int delay) {
    {
        std::lock_guard guard(m_itemsLock);
        if (m_items.empty()) {
            return false;
        }
        m_items.back().delay = delay;
    }
    Repaint();
    return true;
}

std::vector<RecordItem> CRecordList::GetRecordItems() const {
    std::lock_guard guard(m_itemsLock);
    return m_items;
}

Rect CRecordList::EditorRect(int index) const {
    const Rect row = GetRowWindowRect(index);
    if (row.IsEmpty()) {
        return {};
    }
    const int s = m_fontPixels;
    // The box is the font size plus 3 high and is centred on the row, then raised by 3. For
    // example, with a 41 high row and a 14 pixel font, it spans row.top + 10 to row.top + 27.
    const int top = row.top + (row.Height() - s) / 2 - kEditRaise;
    return {m_rect.left + kDelayLeft, top, m_rect.left + kDelayRight, top + s + kEditGrow};
}

void CRecordList::ShowEdit() {
    // The editor opens only on a selected row that is also hovered, and only while both the
    // control and editing are enabled.
    if (!m_editEnabled || !m_enabled || m_selected < 0 || m_hover < 0) {
        return;
    }
    const Rect r = EditorRect(m_selected);
    if (r.IsEmpty()) {
        return;
    }
    TextEntry::Style style = EditStyle();
    style.digitsOnly = true;
    style.limit = kDelayLimit;
    // The delay column is drawn centred; the editor aligns as the control
    // says (left unless the program sets another alignment).
    style.alignment = m_hAlign;
    style.textColor = kWhite;
    style.backColor = kEditBack;
    int delay;
    {
        std::lock_guard guard(m_itemsLock);
        delay = m_items[static_cast<size_t>(m_selected)].delay;
    }
    OpenEditor(m_selected, r, std::to_wstring(delay), style);
}

bool CRecordList::CommitEdit(int row, const std::wstring& text) {
    // Empty text becomes 10 ms; otherwise only the leading digits count.
    const int delay = text.empty() ? kEmptyDelay : LeadingNumber(text);
    std::lock_guard guard(m_itemsLock);
    // An invalid row, or a delay equal to the current one, returns false with nothing changed.
    if (!Valid(row) || m_items[static_cast<size_t>(row)].delay == delay) {
        return false;
    }
    m_items[static_cast<size_t>(row)].delay = delay;
    return true;
}

bool CRecordList::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    const int before = m_selected;
    m_selected = m_hover = RowAt(p);
    if (m_selected >= 0) {
        // Only x between 300 and 420 from the control's left opens the editor.
        if (p.x >= m_rect.left + kDelayLeft && p.x < m_rect.left + kDelayRight) {
            HideEdit(true);
            ShowEdit();
        } else {
            HideEdit(false);
        }
    }
    // A press below the last row reports kNoRow instead of an index. The press is reported even
    // when the selection did not change.
    SendMessageW(kNotifyPress, m_selected < 0 ? kNoRow : static_cast<WPARAM>(m_selected), 0);
    if (m_selected != before) {
        Repaint();
    }
    return false;
}

void CRecordList::DrawRow(cairo_t* cr, const Rect& row, int index, const MFont& font) {
    if (index == m_selected || index == m_hover) {
        cairo_save(cr);
        // Half-pixel offsets put the one pixel outline on whole pixels so it is not blurred across
        // two.
        cairo_rectangle(cr, row.left + 0.5, row.top + 0.5, row.Width() - 2, m_itemHeight - 1);
        MRender::SetSourceArgb(cr, Manager::GetSelectColor());
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    const RecordItem& item = m_items[static_cast<size_t>(index)];
    constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    auto column = [&](int from, int to, const std::wstring& text) {
        MRender::DrawTextW(cr, {row.left + from, row.top, row.left + to, row.bottom}, text, kWhite,
                           font, kCentred);
    };
    column(0, kNameRight, item.name);
    column(kActionLeft, kActionRight, GetActionText(item.action));
    column(kDelayLeft, kDelayRight, std::to_wstring(item.delay));
}

void CRecordList::SetActionTexts(const std::wstring& down, const std::wstring& up) {
    m_downText = down;
    m_upText = up;
    Repaint();
}

std::wstring CRecordList::GetActionText(int action) const {
    switch (action) {
    case kActionDown:
        return m_downText;
    case kActionUp:
        return m_upText;
    // Any action other than 2 or 3 shows an empty action column.
    default:
        return {};
    }
}

} // namespace VellumUI

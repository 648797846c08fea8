/*
 * Holds the DListBox item operations, in-place editing, mouse handling and row drawing. Each item
 * read or write takes m_itemsLock only for its own span. AddString and InsertString release the
 * lock before calling RowsAdded. SetCurData and GetCurData go through the locked lookups instead
 * of touching m_items directly. Editing starts in ShowEdit, which gets the box from EditorRect and
 * hands the row's text to OpenEditor; CommitEdit writes the new text back. DrawRow paints the row
 * whose index equals m_edit differently from the others.
 */
#include "toolkit/device/DListBox.h"

#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"

#include <cairo.h>

#include <algorithm>

namespace VellumUI {

namespace {

// Cell count passed to AddImgResInfo when SetEditImage loads the edit frame image.
constexpr int kEditFrameCells = 4;
// Left inset of the edit frame from the row edge; with kEditFrameRightGap and kEditFrameCorner it
// shapes the frame DrawRow draws on the row under edit.
constexpr int kEditFrameLeft = 47;
constexpr int kEditFrameRightGap = 6;
constexpr int kEditFrameCorner = 6;
// Gap between the editor box's right edge and the row's right edge.
constexpr int kEditRightGap = 10;
// With an image list the editor starts after its icons.
constexpr int kImageListShift = 50;
// Fully opaque white; the top byte is alpha, as in kEditBack.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// The edit window's colours: background 0x351806 as a colorref (red 6,
// green 24, blue 53).
constexpr std::uint32_t kEditBack = 0xFF061835;

} // namespace

// Stores data 0 with the new item.
int DListBox::AddString(const std::wstring& text, int image) {
    return AddString(text, 0, image);
}

// The new last index is captured while the lock is still held. RowsAdded runs only after the
// guard's scope closes, so it is never called with m_itemsLock held.
int DListBox::AddString(const std::wstring& text, std::uint32_t data, int image) {
    int last;
    {
        std::lock_guard guard(m_itemsLock);
        m_items.push_back({text, image, data});
        last = static_cast<int>(m_items.size()) - 1;
    }
    RowsAdded();
    return last;
}

// An index of -1 appends. Any other index must pass Valid, or the call returns -1 and leaves the
// list unchanged.
int DListBox::InsertString(int index, const std::wstring& text, int image, std::uint32_t data) {
    int last;
    {
        std::lock_guard guard(m_itemsLock);
        if (index != -1 && !Valid(index)) {
            return -1;
        }
        if (index == -1 || m_items.empty()) {
            m_items.push_back({text, image, data});
        } else {
            m_items.insert(m_items.begin() + index, {text, image, data});
        }
        last = static_cast<int>(m_items.size()) - 1;
    }
    RowsAdded();
    return last;
}

// Returns an empty string for an invalid index, so a missing row reads the same as an empty name.
std::wstring DListBox::GetItemText(int index) const {
    std::lock_guard guard(m_itemsLock);
    return Valid(index) ? m_items[static_cast<size_t>(index)].text : std::wstring();
}

// Replaces only the text; image and data are kept. Returns false for an invalid index.
bool DListBox::ModifyItemString(int index, const std::wstring& text) {
    std::lock_guard guard(m_itemsLock);
    if (!Valid(index)) {
        return false;
    }
    m_items[static_cast<size_t>(index)].text = text;
    return true;
}

bool DListBox::SetItemData(int index, std::uint32_t data) {
    std::lock_guard guard(m_itemsLock);
    if (!Valid(index)) {
        return false;
    }
    m_items[static_cast<size_t>(index)].data = data;
    return true;
}

// Returns 0 for an invalid index, which cannot be told apart from an item whose data is 0.
std::uint32_t DListBox::GetItemData(int index) const {
    std::lock_guard guard(m_itemsLock);
    return Valid(index) ? m_items[static_cast<size_t>(index)].data : 0;
}

// Linear search with exact, case-sensitive wstring comparison. With duplicate names the first
// match wins; -1 when nothing matches.
int DListBox::FindString(const std::wstring& text) const {
    std::lock_guard guard(m_itemsLock);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].text == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Uses the same first-match rule as FindString, comparing the data field.
int DListBox::FindItemData(std::uint32_t data) const {
    std::lock_guard guard(m_itemsLock);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].data == data) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Selects the first row carrying data and returns its index. When no row matches, the selection is
// left as it was and -1 is returned.
int DListBox::SetCurData(std::uint32_t data) {
    const int index = FindItemData(data);
    if (index >= 0) {
        SetCurSel(index);
    }
    return index;
}

// Reads through the locked GetItemData, so when m_selected is not a valid row the result is 0.
std::uint32_t DListBox::GetCurData() const {
    return GetItemData(m_selected);
}

// Needs a manager. Keeps the loaded picture and its cell size. If loading fails, the previous edit
// image stays in place.
bool DListBox::SetEditImage(const std::wstring& file, int) {
    if (!m_manager) {
        return false;
    }
    const ImgResInfo* info = m_manager->AddImgResInfo(file, kEditFrameCells);
    if (!info || !info->image) {
        return false;
    }
    m_editImage = info->image;
    m_editFrameWidth = info->frameWidth;
    m_editFrameHeight = info->frameHeight;
    return true;
}

// Editing.

Rect DListBox::EditorRect(int index) const {
    // An empty row rect gives an empty editor rect, and ShowEdit then opens nothing.
    const Rect row = GetRowWindowRect(index);
    if (row.IsEmpty()) {
        return {};
    }
    // The editor height follows the font size: the default is size plus 6; size 8 uses plus 4;
    // size 14 is lifted one pixel; size 16 uses plus 8 and is lifted one. Example: a 32-pixel row
    // with font 16 gives height 24 and top = row.top + (32 − 24) / 2 − 1 = row.top + 3.
    const int s = m_fontPixels;
    int height = s + 6, raise = 0;
    if (s == 8) {
        height = s + 4;
    } else if (s == 14) {
        raise = 1;
    } else if (s == 16) {
        height = s + 8;
        raise = 1;
    }
    const int top = row.top + (row.Height() - height) / 2 - raise;
    // The box starts at the text column and stops kEditRightGap short of the row's right edge.
    Rect r{row.left + kTextLeft, top, row.right - kEditRightGap, top + height};
    if (m_imageList) {
        r.left += kImageListShift;
    }
    return r;
}

void DListBox::ShowEdit() {
    // No editor opens when editing is switched off, the control is disabled or no row is selected.
    if (!m_editEnabled || !m_enabled || m_selected < 0) {
        return;
    }
    const Rect r = EditorRect(m_selected);
    if (r.IsEmpty()) {
        return;
    }
    // Starts from EditStyle, then overrides the length limit, the alignment and both colours, so
    // the editor uses the list's text colour on kEditBack.
    TextEntry::Style style = EditStyle();
    style.limit = kNameLimit;
    style.alignment = m_hAlign;
    style.textColor = m_textColour;
    style.backColor = kEditBack;
    OpenEditor(m_selected, r, GetItemText(m_selected), style);
}

// Returns false without writing for an invalid row or for text equal to the current name, so an
// unchanged rename reports no change.
bool DListBox::CommitEdit(int row, const std::wstring& text) {
    std::lock_guard guard(m_itemsLock);
    if (!Valid(row) || m_items[static_cast<size_t>(row)].text == text) {
        return false;
    }
    m_items[static_cast<size_t>(row)].text = text;
    return true;
}

// Mouse.

bool DListBox::OnControlLButtonDown(WPARAM, Point p) {
    // Presses that are outside the control or hit no row are ignored. A hit selects the row and
    // sends kNotifyRowDown with the row index. It then calls HideEdit(false) before repainting.
    // Every path returns false.
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    const int row = RowAt(p);
    if (row < 0) {
        return false;
    }
    m_selected = row;
    SendMessageW(kNotifyRowDown, static_cast<WPARAM>(row), 0);
    HideEdit(false);
    Repaint();
    return false;
}

// There is no m_rect test here; RowAt alone decides the hit. A hit updates the selection and sends
// kNotifyRowUp, with no repaint.
bool DListBox::OnControlLButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    const int row = RowAt(p);
    if (row >= 0) {
        m_selected = row;
        SendMessageW(kNotifyRowUp, static_cast<WPARAM>(row), 0);
    }
    return false;
}

// Drawing.

void DListBox::DrawIcon(cairo_t* cr, const Rect& row, bool selected) const {
    if (!m_image || m_imageFrames <= 0) {
        return;
    }
    // A selected row takes cell 1 when the strip has more than one cell; otherwise cell 0 is used.
    // The icon is centred in the kTextLeft-wide column. Example: 32-wide cells put the icon at
    // row.left + (50 − 32) / 2 = row.left + 9.
    const int cellWidth = m_frameWidth;
    // A strip of one cell serves selected rows too.
    const int cell = selected && m_imageFrames > 1 ? 1 : 0;
    const int left = row.left + (kTextLeft - cellWidth) / 2;
    const int top = row.top + (row.Height() - m_frameHeight) / 2;
    MRender::DrawImage(cr, m_image.get(), {left, top, left + cellWidth, top + m_frameHeight},
                       cell * cellWidth, 0, cellWidth, m_frameHeight);
}

void DListBox::DrawRow(cairo_t* cr, const Rect& row, int index, const MFont& font) {
    const bool selected = index == m_selected;
    // The row under edit draws only its icon and, when loaded, the edit frame image stretched from
    // kEditFrameLeft to kEditFrameRightGap short of the right edge. It gets no highlight and its
    // text is not drawn.
    if (m_editEnabled && index == m_edit) {
        DrawIcon(cr, row, selected);
        if (m_editImage) {
            MRender::DrawImageFrame(
                cr, m_editImage.get(),
                {row.left + kEditFrameLeft, row.top, row.right - kEditFrameRightGap, row.bottom}, 0,
                0, m_editFrameWidth, m_editFrameHeight, kEditFrameCorner);
        }
        return;
    }
    // Hovered and selected rows share the manager's selection colour, inset one pixel on each
    // side.
    if (index == m_hover || selected) {
        MRender::DrawColor(cr, {row.left + 1, row.top, row.right - 1, row.bottom},
                           Manager::GetSelectColor());
    }
    DrawIcon(cr, row, selected);
    // Text is always white, on a single line, vertically centred, starting at kTextLeft, with
    // DT_NOPREFIX so ampersands show as written.
    MRender::DrawTextW(cr, {row.left + kTextLeft, row.top, row.right, row.bottom},
                       m_items[static_cast<size_t>(index)].text, kWhite, font,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace VellumUI

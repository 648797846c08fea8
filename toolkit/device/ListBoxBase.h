// What the macro step list and the editable list box share: fixed-height
// rows scrolled by the panel's vertical bar (pixel positions), hover and
// selection, the wheel, and an in-place editor (the platform's hosted text
// entry) opened over one row and committed or cancelled when it closes. The
// wheel commits the editor of a list that says so (the macro steps); in the
// others the editor moves with its row and closes, committed, once the row
// leaves the view.
//
// Threads: UI thread; the item lists of the derived controls are under
// m_itemsLock because the program may append rows while the window paints.
#pragma once

#include "toolkit/core/MPanel.h"
#include "toolkit/platform/Platform.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace VellumUI {

class ListBoxBase : public MPanel {
public:
    // An in-place edit was closed and changed its item: wparam 0, lparam
    // the row.
    static constexpr unsigned kNotifyEditDone = 29;
    // Rows the wheel moves per notch, in line steps of the bar.
    static constexpr int kWheelLines = 10;
    // The row of a notification that names no row.
    static constexpr WPARAM kNoRow = 0xFFFFFFFF;
    enum Notify : unsigned { kNotifyRowRight = 5 };

    explicit ListBoxBase(int itemHeight);

    // Draws the visible rows through DrawRow, under the item lock.
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    // The selection becomes the row under the pointer (the hovered one
    // outside the control); inside, kNotifyRowRight reports it.
    bool OnControlRButtonUp(WPARAM flags, Point p) override;
    bool OnControlScroll(int kind, int direction, Point p) override;
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void SetControlFocus(bool focus) override;
    LRESULT OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    int GetAccessibleItemCount() const override;
    bool DescribeAccessibleItem(int index, AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;
    int GetAccessibleFocusItem() const override;

    virtual int GetItemCount() const = 0;
    // False for an invalid index; clears hover and selection.
    bool DeleteItem(int index);
    void DeleteAllItems();
    // False unless −1 ≤ index ≤ the last index; repaints on a change.
    bool SetCurSel(int index);
    // Ignored unless both are valid and different; no repaint.
    void SwapItem(int i, int j);
    int GetCurSel() const { return m_selected; }
    int GetHoverIndex() const { return m_hover; }
    int GetEditIndex() const { return m_edit; }
    void SetItemHeight(int height);
    int GetItemHeight() const { return m_itemHeight; }
    // The row's rect in window coordinates as drawn now; empty when the row
    // is not in view.
    Rect GetRowWindowRect(int index) const;
    // The first visible row at p; −1.
    int RowAt(Point p) const;
    // Closes the editor: without `force` nothing happens while the edited
    // row is still the selected row. A changed text is stored and reported.
    void HideEdit(bool force);
    // Closes the editor and drops what was typed.
    void CancelEdit();
    TextEntry* GetEditEntry() const { return m_entry.get(); }
    bool IsScrollBarShown() const;

protected:
    struct Geometry {
        int offset = 0;    // pixels scrolled out at the top
        int first = 0;     // first visible row
        int last = -1;     // last visible row
        int remainder = 0; // how far the first row is scrolled out
    };
    Geometry GetGeometry() const;
    // The drawing width: the control less the bar where the list shows it.
    virtual int RowWidth() const;
    // After a row was added or removed: the bar's range, and with `toEnd`
    // the view moved to the last row.
    void UpdateScrollBar(bool toEnd);
    // After rows were appended: the bar, the view at the end, a repaint.
    void RowsAdded();
    // Draws visible row `index` at `row` (RowRect's rect); items locked.
    virtual void DrawRow(cairo_t* cr, const Rect& row, int index, const MFont& font) = 0;
    // What a screen reader says for a row.
    virtual std::wstring AccessibleRowName(int index) const = 0;
    // The row chosen from the keyboard or by assistive technology: what a
    // click on it does.
    virtual void ChooseRow(int index) = 0;
    // Whether a right-click between rows is reported (with kNoRow).
    virtual bool ReportsRightClickBetweenRows() const { return true; }
    // The editor's style with the toolkit's font at the control's size.
    TextEntry::Style EditStyle() const;
    void Repaint() { UpdateControl(true); }
    // The editor: opened over `rect` (window coordinates) with `text`.
    void OpenEditor(int row, const Rect& rect, const std::wstring& text,
                    const TextEntry::Style& style);
    // Whether closing may be skipped (the edited row is still selected).
    virtual bool CanEdit() const { return true; }
    // Whether the wheel commits an open editor before it scrolls; otherwise
    // the editor follows its row.
    virtual bool CommitsEditOnWheel() const { return false; }
    // Where the editor of `row` stands (window coordinates); empty while
    // the row is not in view.
    virtual Rect EditorRect(int row) const = 0;
    // Moves the open editor with its row after a scroll; closes it,
    // committed, when the row is no longer wholly in view.
    void FollowEditedRow();
    // Stores the editor's text into the row; true when it changed.
    virtual bool CommitEdit(int row, const std::wstring& text) = 0;
    // The item list itself, under m_itemsLock, with valid indexes.
    virtual void EraseRow(int index) = 0;
    virtual void ClearRows() = 0;
    virtual void SwapRows(int i, int j) = 0;
    // The row's rect in window coordinates for a geometry.
    Rect RowRect(const Geometry& g, int index) const;

    mutable std::recursive_mutex m_itemsLock;
    int m_hover = -1;
    int m_selected = -1;
    int m_edit = -1;
    int m_itemHeight;
    std::unique_ptr<TextEntry> m_entry;
};

// The item list of a list box: one record type per row.
template <typename Item> class ListBoxOf : public ListBoxBase {
public:
    using ListBoxBase::ListBoxBase;

    int GetItemCount() const override {
        std::lock_guard guard(m_itemsLock);
        return static_cast<int>(m_items.size());
    }

protected:
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }
    void EraseRow(int index) override { m_items.erase(m_items.begin() + index); }
    void ClearRows() override { m_items.clear(); }
    void SwapRows(int i, int j) override {
        std::swap(m_items[static_cast<size_t>(i)], m_items[static_cast<size_t>(j)]);
    }

    std::vector<Item> m_items;
};

} // namespace VellumUI

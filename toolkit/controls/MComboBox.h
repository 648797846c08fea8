// The drop-down combo box. MComboBox shows the selected item's text; a click
// opens a CComboBoxWnd (a drop-down window) below it, or above it near the
// bottom of the screen, whose CComboBoxList shows the items. Choosing a row
// selects it and reports notification 2 with its index. The list scrolls
// with the wheel when the items are taller than it; the arrows move its
// highlight, Enter chooses and Escape closes. UI thread only; the item list
// is under its own lock while the drop-down copies it.
#pragma once

#include "toolkit/controls/ControlState.h"
#include "toolkit/core/MPanel.h"
#include "toolkit/core/MPopupWnd.h"

#include <memory>
#include <mutex>
#include <vector>

namespace VellumUI {

struct ComboItem {
    std::wstring text;
    std::wstring text2;                // stored, not drawn
    std::uint32_t colour = 0xFF000000; // ARGB; stored, not drawn
    std::uint32_t data = 0;
    Rect rect;
};

// Codes between the list, its drop-down and the combo box.
enum ComboNotify : unsigned {
    kComboListId = 88,
    kComboChooseTag = 19, // lparam of a choice
    kComboPopupGone = 22,
};

class CComboBoxList : public MPanel {
public:
    static constexpr int kRowHeight = 30;
    static constexpr const wchar_t* kClassName = L"CComboBoxList";

    CComboBoxList();

    void SetItems(std::vector<ComboItem> items);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    void SetTextColor(std::uint32_t argb) override { m_textColour = argb; }
    int GetHoverRow() const { return m_hoverRow; }
    int GetPressedRow() const { return m_pressedRow; }
    // The row under a point of the window, or -1.
    int RowAt(Point p) const;
    // The first and last rows that show now.
    int GetFirstVisibleRow() const;
    int GetLastVisibleRow() const;
    bool IsScrollVisible() const;

    void InitControl(PaintManager* manager) override;
    void SetControlRect(const Rect& rect) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;
    bool OnControlScroll(int kind, int direction, Point p) override;
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;

private:
    void SetHoverRow(int row);
    void UpdateContent();
    int ListWidth() const;
    // Scrolls just enough to show the row.
    void ShowRow(int row);
    void Choose(int row);

    std::vector<ComboItem> m_items;
    int m_hoverRow = -1;
    int m_pressedRow = -1;
    std::uint32_t m_highlightText = 0xFFFFFFFF;
    std::uint32_t m_highlightFill;
};

class MComboBox;

class CComboBoxWnd : public MPopupWnd {
public:
    // Insets of the list inside the drop-down.
    static constexpr int kListInsetX = 3;
    static constexpr int kListInsetY = 6;
    static constexpr int kFrameCorner = 6;

    explicit CComboBoxWnd(MComboBox* combo);
    CComboBoxList* GetList() const { return m_list; }

    void InitUI(const Rect& client) override;
    LRESULT OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnDestroy() override;

private:
    MComboBox* m_combo;
    CComboBoxList* m_list = nullptr; // owned by the window's manager
};

class MComboBox : public MControlFont {
public:
    static constexpr int kMaxRows = 5;
    // The drop-down: row height, extra height, its insets from the control
    // and its gap below it.
    static constexpr int kPopupExtra = 12;
    static constexpr int kPopupInsetLeft = 4;
    static constexpr int kPopupInsetRight = 6;
    static constexpr int kPopupGap = 2;

    MComboBox();
    ~MComboBox() override;

    int AddItem(const std::wstring& text, std::uint32_t data = 0, const std::wstring& text2 = {},
                std::uint32_t colour = 0xFF000000);
    // Before `index` (-1 or an empty list appends); count-1, or -1 for an
    // index outside -1 … count-1.
    int InsertItem(int index, const std::wstring& text, std::uint32_t data = 0,
                   const std::wstring& text2 = {}, std::uint32_t colour = 0xFF000000);
    bool SetItemData(int index, std::uint32_t data);
    std::uint32_t GetItemData(int index) const;
    bool SetItemText(int index, const std::wstring& text);
    std::wstring GetItemText(int index) const;
    // -1 clears; false outside -1 … count-1.
    bool SetCurSel(int index);
    int GetCurSel() const { return m_selected; }
    bool DeleteItem(int index);
    void DelAllItems();
    int GetItemCount() const;
    std::uint32_t GetCurData() const;
    int FindData(std::uint32_t data) const;
    bool SelectData(std::uint32_t data);
    std::vector<ComboItem> GetItems() const;

    void SetBackImage(const std::wstring& file) { m_backFile = file; }
    void SetBackImage(unsigned resourceId, const std::wstring& type = L"PNG") {
        m_backResId = resourceId;
        m_backResType = type;
    }
    const std::wstring& GetBackImageFile() const { return m_backFile; }
    unsigned GetBackImageId() const { return m_backResId; }
    const std::wstring& GetBackImageType() const { return m_backResType; }
    void SetScrollResID(unsigned vertical, unsigned horizontal) {
        m_scrollV = vertical;
        m_scrollH = horizontal;
    }
    unsigned GetScrollVID() const { return m_scrollV; }
    unsigned GetScrollHID() const { return m_scrollH; }
    // Stored only: the frame is drawn with the margins 10, 10, 36, 10.
    void SetShowModeMID(int left, int top, int right, int bottom);
    const Rect& GetTextRect() const { return m_textRect; }
    int GetState() const { return m_state; }
    // Shows a visual state without input, for galleries and previews.
    void SetVisualState(int state) { SetState(state); }
    bool IsPopupOpen() const { return m_popupOpen; }
    CComboBoxWnd* GetPopup() const { return m_popup.get(); }

    // Where the drop-down of `items` rows opens for a control at `control`
    // (screen) on a screen whose work area is `workArea`.
    static Rect PopupRect(const Rect& control, int items, const Rect& workArea);
    void OpenPopup();
    // Destroys the drop-down, if any (it reports 22 as it goes).
    void ClosePopup();

    LRESULT OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(const Rect& rect) override;
    void SetControlEnabled(bool enabled) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;

private:
    void SetState(int state);

    mutable std::recursive_mutex m_itemsLock;
    std::vector<ComboItem> m_items;
    int m_selected = -1;
    int m_state = kStateNormal;
    bool m_popupOpen = false;
    std::wstring m_backFile;
    unsigned m_backResId = 0;
    std::wstring m_backResType = L"PNG";
    unsigned m_scrollV = 0;
    unsigned m_scrollH = 0;
    int m_midLeft = 8, m_midTop = 8, m_midRight = 36, m_midBottom = 8;
    Rect m_textRect;
    std::unique_ptr<CComboBoxWnd> m_popup;
};

} // namespace VellumUI

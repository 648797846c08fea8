// The tab control and its pages. MTabCtrl draws a bar of picture tabs and
// shows exactly the page of the selected tab; a click on a tab selects it
// and reports notification 2 with the new index. A page (MTabLayout) draws
// only its children and lets presses on its empty parts through to the
// window. Pages made by CreatePanel belong to the tab control; pages made
// through the dialog belong to the dialog and the tab only refers to them.
// UI thread only.
#pragma once

#include "toolkit/controls/ControlState.h"
#include "toolkit/core/MPanel.h"

#include <vector>

namespace VellumUI {

enum TAB_TYPE { TAB_HORIZONTAL = 0, TAB_VERTICAL = 1 };

struct TabItemInfo {
    int visible = 1;
    ImagePtr image;
    int frameWidth = 0;
    int frameHeight = 0;
    int frames = 3;
    Rect rect;
    std::wstring text; // the tab's tooltip
    int id = 0;
    Rect buttonRect;
    float animation = 0;
    bool tooltip = false;
    MControl* control = nullptr; // the page; not owned by the item
    int width = 0;               // the width asked for at insertion, 0 = the item width
};

class MTabLayout : public MPanel {
public:
    // Only where one of the page's children takes the point.
    bool PtInRect(Point p) const override;
};

class MTabCtrl : public MControlFont {
public:
    static constexpr unsigned kAnimationTimerKey = 100;
    static constexpr unsigned kAnimationStepMs = 30;
    static constexpr int kAnimationDivisor = 10;
    // Tab pictures sit this far below the top padding (vertical tabs: below
    // their own top).
    static constexpr int kImageTop = 10;

    // frames -1 means 3; width 0 means the picture's frame width, or the
    // item width when there is no picture.
    bool InsertItem(int id, const std::wstring& text, const std::wstring& imageFile,
                    MControl* control, int frames = -1, int width = 0);
    // Removes the tab and destroys its page.
    void DeleteItem(int index);
    void SetItemText(int index, const std::wstring& text);
    void SetItemVisible(int index, bool visible);
    bool GetItemVisible(int index) const;
    int GetItemID(int index) const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const TabItemInfo* GetItemInfo(int index) const;
    // Returns the previous selection.
    int SetSelectItem(int index);
    int GetSelectItem() const { return m_selected; }
    int GetHoverItem() const { return m_hover; }
    void SetItemWidth(int width, int minimum, bool refresh);
    void SetItemHeight(int height, int minimum, bool refresh);
    int GetItemWidth() const { return m_itemWidth; }
    void SetTabCtrlWidth(int width) { m_barWidth = width; }
    void SetTabCtrlHeight(int height) { m_barHeight = height; }
    int GetCtrlWidth() const { return m_barWidth; }
    int GetCtrlHeight() const { return m_barHeight; }
    void SetLeftRightPading(int left, int right) {
        m_padLeft = left;
        m_padRight = right;
    }
    void SetTopBottomPading(int top, int bottom) {
        m_padTop = top;
        m_padBottom = bottom;
    }
    void RefreshItems();
    // Only "MTabLayout": a page owned by the tab control.
    MControl* CreatePanel(const std::wstring& className, unsigned id, const Rect& rect);
    void SetTabTooltip(int index, const std::wstring& text);
    void SetTabType(int type) { m_type = type; }
    // Vertical bars: the last visible tab stands apart at the foot of the
    // bar, its bottom the bottom padding above the control's bottom (off by
    // default: every tab stacks from the top). Relayouts a vertical bar.
    void SetLastTabAtFoot(bool on);
    bool IsLastTabAtFoot() const { return m_lastTabAtFoot; }
    void EnableAnimateChangeTab(bool on) { m_animate = on; }
    bool IsAnimating() const { return m_animating; }
    void SetUpdataRect(const Rect& rect) { m_updateRect = rect; }
    // The visible tab under the point, or -1.
    int PtInTabButton(Point p) const;
    Rect GetBarRect() const;

    LRESULT OnBaseMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override;
    bool PtInRect(Point p) const override;
    void SetControlRect(const Rect& rect) override;
    void SetControlVisible(bool visible) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    void DrawSubControls(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;
    void OnControlTimer() override;
    void DescribeAccessible(AccessibleNode& node) const override;
    int GetAccessibleItemCount() const override { return GetItemCount(); }
    bool DescribeAccessibleItem(int index, AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;
    int GetAccessibleFocusItem() const override { return m_selected; }
    // The arrows select the previous or next visible tab.
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;

private:
    int FitWidth(int requested, int minimum, int available) const;
    void LayOutVertical();
    void ShowPages();
    void SetHover(int index);
    void CopyBarCell(cairo_t* dc, const Rect& rect, int cell);
    void DrawBarCells(cairo_t* cr, const Rect& bar);

    std::vector<TabItemInfo> m_items;
    int m_type = TAB_HORIZONTAL;
    bool m_lastTabAtFoot = false;
    int m_itemWidth = 0, m_requestedWidth = 0, m_minWidth = 0;
    int m_itemHeight = 0, m_requestedHeight = 0, m_minHeight = 0;
    int m_barHeight = 0;
    int m_barWidth = 0;
    int m_padLeft = 0, m_padRight = 0, m_padTop = 0, m_padBottom = 0;
    int m_hover = -1;
    int m_selected = -1;
    int m_previous = -1;
    int m_tooltipIndex = -1;
    bool m_animate = false;
    bool m_animating = false;
    int m_animationOffset = 0;
    Rect m_updateRect;
};

} // namespace VellumUI

// The key function picker: a drawn keyboard of 104 keys and a row of 18
// function buttons (media, volume, browser and application functions) from
// which the user picks what a keyboard key should do. Pressing an item
// reports its index; the program reads the item with GetCurItemData and
// marks the current assignment with SetItemCheckByItemData.
//
// The descriptions of the function buttons are the program's language
// texts: it sets them with SetItemDesc or hands a lookup of UI text ids to
// ApplyItemTexts. UI thread only; the item list is under its own lock.
#pragma once

#include "toolkit/core/MPanel.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VellumUI {

struct KeyFuncItem {
    std::wstring caption;
    int value = 0;
    int data1 = 0;
    int data2 = 0;
    std::wstring iconFile; // empty for keys
    ImagePtr icon;
    Rect rect; // relative to the control's top-left corner
    // The caption's font size once fitted into the key, and the size it was
    // fitted from (0: not yet fitted).
    int fittedPixels = 0;
    int fittedFrom = 0;
    bool fittedOnTwoLines = false;

    // Function buttons carry values above the keyboard's usage ids.
    bool IsFunction() const { return value > kLastKeyValue; }
    static constexpr int kLastKeyValue = 231;
};

class KeyFuncControl : public MPanel {
public:
    static constexpr const wchar_t* kClassName = L"KeyFuncControl";
    static constexpr int kItemCount = 122;
    static constexpr int kFunctionCount = 18;
    // The skin cells: normal, hovered, pressed or checked.
    enum Cell { kCellNormal = 0, kCellHover = 1, kCellDown = 2 };

    KeyFuncControl();

    std::wstring GetClassNameW() const override { return kClassName; }
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlScroll(int, int, Point) override { return true; }
    void DescribeAccessible(AccessibleNode& node) const override;
    int GetAccessibleItemCount() const override;
    bool DescribeAccessibleItem(int index, AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;
    int GetAccessibleFocusItem() const override;
    // The arrows move between the items by position; Enter and Space press
    // the item.
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;

    void InitItemInfo();
    void ClearItems();
    void SetItemDesc(int value, const std::wstring& text);
    // Sets every function button's description from the program's UI text
    // of the button (lookup of a UI text id); an empty text leaves it.
    void ApplyItemTexts(const std::function<std::wstring(int textId)>& lookup);
    // The UI text id of a function button's description; 0 for other values.
    static int DescTextId(int value);
    bool GetCurItemData(int* ignored, int& value, int& data1, int& data2,
                        std::wstring& caption) const;
    void SetItemCheckByItemData(int value, int data1, int data2);

    std::vector<KeyFuncItem> GetItems() const;
    int GetHoverIndex() const { return m_hover; }
    int GetPressedIndex() const { return m_pressed; }
    int GetCheckedIndex() const { return m_checked; }
    // The item's hit rect in window coordinates; empty for a bad index.
    Rect GetItemWindowRect(int index) const;

private:
    Rect HitRect(const KeyFuncItem& item) const;
    // Fits the item's caption into its key (size `room`): the control's own
    // font size, or smaller when the caption would not fit between the key's
    // edges, or on two lines when even the smallest size is too wide.
    void FitCaption(KeyFuncItem& item, Size room) const;

    mutable std::recursive_mutex m_itemsLock;
    std::vector<std::unique_ptr<KeyFuncItem>> m_items;
    int m_hover = -1;
    int m_pressed = -1;
    int m_checked = -1;
    int m_lastTip = -1;
    int m_keyFocus = -1; // the item the keyboard is on
};

} // namespace VellumUI

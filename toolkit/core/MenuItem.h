// One entry of a pop-up menu (class name "MenuItem"): a line of text with an
// optional icon, or a separator. It draws four cells of itself into its
// cache (normal, hover, pressed, disabled) and shows the one of its state.
// A click inside it reports notification 2 to its menu, which tells the
// menu's owner. Items belong to the menu's paint manager like any control.
// UI thread only.
#pragma once

#include "toolkit/core/MControlFont.h"

namespace VellumUI {

struct ImgResInfo;

class MenuItem : public MControlFont {
public:
    static constexpr const wchar_t* kClassName = L"MenuItem";
    enum State : int { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
    static constexpr int kCellCount = 4;
    static constexpr int kIconFrames = 4;
    static constexpr int kDefaultIconColumn = 30;
    // The text colours: opaque white, grey in the disabled cell.
    static constexpr std::uint32_t kTextColour = 0xFFFFFFFF;
    static constexpr std::uint32_t kDisabledTextColour = 0xFE808080;

    // Makes "MenuItem" creatable by name (once per process; menus do it).
    static void RegisterClass();

    std::wstring GetClassNameW() const override { return kClassName; }

    int GetState() const { return m_state; }
    bool IsHover() const { return m_state == kHover; }
    bool IsPressed() const { return m_pressed; }
    // A separator never takes the mouse or the keyboard.
    void SetSeparator(bool on) { m_separator = on; }
    bool IsSeparator() const { return m_separator; }
    // Whether the keyboard may move to the item.
    bool IsSelectable() const { return m_visible && m_enabled && !m_separator; }

    // Check marks: only a check-able item keeps a check; while checked it
    // rests on the pressed cell and a click toggles it.
    void SetCheckable(bool on) { m_checkable = on; }
    bool IsCheckable() const { return m_checkable; }
    bool GetCheck() const { return m_check; }
    void SetCheck(bool check);
    // The check flag without the check-able test or a repaint.
    void SetControlCheck(bool check) { m_check = check; }

    void SetFrameWidth(int width) { m_itemFrame = width; }
    int GetItemFrameWidth() const { return m_itemFrame; }
    void SetIconColumnWidth(int width) { m_iconColumn = width; }
    int GetIconColumnWidth() const { return m_iconColumn; }
    void SetGroupName(const std::wstring& name) { m_groupName = name; }
    const std::wstring& GetGroupName() const { return m_groupName; }
    const std::wstring& GetValue() const { return m_value; }
    // The hover background: an image stretched over the item, else a fill.
    void SetHoverImage(const ImgResInfo* image);
    void SetHoverColor(std::uint32_t argb) { m_hoverColour = argb; }
    // The icon strip (4 frames, one per state); false when it cannot be
    // loaded, and the item stays without an icon.
    bool LoadIcon(unsigned resourceId);
    bool LoadIcon(const std::wstring& file);
    // A separator's band, 1 frame.
    bool LoadSeparatorImage(const std::wstring& file);

    // The keyboard's hover: state 1 on, 0 off (enabled items only).
    void SetKeyHover(bool on);
    // What a click does: repaint and report to the menu (Enter uses it).
    void Activate();

    // MControl.
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;
    void SetControlEnabled(bool enabled) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;

private:
    void SetState(int state);
    void DrawCell(cairo_t* cr, int cell);
    int RestingState() const { return m_check ? kPressed : kNormal; }

    int m_state = kNormal;
    bool m_check = false;
    bool m_pressed = false;
    bool m_checkable = false;
    bool m_separator = false;
    int m_iconColumn = kDefaultIconColumn;
    int m_itemFrame = 0;
    std::wstring m_groupName = L"Menu Group";
    std::wstring m_value;
    std::uint32_t m_hoverColour = Manager::GetSelectColor();
    ImagePtr m_hoverImage;
    int m_hoverWidth = 0;
    int m_hoverHeight = 0;
};

} // namespace VellumUI

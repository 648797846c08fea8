// Two-state buttons: CCheckButton (toggles), CRadioButton (checks itself and
// unchecks the other radio buttons of its group among its siblings) and
// CColorButton (a colour swatch that checks itself on the press and keeps
// the pressed look while checked), plus CColorCombo (a plain swatch). A
// group is the siblings of the same class name with equal group names; an
// empty name is a group too. UI thread only.
#pragma once

#include "toolkit/controls/MButton.h"

#include <vector>

namespace VellumUI {

class CCheckButton : public MButton {
public:
    static constexpr int kFrames = 8;
    // Space from the box to the title.
    static constexpr int kTitleGap = 8;

    CCheckButton();

    // Only while enabled; repaints; returns the check flag.
    virtual bool SetCheck(bool check);
    bool GetCheck() const { return m_check; }

    void SetControlFocus(bool focus) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void DescribeAccessible(AccessibleNode& node) const override;

protected:
    int CellCount() const override { return 2 * kStateCount; }
    int PaintCell() const override { return (m_check ? kStateCount : 0) + m_state; }
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;
    void OnClicked() override;
    // Space or the hotkey: what the key does to the check flag.
    virtual void OnKeyCheck();

    bool m_check = false;
};

// The controls of `control`'s parent that may form a group with it: the
// parent's controls list, or the window's for a dialog or popup parent.
std::vector<MControl*> GroupSiblings(const MControl& control);

class CRadioButton : public CCheckButton {
public:
    static constexpr const wchar_t* kClassName = L"RadioButton";
    std::wstring GetClassNameW() const override { return kClassName; }

    // Only while enabled; a change repaints and, when checked, unchecks the
    // group.
    bool SetCheck(bool check) override;
    // Sets the flag and repaints without touching the group.
    void SetControlCheck(bool check);
    void SetGroupName(const std::wstring& name) { m_group = name; }
    const std::wstring& GetGroupName() const { return m_group; }
    // Unchecks the other radio buttons of the group; false without parent.
    bool ResetGroupCheck();
    void DescribeAccessible(AccessibleNode& node) const override;
    // The arrows move to the previous or next radio button of the group
    // and check it.
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;

protected:
    void OnClicked() override;
    void OnKeyCheck() override;

    std::wstring m_group;
};

class CColorButton : public MButton {
public:
    static constexpr const wchar_t* kClassName = L"ColorButton";
    std::wstring GetClassNameW() const override { return kClassName; }

    // COLORREF 0x00BBGGRR; repaints with redraw.
    void SetColor(std::uint32_t colorref);
    std::uint32_t GetColor() const { return m_colour; }
    // Only while enabled; unchecks the group when set.
    bool SetCheck(bool check);
    void SetControlCheck(bool check);
    bool GetCheck() const { return m_check; }
    void SetGroupName(const std::wstring& name) { m_group = name; }
    const std::wstring& GetGroupName() const { return m_group; }
    bool ResetGroupCheck();
    void SetVisibleBorder(bool on);
    void DescribeAccessible(AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;

    // Hover changes wait for the next repaint made for another reason.
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    // A press checks the button and unchecks its group.
    bool OnControlLButtonDown(WPARAM flags, Point p) override;

protected:
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;
    // A checked colour button always looks pressed.
    int PaintCell() const override { return m_check ? kStatePressed : m_state; }

private:
    std::uint32_t m_colour = 0xFFFFFF;
    bool m_check = false;
    std::wstring m_group;
    bool m_border = false;
};

class CColorCombo : public MButton {
public:
    // ARGB.
    void SetAreaColor(std::uint32_t argb);
    std::uint32_t GetAreaColor() const { return m_area; }

protected:
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;
    std::uint32_t m_area = 0xFEFFFF00;
};

} // namespace VellumUI

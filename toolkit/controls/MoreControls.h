// The remaining standard controls, which the program itself does not use:
// CIconButton (a check-able button with an icon and a tip), the numeric
// spin boxes MSpinButton and CSpinButton (notification 28 with the new
// value), the list box MListBox (notification 2 with the clicked row) and
// the multi-line edits MRichEdit, MEditEx and CLogonEdit, which host the
// platform's text entry through an edit box filling them. UI thread only.
#pragma once

#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/core/MPanel.h"

#include <vector>

namespace VellumUI {

constexpr unsigned kNotifySpinValue = 28;

class CIconButton : public MButton {
public:
    static constexpr const wchar_t* kClassName = L"IconButton";
    std::wstring GetClassNameW() const override { return kClassName; }

    void SetTips(const std::wstring& tips) { m_tips = tips; }
    void SetShowTips(bool on) { m_showTips = on; }
    void SetGroupName(const std::wstring& name) { m_group = name; }
    const std::wstring& GetGroupName() const { return m_group; }
    // Checks (unchecking the other icon buttons of a named group).
    void SetCheck(bool check);
    bool GetCheck() const { return m_check; }
    // Keeps the pressed look while set.
    void SetDownState(bool down);

    bool OnControlMouseMove(WPARAM flags, Point p) override;

protected:
    void OnClicked() override;
    int PaintCell() const override;
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;

private:
    std::wstring m_tips;
    bool m_showTips = false;
    std::wstring m_group;
    bool m_check = false;
    bool m_down = false;
};

class MSpinButton : public MPanel {
public:
    // The width of the up and down arrows at the right.
    static constexpr int kArrowWidth = 18;

    void SetRange(int minimum, int maximum);
    // Kept within the range; notification 28 only from the user.
    void SetValue(int value);
    int GetValue() const { return m_value; }
    void SetLimitText(int digits) { m_limit = digits; }
    int GetLimitText() const { return m_limit; }

    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlScroll(int kind, int direction, Point p) override;

protected:
    void Step(int delta);

    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    int m_limit = 3;
};

class CSpinButton : public MSpinButton {};

class MListBox : public MPanel {
public:
    static constexpr int kDefaultItemHeight = 30;

    int AddString(const std::wstring& text, std::uint32_t data = 0);
    // Before `index` (-1 appends); the new index, -1 outside the list.
    int InsertString(int index, const std::wstring& text, std::uint32_t data = 0);
    bool DeleteItem(int index);
    bool SwapItem(int a, int b);
    bool SetCurSel(int index);
    int GetCurSel() const { return m_selected; }
    int FindString(const std::wstring& text) const;
    int FindItemData(std::uint32_t data) const;
    std::wstring GetText(int index) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    void SetItemHeight(int height);

    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlScroll(int kind, int direction, Point p) override;

private:
    struct Item {
        std::wstring text;
        std::uint32_t data;
    };
    void Relayout();

    std::vector<Item> m_items;
    int m_selected = -1;
    int m_itemHeight = kDefaultItemHeight;
};

class MRichEdit : public MPanel {
public:
    MRichEdit();

    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    void SetReadOnly(bool on);
    void SetLimitText(int limit);
    MEdit* GetEdit() const { return m_edit; }

    void SetControlTitle(const std::wstring& text) override;
    void SetControlRect(const Rect& rect) override;
    void SetControlEnabled(bool enabled) override;

protected:
    MEdit* m_edit = nullptr; // owned by the controls list
};

// A framed rich edit.
class MEditEx : public MRichEdit {
public:
    void DrawControl(cairo_t* dc, const Rect& rect) override;
};

class CLogonEdit : public MEditEx {};

} // namespace VellumUI

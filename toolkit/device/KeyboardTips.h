// The key tip of the keyboard view: a small layered popup standing centred
// above a key, showing three lines (the key's description, a title and a
// text) over the skin's tip background. Created on first use by the view,
// owned by it. UI thread only.
#pragma once

#include "toolkit/core/MDialog.h"

#include <array>
#include <string>

namespace VellumUI {

class CKeyboardTips : public MDialog {
public:
    static constexpr int kWidth = 190;
    static constexpr int kHeight = 100;
    using Lines = std::array<std::wstring, 3>;

    std::wstring GetClassNameW() const override { return L"CKeyboardTips"; }
    bool OnInitDialog() override;
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Creates the popup owned by `owner`; false when it cannot.
    bool CreateTip(HWND owner);
    // Shows the lines with the window centred above `anchor` (screen
    // coordinates). The same lines at the same anchor change nothing.
    void SetTips(const Lines& lines, Point anchor);
    void HideTips();
    const Lines& GetLines() const { return m_lines; }
    Point GetAnchor() const { return m_anchor; }
    bool IsShown() const { return m_shown; }

private:
    class Body;
    Body* m_body = nullptr; // owned by the manager's list
    Lines m_lines;
    Point m_anchor{-1, -1};
    bool m_shown = false;
};

} // namespace VellumUI

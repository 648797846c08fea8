// The single-line (or wrapped) edit box. It draws its text from a four-cell
// cache and, while the user types, hosts the platform's native text entry
// over its text rect, so that input methods, selection, the clipboard and
// the caret behave as on the desktop. The entry is made on the first edit,
// only shown and hidden afterwards, and goes with the control.
//
// Notifications: 1 press on the text (editing starts), 2 release after it,
// 9 press on the icon, 31 release on the icon, 30 the entry opened, 26 the
// user changed the text (the title already holds it), 29 the entry lost
// the focus or closed. UI thread only.
#pragma once

#include "toolkit/controls/ControlState.h"

#include <memory>

namespace VellumUI {

class TextEntry;

enum EditNotify : unsigned {
    kNotifyEditIconDown = 9,
    kNotifyEditChanged = 26,
    kNotifyEditClosed = 29,
    kNotifyEditOpened = 30,
    kNotifyEditIconUp = 31,
};

class MEdit : public MControlFont {
public:
    static constexpr int kDefaultLimit = 120;
    // A black circle: what the code 0xA1F1 the edit box was first given
    // stands for in the double-byte Chinese code page.
    static constexpr wchar_t kDefaultPasswordChar = 0x25CF;
    // 0x00BBGGRR: red 6, green 24, blue 53.
    static constexpr std::uint32_t kDefaultBackColour = 0x351806;
    // The back colour that leaves the native entry its own colours.
    static constexpr std::uint32_t kNativeColours = 0xFFFFFFFF;
    static constexpr int kFrameCorner = 4;

    MEdit();
    ~MEdit() override;

    // Replaces the title without repainting or touching an open entry.
    void SetEditText(const std::wstring& text);
    // The open entry's text, else the title.
    std::wstring GetEditText() const;
    // Also into an open entry; repaints.
    void SetControlTitle(const std::wstring& text) override;
    // Closes an open entry first.
    std::wstring GetControlTitle() const override;
    const std::wstring& GetTitleEx() const { return m_title; }

    void SetTipInfo(const std::wstring& tip);
    const std::wstring& GetTipInfo() const { return m_tip; }
    void EnablePassWord(bool on);
    void SetPassWordChar(wchar_t c);
    void EnableMultLine(bool on);
    void SetReadOnly(bool on);
    void SetNumberOnly(bool on);
    void SetLimitText(int limit);
    void EnableCharMessage(bool on);
    void SetEditBKColor(std::uint32_t colorref);
    bool IsPassWordMode() const { return m_password; }
    wchar_t GetPassWordChar() const { return m_passwordChar; }
    bool IsMultLineMode() const { return m_multiLine; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsNumberOnly() const { return m_numberOnly; }
    int GetLimitText() const { return m_limit; }
    bool GetCharMessage() const { return m_charMessage; }
    std::uint32_t GetEditBKColor() const { return m_backColour; }
    // The text colour as 0x00BBGGRR.
    std::uint32_t GetEditTextColor() const;

    void SetTextRect(const Rect& rect);
    Rect GetTextRect() const;
    // Computes (and keeps) the text rect when none is kept or `force`.
    Rect CalcTextRect(bool force);
    bool SetIconImage(const std::wstring& file, int frames);
    const Rect& GetIconRect() const { return m_iconRect; }
    int GetIconState() const { return m_iconState; }
    void SetEditFont();
    void SetEditFont(const std::wstring& face, int size, bool bold, bool underline, bool italic);
    MFont GetDefaultFont() const;

    void ShowEdit();
    void HideEdit();
    bool IsEditShown() const;
    bool IsEditFocused() const;
    int GetState() const { return m_state; }
    // Shows a visual state without input, for galleries and previews.
    void SetVisualState(int state) { SetState(state, false); }
    // The hosted entry, null before the first edit.
    TextEntry* GetEntry() const { return m_entry.get(); }

    void SetControlRect(const Rect& rect) override;
    void SetControlEnabled(bool enabled) override;
    void SetControlFocus(bool focus) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;

private:
    void ApplyStyle();
    void OnEntryChanged();
    void PlaceIcon();
    void DrawCell(cairo_t* cr, int cell, const Rect& at);
    void SetState(int state, bool redraw);
    void Restyle();

    std::wstring m_tip;
    bool m_password = false;
    wchar_t m_passwordChar = kDefaultPasswordChar;
    bool m_multiLine = false;
    bool m_readOnly = false;
    bool m_numberOnly = false;
    int m_limit = kDefaultLimit;
    bool m_charMessage = true;
    std::uint32_t m_backColour = kDefaultBackColour;
    MFont m_editFont;
    bool m_editFontSet = false;
    int m_state = kStateNormal;
    ImagePtr m_icon;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_iconFrames = 4;
    Rect m_iconRect;
    int m_iconState = 0;
    Rect m_textRect;
    bool m_textRectSet = false;
    std::unique_ptr<TextEntry> m_entry;
};

} // namespace VellumUI

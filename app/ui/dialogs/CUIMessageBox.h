// The program's one question and notice box: a caption, a wrapped message
// and one (OK) or two (Yes/No) buttons over the skin's prompt background.
// ShowMessageBox runs it modally over a window and answers 1 for the first
// button and 2 for everything else. UI thread only.
#pragma once

#include "toolkit/core/MDialog.h"

#include <string>

namespace Quillon {

// Kinds of box: one button, two buttons; any other kind shows none.
inline constexpr int kMessageBoxOk = 0;
inline constexpr int kMessageBoxYesNo = 4;
// The answers of ShowMessageBox.
inline constexpr int kMessageBoxAnswerOk = 1;
inline constexpr int kMessageBoxAnswerCancel = 2;

class CUIMessageBox : public VellumUI::MDialog {
public:
    // The window's title, by which the program finds an open box.
    static constexpr const wchar_t* kTitle = L"MessageBox";
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 200;
    // Control ids.
    static constexpr unsigned kCaptionId = 31;
    static constexpr unsigned kMessageId = 32;
    static constexpr unsigned kFirstButtonId = 33;
    static constexpr unsigned kSecondButtonId = 34;

    void SetCaption(const std::wstring& caption) { m_caption = caption; }
    void SetText(const std::wstring& text) { m_text = text; }
    const std::wstring& GetText() const { return m_text; }
    // The box ShowMessageBox is waiting on (the innermost one), or null.
    static const CUIMessageBox* GetShown();
    void SetKind(int kind) { m_kind = kind; }

    // Creates the box over `parent` (centred) with its background set up.
    VellumUI::HWND CreateBox(VellumUI::HWND parent);

    bool OnInitDialog() override;
    void InitUI(const VellumUI::Rect& client) override;
    void UISize(const VellumUI::Rect&) override {}
    VellumUI::LRESULT OnMessage(unsigned id, unsigned code, VellumUI::WPARAM wParam,
                                VellumUI::LPARAM lParam) override;
    VellumUI::LRESULT OnKeyDown(VellumUI::WPARAM key, VellumUI::LPARAM lParam) override;
    VellumUI::LRESULT OnDestroy() override { return 0; }

private:
    std::wstring m_caption;
    std::wstring m_text;
    int m_kind = kMessageBoxOk;
};

// Shows `text` under `caption` over `parent` and waits for the answer:
// kMessageBoxAnswerOk when the first button was pressed, else
// kMessageBoxAnswerCancel (the second button, Escape, or the box closed in
// any other way), so only an explicit first button confirms.
int ShowMessageBox(const std::wstring& text, VellumUI::HWND parent, const std::wstring& caption,
                   int kind);

} // namespace Quillon

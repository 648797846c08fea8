// The close-behaviour dialog: two choices for the close button, hide to the
// tray or exit, stored as "exit_mode" (1 or 2) when the user applies them.
// Closing it any other way leaves the setting as it was. Modal over the main
// window, topmost. UI thread only.
#pragma once

#include "toolkit/core/MDialog.h"

namespace VellumUI {
class CRadioButton;
}

namespace Quillon {

class CloseWindowTipDlg : public VellumUI::MDialog {
public:
    static constexpr const wchar_t* kTitle = L"CloseWindowTipDlg";
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 200;
    // Control ids.
    static constexpr unsigned kCaptionId = 30;
    static constexpr unsigned kHideId = 31;
    static constexpr unsigned kExitId = 32;
    static constexpr unsigned kApplyId = 33;

    // Creates the dialog over `parent` (centred) and runs it modally; the
    // toolkit's close result (IDOK after Apply).
    unsigned ShowCloseDialog(VellumUI::HWND parent);

    bool OnInitDialog() override;
    void InitUI(const VellumUI::Rect& client) override;
    void UISize(const VellumUI::Rect&) override {}
    VellumUI::LRESULT OnMessage(unsigned id, unsigned code, VellumUI::WPARAM wParam,
                                VellumUI::LPARAM lParam) override;
    VellumUI::LRESULT OnKeyDown(VellumUI::WPARAM key, VellumUI::LPARAM lParam) override;

private:
    // Owned by the dialog's manager.
    VellumUI::CRadioButton* m_hide = nullptr;
    VellumUI::CRadioButton* m_exit = nullptr;
};

} // namespace Quillon

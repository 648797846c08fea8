/*
 * Runs the modal dialog that asks what the close button should do, and stores the answer.
 * ShowCloseDialog creates and centres the popup and blocks in ShowModal. InitUI builds the
 * caption, two radios in the "exit_mode" group and an Apply button, and keeps pointers to the
 * radios. OnInitDialog then sets the radios from the stored exit mode, overriding the Hide default
 * from InitUI. Apply writes the checked choice and closes with DoOK; Escape cancels without
 * writing.
 */
#include "app/ui/dialogs/CloseWindowTipDlg.h"

#include "app/base/AppSettings.h"
#include "app/base/UIText.h"

#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/MRender.h"
#include "toolkit/platform/Messages.h"

namespace Quillon {

namespace {

using VellumUI::Rect;

// UI text ids.
// The question's title; the options below it say what each does.
constexpr int kTextCaption = 1620;
constexpr int kTextHide = 171;
constexpr int kTextExit = 170;
constexpr int kTextApply = 22;

constexpr int kCaptionWidth = 260;
constexpr int kRadioFrames = 8;
constexpr int kButtonFrames = 4;

} // namespace

unsigned CloseWindowTipDlg::ShowCloseDialog(VellumUI::HWND parent) {
    if (Create(parent, kTitle, VellumUI::WS_POPUP, 0, {0, 0, kWidth, kHeight}) ==
        VellumUI::kNoWindow)
        return 0xFFFFFFFF;
    CenterWindow(parent);
    return ShowModal(VellumUI::SW_SHOW);
}

void CloseWindowTipDlg::InitUI(const Rect& client) {
    const int w = client.Width();
    const int h = client.Height();
    // Centres the 260-wide caption; a 360-wide client gives x 50 to 310.
    const int captionLeft = (w - kCaptionWidth) / 2;
    if (auto* caption = dynamic_cast<VellumUI::MText*>(
            CreateControl(L"MText", kCaptionId, {captionLeft, 5, captionLeft + kCaptionWidth, 35},
                          LoadUIText(kTextCaption), 1, 1)))
        caption->SetAlignment(VellumUI::DT_CENTER, VellumUI::DT_VCENTER);

    auto addRadio = [this](unsigned id, const Rect& rect, int textId) {
        auto* radio = dynamic_cast<VellumUI::CRadioButton*>(
            CreateControl(L"CRadioButton", id, rect, LoadUIText(textId), 1, 1));
        if (radio) {
            radio->SetImage(L"btn_radiobox.png", kRadioFrames);
            radio->SetGroupName(L"exit_mode");
        }
        return radio;
    };
    m_hide = addRadio(kHideId, {30, 60, 355, 90}, kTextHide);
    m_exit = addRadio(kExitId, {30, 95, 355, 125}, kTextExit);
    // Hide is checked here so that one choice is shown even before OnInitDialog reads the setting.
    if (m_hide)
        m_hide->SetCheck(true);

    if (auto* apply = dynamic_cast<VellumUI::MButton*>(CreateControl(
            L"MButton", kApplyId, {w - 120, h - 50, w - 20, h - 20}, LoadUIText(kTextApply), 1, 1)))
        apply->SetImage(L"btn_apply.png", kButtonFrames);
}

bool CloseWindowTipDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    SetWindowPos(VellumUI::ZOrder::TopMost, nullptr);
    // Any stored value other than the exit value, including an unset one, shows Hide as the
    // choice.
    const bool exit = ReadAppSetting(kSettingExitMode) == kExitModeExit;
    if (m_hide)
        m_hide->SetCheck(!exit);
    if (m_exit)
        m_exit->SetCheck(exit);
    return true;
}

VellumUI::LRESULT CloseWindowTipDlg::OnMessage(unsigned id, unsigned code, VellumUI::WPARAM,
                                               VellumUI::LPARAM) {
    if (id == kApplyId && code == VellumUI::kNotifyClick) {
        // If the hide radio is missing, Apply stores the exit value.
        const bool hide = m_hide && m_hide->GetCheck();
        WriteAppSetting(kSettingExitMode, std::to_wstring(hide ? kExitModeHide : kExitModeExit));
        DoOK();
    }
    return 0;
}

VellumUI::LRESULT CloseWindowTipDlg::OnKeyDown(VellumUI::WPARAM key, VellumUI::LPARAM) {
    if (key == VellumUI::VK_ESCAPE)
        DoCancel();
    return 0;
}

} // namespace Quillon

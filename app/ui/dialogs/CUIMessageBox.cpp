/*
 * Builds and runs the program's modal message box. ShowMessageBox fills a heap-allocated box with
 * caption, text and kind, and creates its layered popup window centred over the parent. InitUI
 * then lays out the caption, the wrapped message and zero, one or two buttons, chosen by kind.
 * While ShowModal runs, the box is published through g_shown, which is saved and restored around
 * the call so that nested boxes unwind to the outer one. Only a click on the first button ends the
 * loop with IDOK.
 */
#include "app/ui/dialogs/CUIMessageBox.h"

#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/MRender.h"
#include "toolkit/platform/Messages.h"

#include "app/base/UIText.h"

#include <memory>
#include <utility>

namespace Quillon {

namespace {

using VellumUI::Rect;

// UI text ids of the buttons.
constexpr int kTextOk = 20;
constexpr int kTextYes = 23;
constexpr int kTextNo = 25;

constexpr int kCaptionFont = 16;
constexpr int kButtonFont = 14;
constexpr int kButtonCorner = 8;
constexpr int kButtonFrames = 4;
// The prompt picture is drawn with background mode 1 and value 30.
constexpr int kBackMode = 1;
constexpr int kBackValue = 30;

// The box ShowMessageBox is waiting on; UI thread only.
const CUIMessageBox* g_shown = nullptr;

} // namespace

const CUIMessageBox* CUIMessageBox::GetShown() {
    return g_shown;
}

VellumUI::HWND CUIMessageBox::CreateBox(VellumUI::HWND parent) {
    LoadBKImage(L"bk_prompt.png");
    SetBackMode(kBackMode, kBackValue);
    VellumUI::HWND hwnd =
        Create(parent, kTitle, VellumUI::WS_POPUP,
               VellumUI::WS_EX_TOOLWINDOW | VellumUI::WS_EX_LAYERED, {0, 0, kWidth, kHeight});
    // The box is centred only when creation worked; on failure the caller sees kNoWindow and never
    // shows it.
    if (hwnd != VellumUI::kNoWindow)
        CenterWindow(parent);
    return hwnd;
}

void CUIMessageBox::InitUI(const Rect& client) {
    SetLayeredWindow(true);
    const int w = client.Width();
    const int h = client.Height();

    // The caption runs 20px in from each side at y 15 to 40, so a 380-wide client gives x 20 to
    // 360.
    if (auto* caption = dynamic_cast<VellumUI::MText*>(
            CreateControl(L"MText", kCaptionId, {20, 15, w - 20, 40}, m_caption, 1, 1))) {
        caption->SetFontWidth(kCaptionFont);
        caption->SetAlignment(VellumUI::DT_CENTER, VellumUI::DT_VCENTER);
    }
    // The message band is 60px high and centred on the middle of the client: a 200-high client
    // gives y 70 to 130.
    if (auto* message = dynamic_cast<VellumUI::MText*>(CreateControl(
            L"MText", kMessageId, {20, h / 2 - 30, w - 20, h / 2 + 30}, m_text, 1, 1))) {
        message->SetFontWidth(kCaptionFont);
        message->SetAlignment(VellumUI::DT_CENTER, VellumUI::DT_VCENTER);
        message->EnableMultiLine(true);
        message->EnableVCenter(true);
    }

    auto addButton = [this, h](unsigned id, int left, int right, int textId) {
        auto* button = dynamic_cast<VellumUI::MButton*>(
            CreateControl(L"MButton", id, {left, h - 40, right, h - 10}, LoadUIText(textId), 1, 1));
        if (button) {
            button->SetImage(L"btn_apply.png", kButtonFrames);
            button->SetFontWidth(kButtonFont);
            button->SetFrameSize(kButtonCorner);
        }
    };
    // An Ok box gets one button 60px in from each side (x 60 to 320 at width 380). A YesNo box
    // gets two 100px buttons 20px either side of the centre (x 70 to 170 and 210 to 310). Any
    // other kind gets no button, so only Escape can close it.
    if (m_kind == kMessageBoxOk) {
        addButton(kFirstButtonId, 60, w - 60, kTextOk);
    } else if (m_kind == kMessageBoxYesNo) {
        addButton(kFirstButtonId, w / 2 - 120, w / 2 - 20, kTextYes);
        addButton(kSecondButtonId, w / 2 + 20, w / 2 + 120, kTextNo);
    }
}

bool CUIMessageBox::OnInitDialog() {
    MDialog::OnInitDialog();
    GetManager().GetAccessibleTree().SetRootRole(VellumUI::AccessibleRole::Alert);
    SetWindowPos(VellumUI::ZOrder::Top, nullptr);
    return true;
}

VellumUI::LRESULT CUIMessageBox::OnMessage(unsigned id, unsigned code, VellumUI::WPARAM,
                                           VellumUI::LPARAM) {
    // Only click notifications count; any other notification code from any control is ignored.
    if (code != VellumUI::kNotifyClick)
        return 0;
    if (id == kFirstButtonId)
        DoOK();
    else if (id == kSecondButtonId)
        DoCancel();
    return 0;
}

VellumUI::LRESULT CUIMessageBox::OnKeyDown(VellumUI::WPARAM key, VellumUI::LPARAM) {
    if (key == VellumUI::VK_ESCAPE)
        DoCancel();
    return 0;
}

int ShowMessageBox(const std::wstring& text, VellumUI::HWND parent, const std::wstring& caption,
                   int kind) {
    auto box = std::make_unique<CUIMessageBox>();
    box->SetCaption(caption);
    box->SetText(text);
    box->SetKind(kind);
    // When the window cannot be created, nothing is shown and the caller gets the cancel answer.
    if (box->CreateBox(parent) == VellumUI::kNoWindow)
        return kMessageBoxAnswerCancel;
    // std::exchange keeps the box that was waiting before this one. After a nested ShowMessageBox
    // returns, GetShown again points at the outer box.
    const CUIMessageBox* outer = std::exchange(g_shown, box.get());
    const unsigned result = box->ShowModal(VellumUI::SW_SHOWNORMAL);
    g_shown = outer;
    // The window is destroyed here, and then the unique_ptr frees the object when the function
    // returns.
    box->DestroyWindow();
    return result == VellumUI::IDOK ? kMessageBoxAnswerOk : kMessageBoxAnswerCancel;
}

} // namespace Quillon

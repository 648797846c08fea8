/*
 * Shows a small, topmost, layered popup holding an animated picture and runs it modally until
 * RequestClose ends it with DoOK, from any thread. A flag guarded by a mutex records the request,
 * so one that arrives before the window exists is acted on by OnInitDialog. The system close
 * command is swallowed so the user cannot dismiss it.
 */
#include "app/ui/dialogs/WaitDlg.h"

#include "toolkit/controls/MPicture.h"
#include "toolkit/platform/Messages.h"

namespace Quillon {

namespace {

constexpr int kLoadingFrames = 4;

} // namespace

unsigned WaitDlg::ShowWaitDlg(VellumUI::HWND parent) {
    VellumUI::Platform* platform = GetPlatform();
    const VellumUI::Rect around = platform->GetWindowRect(parent);
    // The square is centred on the parent's rectangle. For a parent at 320,180 to 1600,900: left
    // is 320 + (1280 − 102) / 2 = 909, and top is 180 + (720 − 102) / 2 = 489.
    const int left = around.left + (around.Width() - kSize) / 2;
    const int top = around.top + (around.Height() - kSize) / 2;
    if (Create(parent, kTitle, VellumUI::WS_POPUP,
               VellumUI::WS_EX_TOOLWINDOW | VellumUI::WS_EX_LAYERED,
               {left, top, left + kSize, top + kSize}) == VellumUI::kNoWindow)
        return 0xFFFFFFFF;
    return ShowModal(VellumUI::SW_SHOW);
}

void WaitDlg::RequestClose() {
    std::lock_guard lock(m_closeLock);
    m_closeRequested = true;
    // Without a window only the flag is set, and OnInitDialog ends the loop once the window is up.
    if (m_hwnd.load() != VellumUI::kNoWindow)
        DoOK();
}

bool WaitDlg::IsCloseRequested() const {
    std::lock_guard lock(m_closeLock);
    return m_closeRequested;
}

VellumUI::LRESULT WaitDlg::OnWindowMessage(VellumUI::UINT msg, VellumUI::WPARAM wParam,
                                           VellumUI::LPARAM lParam) {
    if (msg == VellumUI::WM_SYSCOMMAND && wParam == VellumUI::SC_CLOSE)
        return 0;
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

void WaitDlg::InitUI(const VellumUI::Rect&) {
    SetLayeredWindow(true);
    // The picture sits one pixel inside the 102-pixel square, leaving a border of the background
    // colour around it.
    auto* picture = dynamic_cast<VellumUI::CGifPicture*>(
        CreateControl(L"CGifPicture", kPictureId, {1, 1, 101, 101}, L"", 1, 1));
    if (picture) {
        picture->SetImage(L"loading.gif", kLoadingFrames);
        picture->SetRunState(true, 0);
        picture->AddMTimer();
    }
}

bool WaitDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    GetManager().SetBackColor(kBackColour, kBackColour);
    SetWindowPos(VellumUI::ZOrder::TopMost, nullptr);
    // The animation tick runs every kTickMs milliseconds from here on.
    SetMTimer(kTickMs);
    EnableWndDrag(true);
    // A close that came before the window existed ends the loop at once.
    std::lock_guard lock(m_closeLock);
    if (m_closeRequested)
        DoOK();
    return true;
}

} // namespace Quillon

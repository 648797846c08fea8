// The main window's life: creation, OnInitDialog, the window messages, the
// orderly stop and the exit sequence.
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainWindowState.h"
#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/Manager.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/platform/Messages.h"

#include <unistd.h>

namespace Quillon {

using namespace VellumUI;

namespace {

// Window style of the main window: a popup that is visible and clips its
// children and siblings.
constexpr std::uint32_t kMainWindowStyle = 0x96000000;

} // namespace

bool KeyboardDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    return true;
}

LRESULT KeyboardDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMsgTrayCallback:
        if (lParam == WM_LBUTTONDOWN || lParam == WM_LBUTTONDBLCLK) {
            ShowNormalInFront();
        }
        return 0;
    case kMsgExitRequest:
        if (lParam == kExitRequestCode) {
            ExitProgram();
        }
        return 0;
    case kMsgRefreshTexts:
        RefreshUIText();
        break;
    default:
        break;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

bool KeyboardDlg::DestroyWindow() {
    return MWindow::DestroyWindow();
}

void KeyboardDlg::ExitProgram() {
    ::_exit(0);
}

bool KeyboardDlg::CreateMainWindow() {
    const Rect rect{0, 0, kWidth, kHeight};
    if (Create(kNoWindow, Manager::GetDeviceName(), kMainWindowStyle, 0, rect) == kNoWindow) {
        return false;
    }
    CenterWindow();
    return true;
}

int KeyboardDlg::Run(const MainWindowReady& onReady) {
    if (!CreateMainWindow()) {
        return 1;
    }
    if (onReady) {
        onReady(*this);
    }
    ShowModal(SW_SHOW);
    return 1;
}

int RunKeyboardDlg(const std::wstring& deviceName, const MainWindowReady& onReady) {
    RegisterStandardControls();
    RegisterDeviceControls();
    Manager::SetDeviceName(deviceName);
    KeyboardDlg dlg;
    return dlg.Run(onReady);
}

} // namespace Quillon

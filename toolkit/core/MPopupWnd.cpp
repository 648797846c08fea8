#include "toolkit/core/MPopupWnd.h"

#include "toolkit/platform/Messages.h"

namespace VellumUI {

MPopupWnd::~MPopupWnd() {
    // The window goes while this object's overrides still exist.
    if (IsWindow()) {
        DestroyWindow();
    }
}

bool MPopupWnd::Create(HWND owner, const Rect& rect, const std::wstring& name) {
    m_closing = false;
    return MWindow::Create(owner, name, kPopupStyle, kPopupExStyle, rect) != kNoWindow;
}

bool MPopupWnd::OnInitDialog() {
    m_manager.Init(m_hwnd, this);
    // A popup stays where it was opened: a press on its empty space does
    // not move it.
    m_manager.EnableWndDrag(false);
    m_clientRect = GetClientRect();
    InitUI(m_clientRect);
    return true;
}

bool MPopupWnd::ShowWindow(int cmd) {
    const bool was = MDialog::ShowWindow(cmd);
    if (cmd != SW_HIDE) {
        TakeCapture();
    }
    return was;
}

void MPopupWnd::TakeCapture() {
    Platform* platform = GetPlatform();
    if (IsWindow() && !m_closing && platform->IsWindowVisible(m_hwnd) &&
        platform->GetCapture() != m_hwnd) {
        platform->SetCapture(m_hwnd);
    }
}

LRESULT MPopupWnd::SendMessageToParent(unsigned code, WPARAM wParam, LPARAM lParam) {
    if (auto* control = dynamic_cast<MControl*>(m_parent)) {
        return control->OnMessage(0, code, wParam, lParam);
    }
    return m_parent ? m_parent->OnBaseMessage(0, code, wParam, lParam) : 0;
}

void MPopupWnd::CloseWindow() {
    PostMessage(WM_USERCLOSE, 0, 0);
}

LRESULT MPopupWnd::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
    if (lParam == kDeactivated) {
        if (GetPlatform()->GetForegroundWindow() == m_hwnd) {
            return 1; // active again: the loss was only passing
        }
        lParam = 0;
    }
    if (!m_closing) {
        m_closing = true;
        if (GetPlatform()->GetCapture() == m_hwnd) {
            ReleaseCapture();
        }
        PostMessage(WM_CLOSE, wParam, lParam);
    }
    return 1;
}

LRESULT MPopupWnd::OnNcActivate(bool active) {
    if (!active) {
        PostMessage(WM_USERCLOSE, 0, kDeactivated);
    }
    return 0;
}

bool MPopupWnd::IsPressOutside(UINT msg, LPARAM lParam) const {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        return !GetClientRect().Contains(PointFromParam(lParam));
    default:
        return false;
    }
}

LRESULT MPopupWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsPressOutside(msg, lParam)) {
        // A press elsewhere on the screen, delivered here by the capture.
        CloseWindow();
        return 0;
    }
    if (msg == WM_CAPTURECHANGED) {
        return 0;
    }
    const bool release = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP;
    const LRESULT result = MDialog::OnWindowMessage(msg, wParam, lParam);
    if (release) {
        // Routing a click ends the manager's own capture; the popup keeps
        // watching for presses outside while it stays open. Closing is
        // always posted, so the object is still here.
        TakeCapture();
    }
    return result;
}

} // namespace VellumUI

#include "app/ui/window/KeyboardDlg.h"

#include "app/base/SafetyNotice.h"
#include "app/session/KeyboardSession.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/layout/MainLayout.h"
#include "app/ui/window/MainRoutes.h"
#include "app/ui/window/MainSessionView.h"
#include "app/ui/window/MainWindowState.h"
#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"

#include <unistd.h>

namespace Quillon {

using namespace VellumUI;

VellumUI::MControl* PageBase::Control(unsigned id) const {
    return m_dlg.GetControl(id);
}

KeyboardDlg::KeyboardDlg(KeyboardSession& session)
    : m_session(session), m_state(std::make_unique<MainWindowState>(*this, session)) {}

KeyboardDlg::~KeyboardDlg() {
    // Teardown after the modal loop: the session stops first, then the
    // database closes.
    SetSafetyNoticeSink({});
    m_session.Stop();
    m_session.SetViewerCheck({});
    m_state->sessionView.reset();
    KeyboardDB::Instance().Close();
}

void KeyboardDlg::RefreshPages() {
    auto& pages = m_state->pages;
    pages.Get<MacroPage>().Reload();
    pages.Get<KeyPage>().Reload();
    pages.Get<LightPage>().Reload();
}

void KeyboardDlg::InitUI(const Rect&) {
    BuildAllControls(*this);
    auto& pages = m_state->pages;
    pages.Get<CaptionBar>().Build();
    pages.Get<HomePage>().Build();
    pages.Get<KeyPage>().Build();
    pages.Get<LightPage>().Build();
    pages.Get<ConfigPage>().Build();
    pages.Get<MacroPage>().Build();
}

void KeyboardDlg::UISize(const Rect& client) {
    // The close button exists once InitUI has built the caption.
    if (!GetControl(FrameId::kClose)) {
        return;
    }
    PlaceAllControls(*this, client.Width(), client.Height());
}

void KeyboardDlg::RefreshUIText() {
    ApplyAllTexts(*this);
    auto& pages = m_state->pages;
    pages.Get<CaptionBar>().RefreshTexts();
    pages.Get<HomePage>().RefreshTexts();
    pages.Get<KeyPage>().RefreshTexts();
    pages.Get<LightPage>().RefreshTexts();
    pages.Get<ConfigPage>().RefreshTexts();
    pages.Get<MacroPage>().RefreshTexts();
}

LRESULT KeyboardDlg::OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    return Dispatch(m_state->pages, {id, code, wParam, lParam});
}

LRESULT KeyboardDlg::OnLButtonDown(WPARAM, Point p) {
    // A press on a free part of the borderless window drags it; a press on
    // a control is the control's. Pages take only the points of their
    // children, and areas and texts take none.
    for (MControl* control : GetControls()) {
        if (control->PtInRect(p)) {
            return 0;
        }
    }
    ReleaseCapture();
    if (HWND hwnd = GetSafeHwnd(); hwnd != kNoWindow) {
        GetPlatform()->BeginCaptionDrag(hwnd);
    }
    return 0;
}

void KeyboardDlg::ShowNormalInFront() {
    ShowWindow(SW_SHOWNORMAL);
    BringToTop();
}

void KeyboardDlg::PostShowNormalInFront() {
    PostMessage(kMsgTrayCallback, kTrayIconId, WM_LBUTTONDOWN);
}

} // namespace Quillon

/*
 * Runs a dialog window by handing almost everything to its PaintManager, which is built with this
 * dialog as its owner. OnInitDialog sets the manager up with the window handle before InitUI
 * receives the client rect. Each window message goes first to the manager's shadow, if any, then
 * to the dialog's own handler, then to the manager's MessageHandler, and last to MWindow. Closing
 * is deferred: PostCloseRequest posts WM_USERCLOSE, and its handler posts WM_CLOSE in turn.
 */
#include "toolkit/core/MDialog.h"

#include "toolkit/core/MShadow.h"
#include "toolkit/platform/Messages.h"

namespace VellumUI {

namespace {

// The default overlay box: 200 pixels wide, from 60 to 2 pixels above the
// client's bottom.
constexpr int kMessageBoxWidth = 200;
constexpr int kOverlayTop = 60;
constexpr int kOverlayBottom = 2;
// kNoColourKey is the value SetupBackTranslucent reads as "no colour key".
constexpr int kOpaque = 255;
constexpr std::uint32_t kNoColourKey = 0xFFFFFF;

// SetMessage treats an all-zero rect the same as an empty one.
bool IsZeroRect(const Rect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

} // namespace

MDialog::MDialog() : m_manager(this) {}

MDialog::~MDialog() {
    // Tear the window down while the dialog is still whole.
    if (IsWindow()) {
        DestroyWindow();
    }
    m_manager.DestroyData();
}

LRESULT MDialog::OnBaseMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    return OnMessage(id, code, wParam, lParam);
}

LRESULT MDialog::OnControlUpdate(const Rect& rect, bool redraw, MControl* control) {
    return m_manager.OnControlUpdate(rect, redraw, control);
}

LRESULT MDialog::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The shadow sees every message, including those that return early below.
    if (MShadow* shadow = m_manager.GetShadow()) {
        shadow->OnTargetMessage(msg, wParam, lParam);
    }
    const Point p = PointFromParam(lParam);
    switch (msg) {
    case WM_CREATE:
        OnCreate(lParam);
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_SIZE:
        // The low word of lParam is the client width and the high word is the height.
        OnSize(wParam, static_cast<int>(lParam & 0xFFFF),
               static_cast<int>((lParam >> 16) & 0xFFFF));
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(lParam);
        break;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(lParam);
        break;
    case WM_NCACTIVATE:
        OnNcActivate(wParam != 0);
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, p);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, p);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(wParam, p);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(wParam, p);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(wParam, p);
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(wParam, p);
        break;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(wParam, p);
        break;
    case WM_MOUSEHOVER:
        OnMouseHover(wParam, p);
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    case WM_MOUSEWHEEL:
        OnMouseWheel(wParam, lParam);
        break;
    case WM_KEYDOWN:
        OnKeyDown(wParam, lParam);
        break;
    // This returns at once and reports the background as erased, so neither the manager nor
    // MWindow sees the message.
    case WM_ERASEBKGND:
        return 1;
    case WM_USERCLOSE:
        return OnUserCloseWindow(wParam, lParam);
    default:
        break;
    }
    // A message the manager handles returns the manager's result, and MWindow never sees it.
    LRESULT result = 0;
    if (m_manager.MessageHandler(msg, wParam, lParam, result)) {
        return result;
    }
    return MWindow::OnWindowMessage(msg, wParam, lParam);
}

bool MDialog::PreTranslateMessage(const Msg& msg) {
    return m_manager.PreTranslateMessage(msg);
}

bool MDialog::OnInitDialog() {
    m_manager.Init(m_hwnd, this);
    m_clientRect = GetClientRect();
    InitUI(m_clientRect);
    return true;
}

void MDialog::OnDestroyMessage(HWND) {
    m_manager.DestroyData();
    PostNcDestroy();
}

Point MDialog::GetAirBladderPoint(MControl* control, int type) {
    if (!control || !IsWindow()) {
        return {};
    }
    const Rect r = control->GetRect();
    // Type 0 takes the left edge, 1 the middle and any other value the right edge, always on the
    // bottom edge. For example, r = {10,0,110,30} with type 1 gives client point (60,30) before
    // the conversion to screen coordinates.
    const int x = type == 0 ? r.left : type == 1 ? (r.left + r.right) / 2 : r.right;
    return GetPlatform()->ClientToScreen(m_hwnd, {x, r.bottom});
}

bool MDialog::SetAirBladderMsg(const std::wstring& text, Point point, int type) {
    // A zero coordinate is refused, so the empty point GetAirBladderPoint returns when there is no
    // control or window never shows a message.
    if (point.x == 0 || point.y == 0) {
        return false;
    }
    return m_manager.SetAirBladderMsg(text, point, type, m_manager.GetAirBladderMode());
}

void MDialog::OnMinimize() {
    ShowWindow(SW_MINIMIZE);
}

void MDialog::OnMaximize() {
    ShowWindow(IsWindow() && GetPlatform()->IsZoomed(m_hwnd) ? SW_RESTORE : SW_MAXIMIZE);
}

// The close runs later through OnClose; the 1 only marks the request as taken.
LRESULT MDialog::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
    PostMessage(WM_CLOSE, wParam, lParam);
    return 1;
}

LRESULT MDialog::OnSize(WPARAM type, int, int) {
    // Nothing is laid out or repainted while the window is minimised.
    if (type == SIZE_MINIMIZED) {
        return 0;
    }
    SetupBackTranslucent();
    m_clientRect = GetClientRect();
    // Layout is skipped for a client area of 1 pixel or less in either direction, but the window
    // is still invalidated.
    if (m_clientRect.Width() > 1 && m_clientRect.Height() > 1) {
        UISize(m_clientRect);
    }
    m_manager.Invalidate();
    return 0;
}

void MDialog::SetLayeredAttributes(std::uint32_t colourKey, int alpha) {
    m_colourKey = colourKey;
    m_alpha = alpha;
    SetupBackTranslucent();
}

void MDialog::SetupBackTranslucent() {
    // An alpha other than 255 wins and the colour key is ignored. A colour key is used only with
    // full opacity. With neither set, the attributes are reset and SetLayeredWindow(true) is not
    // called.
    if (m_alpha != kOpaque) {
        m_manager.SetLayeredAttributes(kNoColourKey, m_alpha);
    } else if (m_colourKey != kNoColourKey) {
        m_manager.SetLayeredAttributes(m_colourKey, kOpaque);
    } else {
        m_manager.SetLayeredAttributes(kNoColourKey, kOpaque);
        return;
    }
    m_manager.SetLayeredWindow(true);
}

void MDialog::PostCloseRequest(WPARAM result) {
    PostMessage(WM_USERCLOSE, result, 0);
}

MControl* MDialog::CreateControl(const std::wstring& className, unsigned id, const Rect& rect,
                                 const std::wstring& text, int a, int b) {
    // Controls go to the dialog's control list and areas to its area list; both get the dialog as
    // their parent.
    return m_manager.CreateControl(kControlList, this, className, id, rect, text, a, b);
}

MControl* MDialog::CreateArea(const std::wstring& className, unsigned id, const Rect& rect,
                              const std::wstring& text, int a, int b) {
    return m_manager.CreateControl(kAreaList, this, className, id, rect, text, a, b);
}

void MDialog::SetMessage(const std::wstring& text, const Rect& rect, int level) {
    Rect box = rect;
    // With a client area 400 wide, a bottom of 300 and an offset of 0, left is 100 and the box is
    // {100,240,300,298}.
    if (IsZeroRect(rect) || rect.IsEmpty()) {
        const Rect client = GetClientRect();
        const int left = (client.Width() - kMessageBoxWidth) / 2;
        box = {left, client.bottom - kOverlayTop + m_messageOffset, left + kMessageBoxWidth,
               client.bottom - kOverlayBottom + m_messageOffset};
    }
    m_manager.SetMessage(text, box, level);
}

void MDialog::SetProgress(int percent, const std::wstring& text, const Rect& rect) {
    m_manager.SetProgress(percent, text, rect);
}

} // namespace VellumUI

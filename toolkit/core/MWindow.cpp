/*
 * Wraps one platform window handle for derived classes. The Create overloads funnel into one that
 * registers the class, picks the window kind from style, extended style and owner, and asks the
 * platform to create the window for this object, whose WindowProcedure then receives its messages.
 * m_hwnd is set at WM_NCCREATE and cleared at WM_NCDESTROY. Each wrapper checks IsWindow first
 * and, with no live window, returns false, zero, -1, an empty string or an empty rect. ShowModal
 * runs its own message loop with the owner disabled.
 */
#include "toolkit/core/MWindow.h"

#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/Resources.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

namespace {

// WS_POPUP only says a window has no frame. A window of its own (no owner)
// is an application window the desktop manages: it has a task-bar entry,
// takes the focus and is moved by the window manager. Tool windows (menus,
// drop-downs, the message box) and owned popups (dialogs) are kept above
// their owner, except an always-on-top popup such as a bubble, which floats
// unmanaged.
WindowKind KindOf(std::uint32_t style, std::uint32_t exStyle, HWND owner) {
    if (exStyle & WS_EX_TOOLWINDOW) {
        return WindowKind::Tool;
    }
    if (owner == kNoWindow || !(style & WS_POPUP)) {
        return WindowKind::TopLevel;
    }
    // The tool-window test comes first, so a WS_EX_TOOLWINDOW window is a tool window even without
    // an owner.
    return (exStyle & WS_EX_TOPMOST) ? WindowKind::Popup : WindowKind::Tool;
}

constexpr std::uint32_t kDefaultStyle = 0x80B;
constexpr Rect kDefaultRect{0, 0, 800, 600};
constexpr unsigned kNoWindowResult = 0xFFFFFFFF;

} // namespace

MWindow::~MWindow() {
    // A window outliving its object would call into freed memory.
    if (IsWindow()) {
        GetPlatform()->DestroyWindow(m_hwnd);
    }
}

Platform* MWindow::GetPlatform() {
    return Manager::GetPlatform();
}

HWND MWindow::GetSafeHwnd() const {
    // A handle the platform no longer knows reads as kNoWindow.
    return IsWindow() ? m_hwnd.load() : kNoWindow;
}

bool MWindow::IsWindow() const {
    return m_hwnd != kNoWindow && GetPlatform()->IsWindow(m_hwnd);
}

HWND MWindow::Create(HWND owner) {
    return Create(owner, L"VellumClient", kDefaultStyle, 0, kDefaultRect);
}

HWND MWindow::Create(HWND owner, const Rect& rect) {
    return Create(owner, L"VellumClient", kDefaultStyle, 0, rect);
}

HWND MWindow::Create(HWND owner, const std::wstring& name, std::uint32_t style,
                     std::uint32_t exStyle, const Rect& rect) {
    return Create(owner, name, style, exStyle, rect, 0);
}

// The trailing unsigned parameter is accepted and not used.
HWND MWindow::Create(HWND owner, const std::wstring& name, std::uint32_t style,
                     std::uint32_t exStyle, const Rect& rect, unsigned) {
    // A second Create on a live window makes nothing and returns the existing handle.
    if (IsWindow()) {
        return m_hwnd;
    }
    Platform* platform = GetPlatform();
    m_owner = owner;
    // There are no system classes to copy here: a superclass name only
    // names the window's class.
    const std::wstring className =
        GetWindowClassName().empty() ? GetSuperClassName() : GetWindowClassName();
    if (!platform->RegisterClass(className)) {
        return kNoWindow;
    }
    WindowParams params;
    params.className = className;
    params.title = name;
    params.owner = owner;
    params.rect = rect;
    params.kind = KindOf(style, exStyle, owner);
    params.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    params.layered = (exStyle & WS_EX_LAYERED) != 0;
    // WindowProcedure stores the new handle in m_hwnd when WM_NCCREATE arrives.
    const HWND hwnd = platform->CreateWindow(params, this);
    if (hwnd == kNoWindow) {
        return kNoWindow;
    }
    OnInitDialog();
    // Returning through GetSafeHwnd means a window that OnInitDialog destroyed yields kNoWindow.
    return GetSafeHwnd();
}

LRESULT MWindow::WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        m_hwnd = hwnd;
    }
    if (msg == WM_NCDESTROY) {
        // Default processing runs while the handle is still set. Then m_hwnd is cleared so
        // IsWindow is false, and OnDestroyMessage gets the old handle as its argument.
        const LRESULT result = GetPlatform()->DefWindowProc(hwnd, msg, wParam, lParam);
        m_hwnd = kNoWindow;
        OnDestroyMessage(hwnd);
        return result;
    }
    return OnWindowMessage(msg, wParam, lParam);
}

LRESULT MWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return GetPlatform()->DefWindowProc(m_hwnd, msg, wParam, lParam);
}

bool MWindow::ShowWindow(int cmd) {
    return IsWindow() && GetPlatform()->ShowWindow(m_hwnd, cmd);
}

unsigned MWindow::ShowModal(int cmd) {
    if (!IsWindow()) {
        return kNoWindowResult;
    }
    Platform* platform = GetPlatform();
    // The object may be deleted by its own teardown inside the loop: keep
    // what the loop needs in locals.
    const HWND hwnd = m_hwnd;
    const HWND owner = m_owner;
    ShowWindow(cmd);
    // Disabling the owner keeps input away from it while the loop runs.
    if (owner != kNoWindow) {
        platform->EnableWindow(owner, false);
    }
    unsigned result = 0;
    bool quit = false;
    int quitCode = 0;
    Msg msg;
    while (platform->IsWindow(hwnd)) {
        // A false return means the quit message. Its code is kept and posted again after the loop
        // so that the outer loop ends too.
        if (!platform->GetMessage(msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // A WM_CLOSE for this window takes its result from wParam, and the owner is enabled and
        // focused before the message is dispatched.
        if (msg.message == WM_CLOSE && msg.hwnd == hwnd) {
            result = static_cast<unsigned>(msg.wParam);
            if (owner != kNoWindow) {
                platform->EnableWindow(owner, true);
                platform->SetFocus(owner);
            }
        }
        if (!PreTranslateMessage(msg)) {
            platform->DispatchMessage(msg);
        }
    }
    // After the loop the owner is re-enabled and focused if it still exists. The result stays 0
    // unless a WM_CLOSE was seen.
    if (owner != kNoWindow && platform->IsWindow(owner)) {
        platform->EnableWindow(owner, true);
        platform->SetFocus(owner);
    }
    if (quit) {
        platform->PostQuitMessage(quitCode);
    }
    return result;
}

void MWindow::CenterWindow(HWND other) {
    if (!IsWindow()) {
        return;
    }
    Platform* platform = GetPlatform();
    const HWND reference = other != kNoWindow ? other : m_owner;
    const Rect self = platform->GetWindowRect(m_hwnd);
    // Uses the reference's work area when there is a reference, otherwise this window's own.
    const Rect work = platform->GetWorkArea(reference != kNoWindow ? reference : m_hwnd.load());
    Rect around = work;
    if (reference != kNoWindow && platform->IsWindowVisible(reference) &&
        !platform->IsIconic(reference)) {
        // Centres over the reference only when it is visible and not minimised; otherwise it
        // centres over the work area.
        around = platform->GetWindowRect(reference);
    }
    // Example: with a work area of {0,0,1920,1040}, a 400x300 window and no visible reference,
    // left is 760 and top is 370. A 2000-wide window gives left -40, then -80 after the min and 0
    // after the max.
    int left = around.left + (around.Width() - self.Width()) / 2;
    int top = around.top + (around.Height() - self.Height()) / 2;
    // Right and bottom edges back inside the work area first, then left
    // and top, so a window larger than the area shows its top-left corner.
    left = std::min(left, work.right - self.Width());
    top = std::min(top, work.bottom - self.Height());
    left = std::max(left, work.left);
    top = std::max(top, work.top);
    const Rect moved{left, top, left + self.Width(), top + self.Height()};
    // ZOrder::Keep moves the window without restacking it.
    platform->SetWindowPos(m_hwnd, ZOrder::Keep, &moved);
}

bool MWindow::SetWindowPos(ZOrder z, const Rect* rect) {
    return IsWindow() && GetPlatform()->SetWindowPos(m_hwnd, z, rect);
}

bool MWindow::MoveWindow(const Rect& rect) {
    return SetWindowPos(ZOrder::Keep, &rect);
}

bool MWindow::DestroyWindow() {
    return IsWindow() && GetPlatform()->DestroyWindow(m_hwnd);
}

bool MWindow::EnableWindow(bool enable) {
    return IsWindow() && GetPlatform()->EnableWindow(m_hwnd, enable);
}

bool MWindow::ReleaseCapture() {
    return IsWindow() && GetPlatform()->ReleaseCapture();
}

bool MWindow::SetTimer(WPARAM id, unsigned intervalMs) {
    return IsWindow() && GetPlatform()->SetTimer(m_hwnd, id, intervalMs);
}

bool MWindow::KillTimer(WPARAM id) {
    return IsWindow() && GetPlatform()->KillTimer(m_hwnd, id);
}

bool MWindow::SetIcon(unsigned resourceId) {
    if (!IsWindow()) {
        return false;
    }
    ImagePtr icon = MRender::LoadImageFromIDResource(resourceId, L"PNG", true);
    if (!icon) {
        // A PNG resource is tried first, then an ICON one.
        icon = MRender::LoadImageFromIDResource(resourceId, L"ICON", true);
    }
    if (!icon) {
        return false;
    }
    // Flushed so that the pixel data handed to the platform is current.
    cairo_surface_flush(icon.get());
    return GetPlatform()->SetWindowIcon(
        m_hwnd, cairo_image_surface_get_data(icon.get()), cairo_image_surface_get_width(icon.get()),
        cairo_image_surface_get_height(icon.get()), cairo_image_surface_get_stride(icon.get()));
}

bool MWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return IsWindow() && GetPlatform()->PostMessage(m_hwnd, msg, wParam, lParam);
}

LRESULT MWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return IsWindow() ? GetPlatform()->SendMessage(m_hwnd, msg, wParam, lParam) : 0;
}

bool MWindow::SetWindowText(const std::wstring& text) {
    return IsWindow() && GetPlatform()->SetWindowText(m_hwnd, text);
}

std::wstring MWindow::GetWindowText() const {
    return IsWindow() ? GetPlatform()->GetWindowText(m_hwnd) : std::wstring();
}

int MWindow::GetWindowTextLengthW() const {
    // -1 distinguishes having no window from an empty title, which gives 0.
    return IsWindow() ? static_cast<int>(GetPlatform()->GetWindowText(m_hwnd).size()) : -1;
}

Rect MWindow::GetWindowRect() const {
    return IsWindow() ? GetPlatform()->GetWindowRect(m_hwnd) : Rect{};
}

Rect MWindow::GetClientRect() const {
    return IsWindow() ? GetPlatform()->GetClientRect(m_hwnd) : Rect{};
}

void MWindow::BringToTop() {
    if (!IsWindow()) {
        return;
    }
    Platform* platform = GetPlatform();
    platform->SetForegroundWindow(m_hwnd);
    // After the foreground request, a minimised window is restored and any other is only shown.
    platform->ShowWindow(m_hwnd, platform->IsIconic(m_hwnd) ? SW_RESTORE : SW_SHOW);
}

} // namespace VellumUI

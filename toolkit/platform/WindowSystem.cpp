/*
 * Implements the shared window table and its bookkeeping: creating and destroying windows, state
 * queries, showing, enabling, geometry, scale, activation, capture, mouse tracking and key state.
 * Each operation changes the table under m_lock, then leaves that scope before calling the window
 * procedure through CallProc. The back end reports native events through the Note* methods and
 * PostInput, which update the same entries, send messages and call Wake(). ShowWindow and
 * EnableWindow called off the UI thread queue a task through RunOnUiThread; most other mutators
 * refuse via CheckUiThread. Destroying a window also drops its timers, its foreground status and
 * the sends still waiting on it.
 */
#include "toolkit/platform/WindowSystem.h"

#include "common/Log.h"

#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace VellumUI {

namespace {

// Packs the width and height into the WM_SIZE lParam, so an 800 by 600 window reports 800 and 600
// whatever its position.
LPARAM SizeParam(const Rect& r) {
    return MakePointParam(r.Width(), r.Height());
}

} // namespace

// The thread that constructs the object becomes the UI thread for good, so it must be the thread
// that will run the message loop.
WindowSystem::WindowSystem() : m_uiThread(std::this_thread::get_id()) {}

WindowSystem::~WindowSystem() {
    std::lock_guard guard(m_lock);
    // Anyone still waiting in a cross-thread send is released.
    for (auto& sent : m_sent) {
        // done is set under m_lock before the notify, so a waiter that tests it under the same
        // lock cannot miss the release.
        sent->done = true;
    }
    m_sent.clear();
    m_sendDone.notify_all();
}

bool WindowSystem::IsUiThread() const {
    return std::this_thread::get_id() == m_uiThread;
}

// Callers return their own failure value (false or kNoWindow) when this returns false, so a
// release build turns the misuse into a refused call.
bool WindowSystem::CheckUiThread(const char* operation) const {
    if (IsUiThread()) {
        return true;
    }
    const std::string what = std::string(operation) + " called outside the UI thread";
    Common::LogProgramFault(what);
#ifndef NDEBUG
    std::fprintf(stderr, "vellumui: %s\n", what.c_str());
    std::abort();
#else
    return false;
#endif
}

// An empty name is refused; registering a name twice still returns true and keeps one entry.
// Classes are never removed.
bool WindowSystem::RegisterClass(const std::wstring& className) {
    if (className.empty()) {
        return false;
    }
    std::lock_guard guard(m_lock);
    if (std::find(m_classes.begin(), m_classes.end(), className) == m_classes.end()) {
        m_classes.push_back(className);
    }
    return true;
}

bool WindowSystem::IsClassRegistered(const std::wstring& className) const {
    std::lock_guard guard(m_lock);
    return std::find(m_classes.begin(), m_classes.end(), className) != m_classes.end();
}

// The entry goes into the table with a null proc, so IsWindow and FindWindow ignore it until
// NativeCreate succeeds. A failed native creation erases it again. WM_NCCREATE's result is
// ignored, while -1 from WM_CREATE destroys the window. Because a handler may destroy the window
// during WM_CREATE or WM_SIZE, liveness is checked before WM_SIZE and again before returning.
HWND WindowSystem::CreateWindow(const WindowParams& params, WindowProc* proc) {
    if (!CheckUiThread("CreateWindow") || !IsClassRegistered(params.className)) {
        return kNoWindow;
    }
    HWND hwnd;
    {
        std::lock_guard guard(m_lock);
        // m_nextHandle only grows, so a destroyed window's handle is not handed out to a later
        // window.
        hwnd = m_nextHandle++;
        Window w;
        w.className = params.className;
        w.title = params.title;
        // The owner is kept only if it is in the table at this moment; otherwise the window is
        // unowned and no destroy cascade reaches it.
        w.owner = m_windows.count(params.owner) ? params.owner : kNoWindow;
        w.kind = params.kind;
        w.rect = params.rect;
        w.layered = params.layered;
        m_windows.emplace(hwnd, std::move(w));
    }
    if (!NativeCreate(hwnd, params)) {
        std::lock_guard guard(m_lock);
        m_windows.erase(hwnd);
        return kNoWindow;
    }
    {
        std::lock_guard guard(m_lock);
        // Setting proc is what makes the window count for IsWindow.
        m_windows[hwnd].proc = proc;
    }
    CallProc(hwnd, WM_NCCREATE, 0, 0);
    if (CallProc(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return kNoWindow;
    }
    if (IsWindow(hwnd)) {
        CallProc(hwnd, WM_SIZE, SIZE_RESTORED, SizeParam(params.rect));
    }
    return IsWindow(hwnd) ? hwnd : kNoWindow;
}

// Marking the window destroying under the lock makes re-entrant calls, such as one from a
// WM_DESTROY handler, return false. It also keeps the window out of later owner scans. Owned
// windows are collected under the lock, then destroyed with it released.
bool WindowSystem::DestroyWindow(HWND hwnd) {
    if (!CheckUiThread("DestroyWindow")) {
        return false;
    }
    std::vector<HWND> owned;
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end() || it->second.destroying) {
            return false;
        }
        it->second.destroying = true;
        for (const auto& [h, w] : m_windows) {
            if (w.owner == hwnd && !w.destroying) {
                owned.push_back(h);
            }
        }
    }
    // Owned windows go first, depth first: if A owns B and B owns C, destroying A tears down C,
    // then B, then A.
    for (HWND h : owned) {
        DestroyWindow(h);
    }
    DestroyOne(hwnd);
    return true;
}

// Hides the window and drops capture, then sends WM_DESTROY and WM_NCDESTROY while the entry is
// still in the table, so handlers can still query it. The entry, its timers, the foreground mark
// and its pending sends go only after NativeDestroy.
void WindowSystem::DestroyOne(HWND hwnd) {
    bool wasVisible = false;
    {
        std::lock_guard guard(m_lock);
        wasVisible = m_windows[hwnd].visible;
        m_windows[hwnd].visible = false;
    }
    if (wasVisible) {
        NativeShow(hwnd, SW_HIDE, false);
    }
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    CallProc(hwnd, WM_DESTROY, 0, 0);
    CallProc(hwnd, WM_NCDESTROY, 0, 0);
    NativeDestroy(hwnd);
    std::lock_guard guard(m_lock);
    m_windows.erase(hwnd);
    std::erase_if(m_timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
    if (m_foreground == hwnd) {
        m_foreground = kNoWindow;
    }
    // Called with m_lock still held by the guard above, since it edits m_sent.
    CompleteSendsTo(hwnd);
}

// Only message sends aimed at hwnd are finished, with result left at whatever value the item
// holds; task items stay queued. Waiters are notified only when something was removed.
void WindowSystem::CompleteSendsTo(HWND hwnd) {
    bool any = false;
    for (auto it = m_sent.begin(); it != m_sent.end();) {
        if (!(*it)->task && (*it)->msg.hwnd == hwnd) {
            (*it)->done = true;
            it = m_sent.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    if (any) {
        m_sendDone.notify_all();
    }
}

// A window being created (no proc yet) is not a window. A window being destroyed still is until
// its entry is erased.
bool WindowSystem::IsWindow(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it != m_windows.end() && it->second.proc != nullptr;
}

// An empty class or title matches anything, so two empty strings find any live window. The map is
// ordered, so the lowest, oldest handle wins.
HWND WindowSystem::FindWindow(const std::wstring& className, const std::wstring& title) const {
    std::lock_guard guard(m_lock);
    for (const auto& [h, w] : m_windows) {
        if (w.destroying || !w.proc) {
            continue;
        }
        if ((className.empty() || w.className == className) &&
            (title.empty() || w.title == title)) {
            return h;
        }
    }
    return kNoWindow;
}

std::wstring WindowSystem::GetClassName(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? std::wstring() : it->second.className;
}

HWND WindowSystem::GetOwner(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? kNoWindow : it->second.owner;
}

WindowKind WindowSystem::GetWindowKind(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? WindowKind::TopLevel : it->second.kind;
}

// The table is updated before the native title, so GetWindowText reflects the change at once. No
// message is sent to the procedure.
bool WindowSystem::SetWindowText(HWND hwnd, const std::wstring& title) {
    if (!CheckUiThread("SetWindowText")) {
        return false;
    }
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end()) {
            return false;
        }
        it->second.title = title;
    }
    NativeSetTitle(hwnd, title);
    return true;
}

std::wstring WindowSystem::GetWindowText(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? std::wstring() : it->second.title;
}

// The task travels as a Sent item with no message. CompleteSendsTo skips task items, so it
// survives the destruction of any window. Wake() makes a sleeping UI thread pick it up.
void WindowSystem::RunOnUiThread(std::function<void()> task) {
    if (IsUiThread()) {
        task();
        return;
    }
    {
        std::lock_guard guard(m_lock);
        auto sent = std::make_shared<Sent>();
        sent->task = std::move(task);
        m_sent.push_back(std::move(sent));
    }
    Wake();
}

// Off the UI thread, the return value is the visibility read now, not the result of the queued
// call. IsWindowVisible can report the old state until the UI thread runs the task.
bool WindowSystem::ShowWindow(HWND hwnd, int cmd) {
    if (IsUiThread()) {
        return ShowWindowNow(hwnd, cmd);
    }
    const bool was = IsWindowVisible(hwnd);
    RunOnUiThread([this, hwnd, cmd] { ShowWindowNow(hwnd, cmd); });
    return was;
}

// Only the hide, minimise and no-activate commands skip activation. SW_SHOWNA shows without
// activating; SW_MINIMIZE counts as shown and iconic but does not activate.
bool WindowSystem::ShowWindowNow(HWND hwnd, int cmd) {
    bool was;
    bool show = cmd != SW_HIDE;
    bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_HIDE &&
                    cmd != SW_MINIMIZE && cmd != SW_SHOWMINIMIZED;
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end() || it->second.destroying) {
            return false;
        }
        Window& w = it->second;
        was = w.visible;
        w.visible = show;
        // SW_MAXIMIZE sets zoomed and SW_RESTORE clears both flags. Other show commands clear only
        // iconic, keeping zoomed, and SW_HIDE leaves both as they were.
        if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) {
            w.iconic = true;
        } else if (cmd == SW_MAXIMIZE) {
            w.iconic = false;
            w.zoomed = true;
        } else if (cmd == SW_RESTORE) {
            w.iconic = false;
            w.zoomed = false;
        } else if (show) {
            w.iconic = false;
        }
        if (show) {
            // The whole client area is invalidated on every show, including a show of an already
            // visible window.
            w.invalid = Rect{0, 0, w.rect.Width(), w.rect.Height()};
        }
    }
    // WM_SHOWWINDOW is sent only on a change of visibility: wParam 1 for shown, 0 for hidden.
    if (was != show) {
        CallProc(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    }
    if (show) {
        // Asked before each show: the window may have changed its limits.
        MinMaxInfo limits;
        CallProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        NativeSetSizeLimits(hwnd, limits);
    }
    // The native show runs for every command, even SW_HIDE and even when visibility did not
    // change.
    NativeShow(hwnd, cmd, activate);
    if (activate) {
        SetForegroundWindow(hwnd);
    }
    // The table changed without a queued message, so a sleeping loop is woken to look at it again.
    Wake();
    return was;
}

bool WindowSystem::IsWindowVisible(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it != m_windows.end() && it->second.visible;
}

bool WindowSystem::IsIconic(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it != m_windows.end() && it->second.iconic;
}

bool WindowSystem::IsZoomed(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it != m_windows.end() && it->second.zoomed;
}

// The result is whether the window was disabled before. Off the UI thread it is read before the
// change is queued.
bool WindowSystem::EnableWindow(HWND hwnd, bool enable) {
    if (IsUiThread()) {
        return EnableWindowNow(hwnd, enable);
    }
    const bool wasDisabled = !IsWindowEnabled(hwnd);
    RunOnUiThread([this, hwnd, enable] { EnableWindowNow(hwnd, enable); });
    return wasDisabled;
}

bool WindowSystem::EnableWindowNow(HWND hwnd, bool enable) {
    bool wasDisabled;
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end()) {
            return false;
        }
        wasDisabled = !it->second.enabled;
        it->second.enabled = enable;
    }
    // A real change shows as wasDisabled == enable; for example, a disabled window being enabled
    // gives true == true. A window being disabled loses capture before it gets WM_ENABLE. No
    // message is sent when the state is unchanged.
    if (wasDisabled == enable) {
        if (!enable && GetCapture() == hwnd) {
            ReleaseCapture();
        }
        CallProc(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool WindowSystem::IsWindowEnabled(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it != m_windows.end() && it->second.enabled;
}

// The new rect is recorded at once through NoteGeometry, so the procedure gets WM_WINDOWPOSCHANGED
// and any WM_SIZE before this returns, not only when the system reports the move.
bool WindowSystem::SetWindowPos(HWND hwnd, ZOrder z, const Rect* rect) {
    if (!CheckUiThread("SetWindowPos")) {
        return false;
    }
    if (!IsWindow(hwnd)) {
        return false;
    }
    if (z != ZOrder::Keep) {
        NativeSetZOrder(hwnd, z);
    }
    if (rect) {
        NativeSetRect(hwnd, *rect);
        NoteGeometry(hwnd, *rect);
    }
    return true;
}

// Only a change of width or height counts as a resize. Moving an 800 by 600 window sends
// WM_WINDOWPOSCHANGED alone. Making it 1024 wide invalidates the whole client and adds WM_SIZE,
// with SIZE_MAXIMIZED while zoomed.
void WindowSystem::NoteGeometry(HWND hwnd, const Rect& rect) {
    bool resized;
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end()) {
            return;
        }
        Window& w = it->second;
        resized = w.rect.Width() != rect.Width() || w.rect.Height() != rect.Height();
        w.rect = rect;
        if (resized) {
            w.invalid = Rect{0, 0, rect.Width(), rect.Height()};
        }
    }
    CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, 0);
    if (resized) {
        CallProc(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED, SizeParam(rect));
    }
    Wake();
}

void WindowSystem::NoteScale(HWND hwnd, int scale) {
    // For example, 0 becomes 1 and 6 becomes kMaxScale (4). An unchanged scale returns with no
    // message.
    scale = std::clamp(scale, 1, kMaxScale);
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end() || it->second.scale == scale) {
            return;
        }
        it->second.scale = scale;
        it->second.invalid = Rect{0, 0, it->second.rect.Width(), it->second.rect.Height()};
    }
    CallProc(hwnd, WM_SCALECHANGED, static_cast<WPARAM>(scale), 0);
    Wake();
}

int WindowSystem::GetScaleFactor(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? 1 : it->second.scale;
}

// Nothing happens when both flags already match. Restoring or maximising invalidates the whole
// client, while minimising does not. Iconic takes precedence in the WM_SIZE type, so iconic with
// zoomed still sends SIZE_MINIMIZED.
void WindowSystem::NoteIconic(HWND hwnd, bool iconic, bool zoomed) {
    Rect rect;
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end() || (it->second.iconic == iconic && it->second.zoomed == zoomed)) {
            return;
        }
        it->second.iconic = iconic;
        it->second.zoomed = zoomed;
        rect = it->second.rect;
        if (!iconic) {
            it->second.invalid = Rect{0, 0, rect.Width(), rect.Height()};
        }
    }
    CallProc(hwnd, WM_SIZE,
             iconic   ? SIZE_MINIMIZED
             : zoomed ? SIZE_MAXIMIZED
                      : SIZE_RESTORED,
             SizeParam(rect));
}

Rect WindowSystem::GetWindowRect(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? Rect{} : it->second.rect;
}

Rect WindowSystem::GetClientRect(HWND hwnd) const {
    Rect r = GetWindowRect(hwnd);
    return {0, 0, r.Width(), r.Height()};
}

// The client area is taken to start at the window rect's corner, so point (10, 20) in a window at
// left 100, top 50 maps to (110, 70).
Point WindowSystem::ClientToScreen(HWND hwnd, Point p) const {
    Rect r = GetWindowRect(hwnd);
    return {p.x + r.left, p.y + r.top};
}

// Only asks the native side. m_foreground changes when the back end reports the result through
// NoteActivation.
bool WindowSystem::SetForegroundWindow(HWND hwnd) {
    if (!CheckUiThread("SetForegroundWindow")) {
        return false;
    }
    if (!IsWindow(hwnd)) {
        return false;
    }
    NativeActivate(hwnd);
    return true;
}

// Activation makes hwnd the foreground window. Deactivation clears it only if hwnd is the current
// one; otherwise the report is ignored. Re-activating the current window sends nothing. A new
// activation sends WM_NCACTIVATE 0 to the previous window, if it still exists, before 1 to the new
// one.
void WindowSystem::NoteActivation(HWND hwnd, bool active) {
    HWND old;
    {
        std::lock_guard guard(m_lock);
        if (!m_windows.count(hwnd)) {
            return;
        }
        old = m_foreground;
        if (active) {
            m_foreground = hwnd;
        } else if (m_foreground == hwnd) {
            m_foreground = kNoWindow;
        } else {
            return;
        }
    }
    if (active && old == hwnd) {
        return;
    }
    if (active && old != kNoWindow && IsWindow(old)) {
        CallProc(old, WM_NCACTIVATE, 0, 0);
    }
    CallProc(hwnd, WM_NCACTIVATE, active ? 1 : 0, 0);
    if (!active) {
        ResetKeyState();
    }
}

HWND WindowSystem::GetForegroundWindow() const {
    std::lock_guard guard(m_lock);
    return m_foreground;
}

// Focus is not tracked apart from activation: the focused window is the foreground window.
HWND WindowSystem::GetFocus() const {
    return GetForegroundWindow();
}

bool WindowSystem::SetFocus(HWND hwnd) {
    if (!CheckUiThread("SetFocus")) {
        return false;
    }
    return SetForegroundWindow(hwnd);
}

// An unknown window leaves capture unchanged and returns kNoWindow. A different previous holder is
// released natively and gets WM_CAPTURECHANGED with the new holder in lParam. Capturing the
// current holder again calls nothing. Returns the previous holder.
HWND WindowSystem::SetCapture(HWND hwnd) {
    if (!CheckUiThread("SetCapture")) {
        return kNoWindow;
    }
    HWND old;
    {
        std::lock_guard guard(m_lock);
        if (!m_windows.count(hwnd)) {
            return kNoWindow;
        }
        old = m_capture;
        m_capture = hwnd;
    }
    if (old != hwnd) {
        if (old != kNoWindow) {
            NativeCapture(old, false);
            CallProc(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
        }
        NativeCapture(hwnd, true);
    }
    return old;
}

// Succeeds even when nothing was captured; the former holder gets WM_CAPTURECHANGED with lParam 0.
bool WindowSystem::ReleaseCapture() {
    if (!CheckUiThread("ReleaseCapture")) {
        return false;
    }
    HWND old;
    {
        std::lock_guard guard(m_lock);
        old = m_capture;
        m_capture = kNoWindow;
    }
    if (old != kNoWindow) {
        NativeCapture(old, false);
        CallProc(old, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

HWND WindowSystem::GetCapture() const {
    std::lock_guard guard(m_lock);
    return m_capture;
}

// Each call replaces both flags, so calling with leave false cancels leave tracking. Hover becomes
// due hoverMs from now on the back end's clock; 400 ms at time t makes it due at t + 400 ms.
bool WindowSystem::TrackMouseEvent(HWND hwnd, bool hover, bool leave, unsigned hoverMs) {
    if (!CheckUiThread("TrackMouseEvent")) {
        return false;
    }
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) {
        return false;
    }
    Window& w = it->second;
    w.trackLeave = leave;
    w.trackHover = hover;
    w.hoverTime = std::chrono::milliseconds(hoverMs);
    if (hover) {
        w.hoverDue = Now() + w.hoverTime;
    } else {
        w.hoverDue.reset();
    }
    return true;
}

// The atomics let any thread read key state without m_lock. Codes from 256 up read as released.
bool WindowSystem::GetKeyState(UINT virtualKey) const {
    return virtualKey < m_keys.size() && m_keys[virtualKey].load();
}

void WindowSystem::ResetKeyState() {
    for (auto& k : m_keys) {
        k = false;
    }
}

// Codes outside the 256-entry table are ignored.
void WindowSystem::SetKeyState(UINT virtualKey, bool down) {
    if (virtualKey < m_keys.size()) {
        m_keys[virtualKey] = down;
    }
}

void WindowSystem::ApplyKeyState(const Msg& msg) {
    // The state a handler reads is that of the message it handles, as keys
    // and buttons are taken from the queue.
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetKeyState(static_cast<UINT>(msg.wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetKeyState(static_cast<UINT>(msg.wParam), false);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetKeyState(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        SetKeyState(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        SetKeyState(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        SetKeyState(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
        SetKeyState(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        SetKeyState(VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

// Input for an unknown window is dropped. A mouse move restarts the hover wait before the enabled
// check, so this also happens for a disabled window, whose input is then dropped. Queued items
// carry no task.
void WindowSystem::PostInput(const Msg& msg) {
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(msg.hwnd);
        if (it == m_windows.end()) {
            return;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE:
            // Resting restarts: hover means no movement for the hover time.
            if (it->second.trackHover) {
                it->second.hoverDue = Now() + it->second.hoverTime;
            }
            break;
        default:
            break;
        }
        if (!it->second.enabled) {
            return;
        }
        m_posted.push_back({msg, {}});
    }
    Wake();
}

// Leave tracking is one-shot: it clears leave and hover tracking, so a second leave posts nothing
// until TrackMouseEvent asks again. The WM_MOUSELEAVE is queued even for a disabled window.
void WindowSystem::NoteMouseLeave(HWND hwnd) {
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end() || !it->second.trackLeave) {
            return;
        }
        it->second.trackLeave = false;
        it->second.trackHover = false;
        it->second.hoverDue.reset();
        m_posted.push_back({{hwnd, WM_MOUSELEAVE, 0, 0}, {}});
    }
    Wake();
}

} // namespace VellumUI

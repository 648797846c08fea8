// The message queue of the window system: posts and cross-thread sends,
// the quit message, window timers, hover requests, update regions and the
// pacing of WM_PAINT, dispatch and the default window procedure.
#include "toolkit/platform/WindowSystem.h"

#include "toolkit/platform/Messages.h"

#include <algorithm>

namespace VellumUI {

namespace {

// No timer has id 0.
constexpr WPARAM kNoTimer = 0;

} // namespace

// Returns false only for an unknown window; kNoWindow is accepted and queues a message that
// belongs to no window. Wake is called after the lock has been released.
bool WindowSystem::PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard guard(m_lock);
        if (hwnd != kNoWindow && !m_windows.count(hwnd)) {
            return false;
        }
        // An entry with an empty task is a message; TakeReady tells the two kinds apart by the
        // task alone.
        m_posted.push_back({{hwnd, msg, wParam, lParam}, {}});
    }
    Wake();
    return true;
}

// On the UI thread the procedure is called directly and nothing is queued. From any other thread
// the message goes into m_sent, and the caller blocks until RunSentItems on the UI thread has run
// it. The shared_ptr keeps the Sent record alive for both sides. An unknown window yields 0
// without waiting.
LRESULT WindowSystem::SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsUiThread()) {
        return CallProc(hwnd, msg, wParam, lParam);
    }
    auto sent = std::make_shared<Sent>();
    sent->msg = {hwnd, msg, wParam, lParam};
    {
        std::unique_lock guard(m_lock);
        if (!m_windows.count(hwnd)) {
            return 0;
        }
        m_sent.push_back(sent);
        Wake();
        // The wait releases m_lock while blocked. The predicate covers spurious wakeups; done and
        // result are written under the same lock in RunSentItems.
        m_sendDone.wait(guard, [&] { return sent->done; });
    }
    return sent->result;
}

// An empty function is dropped, so every queued task can be called.
void WindowSystem::PostTask(std::function<void()> task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_posted.push_back({{}, std::move(task)});
    }
    Wake();
}

// Only a flag is set, not a queued message: several calls before the next take give one WM_QUIT
// carrying the latest code. TakeReady returns it only once the posted queue is empty.
void WindowSystem::PostQuitMessage(int exitCode) {
    {
        std::lock_guard guard(m_lock);
        m_quit = true;
        m_quitCode = exitCode;
    }
    Wake();
}

// Sent items are drained before each look at the queue, and posted tasks run inline before looking
// again. False means nothing is ready, and deadline then holds the next time something will be.
bool WindowSystem::TakeNext(Msg& msg, std::optional<TimePoint>& deadline) {
    for (;;) {
        RunSentItems();
        std::function<void()> task;
        if (TakeReady(msg, deadline, task)) {
            return true;
        }
        if (!task) {
            return false;
        }
        // A posted task runs with the lock released, like a dispatched
        // message, and may post and send in turn.
        task();
    }
}

// Items are popped one at a time under the lock and run without it, so a procedure may post or
// send again. Items added meanwhile are drained in the same call.
void WindowSystem::RunSentItems() {
    for (;;) {
        std::shared_ptr<Sent> sent;
        {
            std::lock_guard guard(m_lock);
            if (!m_sent.empty()) {
                sent = m_sent.front();
                m_sent.pop_front();
            }
        }
        if (!sent) {
            break;
        }
        if (sent->task) {
            sent->task();
            continue;
        }
        // CallProc runs with m_lock released; the lock is taken again only to publish the result.
        LRESULT result =
            CallProc(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam);
        std::lock_guard guard(m_lock);
        sent->result = result;
        sent->done = true;
        m_sendDone.notify_all();
    }
}

// Priority order: posted entries in FIFO order, then quit, then hover, then the earliest timer,
// then paint. When a task is handed out, deadline is left untouched and the caller runs the task
// and asks again.
bool WindowSystem::TakeReady(Msg& msg, std::optional<TimePoint>& deadline,
                             std::function<void()>& task) {
    std::lock_guard guard(m_lock);
    if (!m_posted.empty()) {
        if (m_posted.front().task) {
            task = std::move(m_posted.front().task);
            m_posted.pop_front();
            return false;
        }
        msg = m_posted.front().msg;
        m_posted.pop_front();
        ApplyKeyState(msg);
        return true;
    }
    if (m_quit) {
        m_quit = false;
        // The exit code travels in wParam.
        msg = {kNoWindow, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0};
        return true;
    }
    const TimePoint now = Now();
    // Hover requests, then window timers, earliest first.
    for (auto& [h, w] : m_windows) {
        // Hover is one-shot: the request and its tracking flag are cleared as the message is made.
        if (w.hoverDue && *w.hoverDue <= now) {
            w.hoverDue.reset();
            w.trackHover = false;
            msg = {h, WM_MOUSEHOVER, 0, 0};
            return true;
        }
    }
    // Earliest due time wins; on a tie the timer earlier in m_timers wins.
    auto due = std::min_element(m_timers.begin(), m_timers.end(),
                                [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due != m_timers.end() && due->due <= now) {
        // A late timer fires once, not once per missed interval.
        due->due = now + due->interval;
        msg = {due->hwnd, WM_TIMER, due->id, 0};
        return true;
    }
    // Paint is paced per window: at most one WM_PAINT per kFrameInterval, with lastPaint stamped
    // when the message is made. The region stays set until BeginPaint or DispatchMessage clears
    // it.
    for (auto& [h, w] : m_windows) {
        if (w.visible && !w.iconic && !w.destroying && !w.invalid.IsEmpty() &&
            now >= w.lastPaint + kFrameInterval) {
            w.lastPaint = now;
            msg = {h, WM_PAINT, 0, 0};
            return true;
        }
    }
    deadline = NextDeadlineLocked(now);
    return false;
}

// Returns Now() when posted, sent or quit work is already waiting, so a waiter does not sleep.
std::optional<WindowSystem::TimePoint> WindowSystem::NextDeadline() const {
    std::lock_guard guard(m_lock);
    if (!m_posted.empty() || !m_sent.empty() || m_quit) {
        return Now();
    }
    return NextDeadlineLocked(Now());
}

// Gives the earliest of all timer dues, hover dues and paint times, or nullopt when there are
// none. The paint test must match the one in TakeReady. The max keeps overdue paints at now: with
// lastPaint 100 and interval 16, now 110 gives 116 and now 130 gives 130.
std::optional<WindowSystem::TimePoint> WindowSystem::NextDeadlineLocked(TimePoint now) const {
    std::optional<TimePoint> next;
    auto consider = [&](TimePoint t) {
        if (!next || t < *next) {
            next = t;
        }
    };
    for (const auto& t : m_timers) {
        consider(t.due);
    }
    for (const auto& [h, w] : m_windows) {
        if (w.hoverDue) {
            consider(*w.hoverDue);
        }
        if (w.visible && !w.iconic && !w.destroying && !w.invalid.IsEmpty()) {
            consider(std::max(now, w.lastPaint + kFrameInterval));
        }
    }
    return next;
}

// Returns false on the wrong thread or for WM_QUIT; msg is still filled with WM_QUIT in that case.
// Otherwise it calls WaitForWork with the deadline TakeNext computed and tries again.
bool WindowSystem::GetMessage(Msg& msg) {
    if (!CheckUiThread("GetMessage")) {
        return false;
    }
    DispatchNativeEvents();
    for (;;) {
        std::optional<TimePoint> deadline;
        if (TakeNext(msg, deadline)) {
            return msg.message != WM_QUIT;
        }
        WaitForWork(deadline);
    }
}

// Never waits. Unlike GetMessage it returns true for WM_QUIT, so the caller must check the
// message.
bool WindowSystem::PeekMessage(Msg& msg) {
    if (!CheckUiThread("PeekMessage")) {
        return false;
    }
    DispatchNativeEvents();
    std::optional<TimePoint> deadline;
    return TakeNext(msg, deadline);
}

// Messages with no window, or whose window is gone, reach no procedure and return 0. For WM_PAINT,
// paintBegun is cleared before the call and checked after it; the window is looked up again
// because the procedure may have destroyed it.
LRESULT WindowSystem::DispatchMessage(const Msg& msg) {
    if (!CheckUiThread("DispatchMessage")) {
        return 0;
    }
    if (msg.hwnd == kNoWindow || !IsWindow(msg.hwnd)) {
        return 0;
    }
    if (msg.message != WM_PAINT) {
        return CallProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
    {
        std::lock_guard guard(m_lock);
        m_windows[msg.hwnd].paintBegun = false;
    }
    LRESULT result = CallProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(msg.hwnd);
    if (it != m_windows.end() && !it->second.paintBegun) {
        // Nobody painted: drop the region rather than ask again every frame.
        it->second.invalid = Rect{};
    }
    return result;
}

// The procedure pointer is read under the lock and called without it. An unknown window or a null
// proc gives 0.
LRESULT WindowSystem::CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowProc* proc = nullptr;
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it != m_windows.end()) {
            proc = it->second.proc;
        }
    }
    return proc ? proc->WindowProcedure(hwnd, msg, wParam, lParam) : 0;
}

LRESULT WindowSystem::DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are masked off before comparing with SC_CLOSE. WM_CLOSE then
        // passes through the window's own procedure.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_PAINT:
        // Clears the region and marks paint as begun, so DispatchMessage keeps nothing.
        BeginPaint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased.
        return 1;
    default:
        return 0;
    }
}

// The rectangle is in client coordinates and is clipped to the client size; null means the whole
// client area. The bool argument is ignored. The region is a single Rect, so the union is stored
// as one rectangle. Nothing new to add returns true without waking.
bool WindowSystem::InvalidateRect(HWND hwnd, const Rect* rect, bool) {
    {
        std::lock_guard guard(m_lock);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end()) {
            return false;
        }
        Window& w = it->second;
        const Rect client{0, 0, w.rect.Width(), w.rect.Height()};
        const Rect add = rect ? rect->Intersect(client) : client;
        if (add.IsEmpty() || w.invalid.ContainsRect(add)) {
            return true;
        }
        w.invalid = w.invalid.Union(add);
    }
    Wake();
    return true;
}

// Hands back the pending region and clears it. Setting paintBegun tells DispatchMessage that the
// paint was taken.
Rect WindowSystem::BeginPaint(HWND hwnd) {
    if (!CheckUiThread("BeginPaint")) {
        return Rect{};
    }
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) {
        return {};
    }
    it->second.paintBegun = true;
    Rect r = it->second.invalid;
    it->second.invalid = Rect{};
    return r;
}

// Reads the region without clearing it.
Rect WindowSystem::GetUpdateRect(HWND hwnd) const {
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? Rect{} : it->second.invalid;
}

// Id 0 is refused. An interval of 0 ms is raised to 1 ms. Setting an existing (hwnd, id) pair
// restarts that timer with the new interval instead of adding a second one. The first firing comes
// one interval from now.
bool WindowSystem::SetTimer(HWND hwnd, WPARAM id, unsigned intervalMs) {
    if (!CheckUiThread("SetTimer")) {
        return false;
    }
    if (id == kNoTimer) {
        return false;
    }
    {
        std::lock_guard guard(m_lock);
        if (!m_windows.count(hwnd)) {
            return false;
        }
        const std::chrono::milliseconds interval{std::max(1u, intervalMs)};
        auto it = std::find_if(m_timers.begin(), m_timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != m_timers.end()) {
            it->interval = interval;
            it->due = Now() + interval;
        } else {
            m_timers.push_back({hwnd, id, interval, Now() + interval});
        }
    }
    Wake();
    return true;
}

bool WindowSystem::KillTimer(HWND hwnd, WPARAM id) {
    if (!CheckUiThread("KillTimer")) {
        return false;
    }
    std::lock_guard guard(m_lock);
    auto before = m_timers.size();
    // Returns false when no timer matched.
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // A WM_TIMER already queued is not recalled; timers are generated only
    // when taken, so nothing of this one is pending.
    return m_timers.size() != before;
}

} // namespace VellumUI

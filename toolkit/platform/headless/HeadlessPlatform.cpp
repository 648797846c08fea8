/*
 * Implements the headless window system: each window gets a Native record in m_native, made in
 * NativeCreate and erased in NativeDestroy, holding its last presented picture, size limits,
 * cursor, icon flag and counters that the inspection getters read back. Time is virtual: m_now
 * moves only when WaitForWork is given a deadline or RunFor steps it, always under m_clockLock.
 * The input helpers keep held keys and buttons in m_held and post messages through PostInput,
 * which Pump and RunFor later dispatch. Text entries and tooltips are listed on creation and take
 * themselves off the list through Forget in their destructors.
 */
#include "toolkit/platform/headless/HeadlessPlatform.h"

#include "toolkit/platform/CairoHandles.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cairo.h>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace VellumUI {

namespace {

// The half period the system reports by default.
constexpr unsigned kDefaultCaretBlinkMs = 530;
// RunFor never jumps further than this in one step, so that work scheduled
// while dispatching is seen in order.
constexpr std::chrono::milliseconds kMaxStep{1};

} // namespace

// The clock starts at real time and from then on moves only as this class moves it.
HeadlessPlatform::HeadlessPlatform() : m_now(Clock::now()) {
    if (const char* scale = std::getenv("QUILLON_HEADLESS_SCALE")) {
        int value = 0;
        const char* end = scale + std::strlen(scale);
        // The whole variable must parse as a number in 1..kMaxScale: "3x" stops early and fails
        // the end check, and a failed parse leaves value at 0, which the range rejects; either way
        // m_scale keeps its default of 1.
        if (std::from_chars(scale, end, value).ptr == end && value >= 1 && value <= kMaxScale) {
            m_scale = value;
        }
    }
}

void HeadlessPlatform::SetScaleFactor(int scale) {
    if (!CheckUiThread("SetScaleFactor")) {
        return;
    }
    // Out-of-range requests are clamped rather than refused: 0 becomes 1, and anything above
    // kMaxScale becomes kMaxScale.
    m_scale = std::clamp(scale, 1, kMaxScale);
    // The handles are copied before any NoteScale call, so m_native is not being iterated if a
    // handler creates or destroys a window.
    std::vector<HWND> windows;
    for (const auto& [hwnd, native] : m_native) {
        windows.push_back(hwnd);
    }
    for (HWND hwnd : windows) {
        NoteScale(hwnd, m_scale);
    }
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::Native::PictureRelease::operator()(cairo_surface_t* surface) const noexcept {
    cairo_surface_destroy(surface);
}

WindowSystem::TimePoint HeadlessPlatform::Now() const {
    // The lock pairs with the writes in WaitForWork and RunFor.
    std::lock_guard guard(m_clockLock);
    return m_now;
}

void HeadlessPlatform::WaitForWork(std::optional<TimePoint> deadline) {
    if (deadline) {
        // Nothing else can happen before the deadline on a virtual clock,
        // except posts from other threads, which are looked at next anyway.
        std::lock_guard guard(m_clockLock);
        // std::max keeps the clock from going backwards when the deadline has already passed; the
        // call returns without blocking.
        m_now = std::max(m_now, *deadline);
        return;
    }
    // With no deadline there is nothing to skip to, so this blocks until Wake; the predicate
    // covers a Wake that came before the wait and spurious wakeups, and the reset makes the next
    // wait block again.
    std::unique_lock guard(m_wakeLock);
    m_wakeSignal.wait(guard, [this] { return m_woken; });
    m_woken = false;
}

void HeadlessPlatform::Wake() {
    {
        // The flag is set under the lock so that a waiter between its check and its sleep cannot
        // miss it.
        std::lock_guard guard(m_wakeLock);
        m_woken = true;
    }
    m_wakeSignal.notify_all();
}

bool HeadlessPlatform::NativeCreate(HWND hwnd, const WindowParams&) {
    // Assignment replaces any earlier record for the handle, and the new window starts at the
    // current screen scale; creation never fails here.
    m_native[hwnd] = Native{};
    NoteScale(hwnd, m_scale);
    return true;
}

void HeadlessPlatform::NativeDestroy(HWND hwnd) {
    auto it = m_native.find(hwnd);
    if (it != m_native.end()) {
        // Erasing the record destroys its picture through PictureRelease; unknown handles are
        // ignored.
        m_native.erase(it);
    }
}

// There is no native window to change, so these do nothing; the tests read visibility and capture
// back through the shared calls.
void HeadlessPlatform::NativeShow(HWND, int, bool) {}
void HeadlessPlatform::NativeSetRect(HWND, const Rect&) {}
void HeadlessPlatform::NativeSetZOrder(HWND, ZOrder) {}
void HeadlessPlatform::NativeSetTitle(HWND, const std::wstring&) {}
void HeadlessPlatform::NativeCapture(HWND, bool) {}

void HeadlessPlatform::NativeSetSizeLimits(HWND hwnd, const MinMaxInfo& limits) {
    if (auto it = m_native.find(hwnd); it != m_native.end()) {
        // Limits for unknown windows are dropped, so GetSizeLimits reports zeros for them.
        it->second.limits = limits;
    }
}

MinMaxInfo HeadlessPlatform::GetSizeLimits(HWND hwnd) const {
    auto it = m_native.find(hwnd);
    return it == m_native.end() ? MinMaxInfo{} : it->second.limits;
}

void HeadlessPlatform::NativeActivate(HWND hwnd) {
    // Activation takes effect at once, since no system has to grant it.
    NoteActivation(hwnd, true);
}

void HeadlessPlatform::PresentPicture(HWND hwnd, cairo_surface_t* picture, const Rect& rect,
                                      bool layered) {
    // The presented picture is copied into the window's own surface, so the caller may reuse or
    // free it afterwards.
    if (!CheckUiThread("PresentPicture")) {
        return;
    }
    auto it = m_native.find(hwnd);
    // Only image surfaces are accepted, because PixelAt reads their memory directly.
    if (it == m_native.end() || !picture ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    Native& n = it->second;
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    const int scale = PictureScale(picture);
    // The backing surface is remade whenever the pixel size or device scale differs, so a resize
    // starts from a fresh, fully transparent surface instead of keeping stale pixels.
    if (!n.picture || cairo_image_surface_get_width(n.picture.get()) != width ||
        cairo_image_surface_get_height(n.picture.get()) != height ||
        PictureScale(n.picture.get()) != scale) {
        n.picture.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        cairo_surface_set_device_scale(n.picture.get(), scale, scale);
    }
    const Size size = PictureSize(picture);
    const Rect whole{0, 0, size.cx, size.cy};
    // whole is in logical units; a non-layered present updates only the part of rect inside the
    // window, e.g. rect {150,0,300,50} on a 200 × 100 window copies {150,0,200,50}, while a
    // layered one replaces everything.
    const Rect area = layered ? whole : rect.Intersect(whole);
    const CairoContextPtr context(cairo_create(n.picture.get()));
    cairo_t* cr = context.get();
    // SOURCE replaces the pixels, alpha included, instead of blending over what the last present
    // left.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, area.left, area.top, area.Width(), area.Height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    // Only presents that reached this point are counted; refused ones above are not.
    ++n.presents;
}

Rect HeadlessPlatform::GetWorkArea(HWND) const {
    return m_workArea;
}

bool HeadlessPlatform::SetWindowIcon(HWND hwnd, const std::uint8_t* argb, int width, int height,
                                     int) {
    // The pixels are checked for presence only and never read; the stride is ignored.
    auto it = m_native.find(hwnd);
    if (it == m_native.end() || !argb || width <= 0 || height <= 0) {
        return false;
    }
    it->second.icon = true;
    return true;
}

void HeadlessPlatform::SetCursor(HWND hwnd, CursorKind cursor) {
    auto it = m_native.find(hwnd);
    if (it != m_native.end()) {
        it->second.cursor = cursor;
    }
}

void HeadlessPlatform::BeginCaptionDrag(HWND hwnd) {
    auto it = m_native.find(hwnd);
    if (it != m_native.end()) {
        ++it->second.drags;
    }
}

Point HeadlessPlatform::GetCursorPos() const {
    // The screen position of the last injected mouse event, set in PostMouse; wheel events leave
    // it alone.
    return m_cursor;
}

std::unique_ptr<TextEntry> HeadlessPlatform::CreateTextEntry(HWND hwnd) {
    if (!CheckUiThread("CreateTextEntry")) {
        return nullptr;
    }
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    // The caller owns the entry; the list keeps a raw pointer that the entry's destructor removes,
    // so it lists only live entries.
    auto entry = std::make_unique<HeadlessTextEntry>(*this, hwnd);
    m_entries.push_back(entry.get());
    return entry;
}

std::unique_ptr<TooltipWindow> HeadlessPlatform::CreateTooltip(HWND owner) {
    if (!CheckUiThread("CreateTooltip")) {
        return nullptr;
    }
    if (!IsWindow(owner)) {
        return nullptr;
    }
    // Same ownership as text entries: the caller owns the tooltip, and its destructor removes it
    // from m_tooltips.
    auto tip = std::make_unique<HeadlessTooltip>(*this, owner);
    m_tooltips.push_back(tip.get());
    return tip;
}

unsigned HeadlessPlatform::GetCaretBlinkTime() const {
    return kDefaultCaretBlinkMs;
}

std::wstring HeadlessPlatform::ShowFileDialog(HWND, const FileDialogRequest& request) {
    if (!CheckUiThread("ShowFileDialog")) {
        return {};
    }
    // Every request is recorded, even when no answer is queued, so tests can check what was asked.
    m_fileRequests.push_back(request);
    if (m_fileAnswers.empty()) {
        return {};
    }
    // Answers are used first in, first out; an empty queue means the user cancelled.
    std::wstring answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return answer;
}

bool HeadlessPlatform::SetClipboardText(const std::wstring& text) {
    if (!CheckUiThread("SetClipboardText")) {
        return false;
    }
    // The clipboard is private to this platform object and shared with nothing else.
    m_clipboard = text;
    return true;
}

std::wstring HeadlessPlatform::GetClipboardText() {
    if (!CheckUiThread("GetClipboardText")) {
        return {};
    }
    return m_clipboard;
}

bool HeadlessPlatform::Dispatch(const Msg& msg, const Filter& filter) {
    // The quit message is consumed here, never dispatched, and ends the pump.
    if (msg.message == WM_QUIT) {
        return false;
    }
    // A filter that returns true swallows the message; without a filter everything is dispatched.
    if (!filter || !filter(msg)) {
        DispatchMessage(msg);
    }
    return true;
}

bool HeadlessPlatform::Pump(const Filter& filter) {
    Msg msg;
    // Drains until the queue is empty or quit is met; anything queued after the quit stays for the
    // next pump.
    while (PeekMessage(msg)) {
        if (!Dispatch(msg, filter)) {
            return false;
        }
    }
    return true;
}

bool HeadlessPlatform::RunFor(int ms, const Filter& filter) {
    // The loop pumps before each check, so work due exactly at end is still dispatched.
    const TimePoint end = Now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (!Pump(filter)) {
            return false;
        }
        const TimePoint now = Now();
        if (now >= end) {
            return true;
        }
        // With a future deadline the clock jumps straight to it, capped at end; with none, or one
        // already due, it creeps forward by kMaxStep. For example, RunFor(350) with a 100 ms timer
        // jumps to 100, 200 and 300, firing each, then to 350 and returns.
        auto next = NextDeadline();
        TimePoint step = std::min(end, now + kMaxStep);
        if (next && *next > now) {
            step = std::min(end, *next);
        }
        std::lock_guard guard(m_clockLock);
        m_now = step;
    }
}

WPARAM HeadlessPlatform::MouseKeys() const {
    // The flags come from the injected state in m_held, not from the queue; Alt has no mouse flag.
    WPARAM keys = 0;
    if (m_held[VK_LBUTTON]) {
        keys |= MK_LBUTTON;
    }
    if (m_held[VK_RBUTTON]) {
        keys |= MK_RBUTTON;
    }
    if (m_held[VK_SHIFT]) {
        keys |= MK_SHIFT;
    }
    if (m_held[VK_CONTROL]) {
        keys |= MK_CONTROL;
    }
    return keys;
}

void HeadlessPlatform::PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) {
    // The cursor follows the injecting window's coordinates even when another window has the
    // capture.
    m_cursor = ClientToScreen(hwnd, {x, y});
    // While one window holds the capture, the mouse goes to it.
    HWND target = GetCapture() != kNoWindow ? GetCapture() : hwnd;
    Point p{x, y};
    if (target != hwnd) {
        const Rect from = GetWindowRect(hwnd);
        const Rect to = GetWindowRect(target);
        // The point is moved from hwnd's frame into the capture's via their window rects: hwnd at
        // left 10, capture at left 300, x 5 becomes 5 + 10 − 300 = −285.
        p = {x + from.left - to.left, y + from.top - to.top};
    }
    PostInput({target, msg, keys, MakePointParam(p.x, p.y)});
}

void HeadlessPlatform::MouseMove(HWND hwnd, int x, int y, WPARAM keys) {
    // The caller's keys are merged with whatever is held, so a test cannot report a held button as
    // released.
    PostMouse(hwnd, WM_MOUSEMOVE, x, y, keys | MouseKeys());
}

void HeadlessPlatform::LButtonDown(HWND hwnd, int x, int y) {
    // The held state is updated before the message is built, so each later message carries it; a
    // press reports its own button held.
    m_held[VK_LBUTTON] = true;
    PostMouse(hwnd, WM_LBUTTONDOWN, x, y, MouseKeys() | MK_LBUTTON);
}

void HeadlessPlatform::LButtonUp(HWND hwnd, int x, int y) {
    m_held[VK_LBUTTON] = false;
    // The release reports its own button as no longer held, as the system does.
    PostMouse(hwnd, WM_LBUTTONUP, x, y, MouseKeys() & ~MK_LBUTTON);
}

void HeadlessPlatform::LButtonDblClk(HWND hwnd, int x, int y) {
    // A double click leaves the held state unchanged; only Down and Up change it.
    PostMouse(hwnd, WM_LBUTTONDBLCLK, x, y, MouseKeys() | MK_LBUTTON);
}

void HeadlessPlatform::RButtonDown(HWND hwnd, int x, int y) {
    m_held[VK_RBUTTON] = true;
    PostMouse(hwnd, WM_RBUTTONDOWN, x, y, MouseKeys() | MK_RBUTTON);
}

void HeadlessPlatform::RButtonUp(HWND hwnd, int x, int y) {
    m_held[VK_RBUTTON] = false;
    PostMouse(hwnd, WM_RBUTTONUP, x, y, MouseKeys() & ~MK_RBUTTON);
}

void HeadlessPlatform::Click(HWND hwnd, int x, int y) {
    // Three messages are queued in order, and none of them runs until the next Pump or RunFor.
    MouseMove(hwnd, x, y);
    LButtonDown(hwnd, x, y);
    LButtonUp(hwnd, x, y);
}

void HeadlessPlatform::Wheel(HWND hwnd, int delta, int x, int y) {
    // The wheel message carries screen coordinates.
    const Point screen = ClientToScreen(hwnd, {x, y});
    // Unlike PostMouse, the wheel is not redirected to a capture window and does not update
    // m_cursor.
    PostInput({hwnd, WM_MOUSEWHEEL, MakeWheelParam(delta, MouseKeys()),
               MakePointParam(screen.x, screen.y)});
}

void HeadlessPlatform::KeyDown(HWND hwnd, UINT vk) {
    // Keys above 255 are posted but not tracked as held.
    if (vk < m_held.size()) {
        m_held[vk] = true;
    }
    // Alt is read after recording the key, so pressing Alt itself already gives WM_SYSKEYDOWN;
    // lParam 1 is a repeat count of one.
    const bool alt = m_held[VK_MENU];
    PostInput({hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1});
}

void HeadlessPlatform::KeyUp(HWND hwnd, UINT vk) {
    // Alt is read before clearing the key, so releasing Alt itself still gives WM_SYSKEYUP.
    const bool alt = m_held[VK_MENU];
    if (vk < m_held.size()) {
        m_held[vk] = false;
    }
    PostInput({hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, vk, 1});
}

void HeadlessPlatform::MouseLeave(HWND hwnd) {
    // Repeats are folded by the shared code; the test below sees one WM_MOUSELEAVE for two calls.
    NoteMouseLeave(hwnd);
}

void HeadlessPlatform::PressCloseButton(HWND hwnd) {
    // Queued, not sent: the close happens at the next pump, as the default handling turns the
    // command into WM_CLOSE.
    PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

cairo_surface_t* HeadlessPlatform::GetPicture(HWND hwnd) const {
    auto it = m_native.find(hwnd);
    // Null until the window's first accepted present; the surface belongs to the record and goes
    // away on the next resizing present or on destroy.
    return it == m_native.end() ? nullptr : it->second.picture.get();
}

std::uint32_t HeadlessPlatform::PixelAt(HWND hwnd, int x, int y) const {
    cairo_surface_t* picture = GetPicture(hwnd);
    if (!picture) {
        return 0;
    }
    // Bounds are logical, so at scale 2 on a 200 × 100 window x = 199 is in range and reads pixel
    // 398.
    const Size size = PictureSize(picture);
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) {
        return 0;
    }
    const int scale = PictureScale(picture);
    x *= scale;
    y *= scale;
    // The flush makes Cairo finish pending drawing before the memory is read directly.
    cairo_surface_flush(picture);
    const unsigned char* row =
        cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
    std::uint32_t pixel;
    // Four bytes per ARGB32 pixel, copied out with memcpy to avoid an unaligned read: scale 2 at
    // (3, 1) reads byte 24 of row 2. A transparent pixel also reads 0, so 0 alone does not mean
    // outside.
    std::memcpy(&pixel, row + x * 4, sizeof pixel);
    return pixel;
}

bool HeadlessPlatform::SavePng(HWND hwnd, const std::string& path) const {
    cairo_surface_t* picture = GetPicture(hwnd);
    // False both without a picture and when Cairo fails to write the file.
    return picture && cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

int HeadlessPlatform::GetCaptionDragCount(HWND hwnd) const {
    auto it = m_native.find(hwnd);
    // Unknown windows report the defaults: no drags, an arrow cursor, no icon and no presents.
    return it == m_native.end() ? 0 : it->second.drags;
}

CursorKind HeadlessPlatform::GetCursor(HWND hwnd) const {
    auto it = m_native.find(hwnd);
    return it == m_native.end() ? CursorKind::Arrow : it->second.cursor;
}

bool HeadlessPlatform::HasIcon(HWND hwnd) const {
    auto it = m_native.find(hwnd);
    return it != m_native.end() && it->second.icon;
}

int HeadlessPlatform::GetPresentCount(HWND hwnd) const {
    auto it = m_native.find(hwnd);
    return it == m_native.end() ? 0 : it->second.presents;
}

std::vector<HeadlessTextEntry*> HeadlessPlatform::TextEntries() const {
    // A copy is returned, so callers can destroy entries while looping over the result.
    return m_entries;
}

std::vector<HeadlessTooltip*> HeadlessPlatform::Tooltips() const {
    return m_tooltips;
}

void HeadlessPlatform::Forget(HeadlessTextEntry* entry) {
    // std::erase takes out every copy of the pointer.
    std::erase(m_entries, entry);
}

void HeadlessPlatform::Forget(HeadlessTooltip* tip) {
    std::erase(m_tooltips, tip);
}

HeadlessTextEntry::HeadlessTextEntry(HeadlessPlatform& platform, HWND hwnd)
    : m_platform(platform), m_hwnd(hwnd) {}

HeadlessTextEntry::~HeadlessTextEntry() {
    m_platform.Forget(this);
}

void HeadlessTextEntry::SetText(const std::wstring& text) {
    m_text = text;
    // A limit of 0 or less means no limit; with limit 4, "123456" becomes "1234". digitsOnly is
    // not applied to text set by the toolkit.
    if (m_style.limit > 0 && m_text.size() > static_cast<size_t>(m_style.limit)) {
        m_text.resize(m_style.limit);
    }
    // changed fires once per call, even when the text did not change.
    if (m_listener.changed) {
        m_listener.changed();
    }
}

void HeadlessTextEntry::Show(bool show) {
    m_visible = show;
    if (!show) {
        // Hiding drops focus silently, without focusLost.
        m_focused = false;
    }
}

void HeadlessTextEntry::Type(const std::wstring& text) {
    // Typing does not need focus; it is dropped only when the entry is hidden, disabled or
    // read-only.
    if (!m_visible || !m_enabled || m_style.readOnly) {
        return;
    }
    for (wchar_t c : text) {
        // Non-digits are skipped, and typing continues with the next character.
        if (m_style.digitsOnly && (c < L'0' || c > L'9')) {
            continue;
        }
        // Reaching the limit stops the rest of the text; with limit 4, "1a23456" keeps "1234" and
        // fires changed four times.
        if (m_style.limit > 0 && m_text.size() >= static_cast<size_t>(m_style.limit)) {
            break;
        }
        m_text.push_back(c);
        if (m_listener.changed) {
            m_listener.changed();
        }
    }
}

void HeadlessTextEntry::LoseFocus() {
    // Fires focusLost only when the entry had focus, so repeated calls report once.
    if (!m_focused) {
        return;
    }
    m_focused = false;
    if (m_listener.focusLost) {
        m_listener.focusLost();
    }
}

void HeadlessTextEntry::PressEnter() {
    // Enter adds a line to a multi-line entry and activates a single-line
    // one.
    if (m_style.multiLine) {
        // Going through Type applies the read-only, visibility and limit rules to the line break
        // as well.
        Type(L"\n");
        return;
    }
    // Activation fires whatever the visibility or enabled state.
    if (m_listener.activated) {
        m_listener.activated();
    }
}

HeadlessTooltip::HeadlessTooltip(HeadlessPlatform& platform, HWND owner)
    : m_platform(platform), m_owner(owner) {}

HeadlessTooltip::~HeadlessTooltip() {
    m_platform.Forget(this);
}

void HeadlessTooltip::RelayEvent(const Msg&) {
    // Nothing is shown; the count lets tests check that the toolkit relays mouse messages.
    ++m_relayed;
}

} // namespace VellumUI

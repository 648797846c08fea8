/*
 * Owns a window's controls and draws them. Areas and controls live in two locked lists; areas are
 * drawn first and each list in insertion order, so later entries lie above earlier ones. A
 * control's repaint request becomes an invalid rect, widened to take in every control above the
 * one that changed; requests from other threads are queued and merged at the next WM_PAINT.
 * OnPaint keeps one picture of the client between paints, redraws only the grown update rect into
 * it (the whole client when the window is layered or the picture is new), and hands it to the
 * platform. Init must succeed first, and DestroyData, run on WM_NCDESTROY and at destruction, does
 * nothing otherwise.
 */
#include "toolkit/core/PaintManager.h"

#include "toolkit/core/ChildList.h"

#include "toolkit/core/ArtScale.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/MAirBladder.h"
#include "toolkit/core/MControlFont.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/MShadow.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/Resources.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <filesystem>

namespace VellumUI {

namespace {

// Backgrounds are filled with alpha 0xFE, not 0xFF.
constexpr std::uint8_t kBackgroundAlpha = 0xFE;

// A colour key of this value means no key in FinishLayeredPicture.
constexpr std::uint32_t kNoColourKey = 0xFFFFFF;
constexpr int kOpaque = 255;

// A premultiplied pixel scaled by a constant alpha, or cleared when it is
// the (opaque) colour key; keyArgb 0 means no key.
std::uint32_t ApplyLayeredAttributes(std::uint32_t pixel, std::uint32_t keyArgb, int alpha) {
    // Below full alpha every channel, alpha included, is scaled with rounding, which keeps the
    // pixel premultiplied, and the key is not tested; for example, a channel of 200 at alpha 128
    // gives (25600 + 127) / 255 = 100.
    if (alpha < kOpaque) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t channel = (pixel >> shift) & 0xFF;
            out |= ((channel * static_cast<std::uint32_t>(alpha) + 127) / 255) << shift;
        }
        return out;
    }
    // At full alpha only an exact match of the key becomes transparent.
    return keyArgb != 0 && pixel == keyArgb ? 0 : pixel;
}

} // namespace

// The overlay and the caret each keep a reference to this manager.
PaintManager::PaintManager(MWindow* window)
    : m_window(window), m_timers({kMessageHoldTimerId, kOverlayFadeTimerId, kProgressStepTimerId}),
      m_overlay(*this, Manager::GetFontName()), m_caret(*this) {}

PaintManager::~PaintManager() {
    // Ticks are stopped before DestroyData destroys the controls; the tooltip is released last.
    StopTicks();
    DestroyData();
    m_tooltip.reset();
}

Platform* PaintManager::GetPlatform() const {
    return Manager::GetPlatform();
}

void PaintManager::Init(HWND hwnd, MObject* dialog) {
    // Without a valid window nothing is set and m_initialized stays false, so a later DestroyData
    // does nothing.
    if (!GetPlatform()->IsWindow(hwnd)) {
        return;
    }
    m_hwnd = hwnd;
    // The skin's pictures are loaded at the size of the screen the window
    // opens on.
    SetArtScale(GetPlatform()->GetScaleFactor(hwnd));
    m_dialog = dialog;
    const std::wstring arial = Manager::GetFontPath(L"Arial.ttf");
    std::error_code error;
    // The error_code overload never throws; a missing file only skips registering Arial.
    if (std::filesystem::is_regular_file(std::filesystem::path(arial), error)) {
        AddTempFont(L"Arial", arial);
    }
    m_initialized = true;
    m_accessible.Attach(hwnd);
    m_scrollVId = kScrollVerticalResId;
    m_scrollHId = kScrollHorizontalResId;
    // The embedded font goes through Fonts rather than the skin's font list, and its result is
    // ignored.
    AddGDITempFont(kEmbeddedFontResId);
}

void PaintManager::DestroyData() {
    if (!m_initialized) {
        return;
    }
    // The tick thread must be gone before the controls it calls.
    KillMTimer();
    m_accessible.Detach();
    m_backImage.reset();
    m_picture = Surface();
    m_backgroundPicture = Surface();
    ClearTimers();
    // Both lists are moved out under their own locks and emptied after the locks are released, so
    // control destructors run with no list lock held and find the lists already empty.
    ControlList areas;
    ControlList controls;
    {
        std::lock_guard guard(m_children.areasLock);
        areas.swap(m_children.areas);
    }
    {
        std::lock_guard guard(m_children.controlsLock);
        controls.swap(m_children.controls);
    }
    areas.clear();
    controls.clear();
    ClearImgResInfo();
    ClearTempFont();
    // The raw pointers into the destroyed controls are cleared, and the caret forgets whatever
    // object it pointed at.
    m_children.hover = m_focus = m_dragPending = m_tooltipOwner = nullptr;
    m_caret.Forget(m_caret.GetObject());
    m_bubble.reset();
    m_shadow.reset();
    m_timers.ClearTicks();
    {
        std::lock_guard guard(m_pendingLock);
        m_pendingUpdates.clear();
    }
    // Cleared last, so a later call returns at once.
    m_initialized = false;
}

bool PaintManager::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    {
        // Each top-level control sees the message first, under the controls lock; the first
        // nonzero answer ends handling with result 0. Areas are not asked.
        std::lock_guard guard(m_children.controlsLock);
        for (size_t i = 0; i < m_children.controls.size(); ++i) {
            if (m_children.controls[i]->OnWindowMessage(msg, wParam, lParam) != 0) {
                return true;
            }
        }
    }
    // Decoded for every message, though only the mouse cases use it.
    const Point p = PointFromParam(lParam);
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return true;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_CHAR:
    case WM_MOUSEHOVER:
        // Consumed with result 1; nothing further is done here.
        result = 1;
        return true;
    case WM_SCALECHANGED:
        OnScaleChanged(static_cast<int>(wParam));
        // Returns false so that the window's own handling of the scale change still runs.
        return false;
    case WM_NCDESTROY:
        DestroyData();
        result = 1;
        return true;
    case WM_NCACTIVATE:
        // Only deactivation (wParam 0) is acted on; activation passes through.
        if (wParam == 0) {
            OnDeactivate();
        }
        return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The low word of lParam is the key's repeat count.
        OnKeyDown(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF));
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, p);
        return true;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, p);
        return true;
    case WM_LBUTTONUP:
        OnLButtonUp(wParam, p);
        return true;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(wParam, p);
        return true;
    case WM_RBUTTONDOWN:
        OnRButtonDown(wParam, p);
        return true;
    case WM_RBUTTONUP:
        OnRButtonUp(wParam, p);
        return true;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(wParam, p);
        return true;
    case WM_MOUSEWHEEL:
        OnMouseWheel(wParam, lParam);
        return true;
    case WM_TIMER:
        OnTimerMessage(wParam);
        return true;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        // Reflected to the hosted native child the message names, so that
        // it can answer for itself.
        const HWND child = static_cast<HWND>(lParam);
        // A missing or dead child leaves the message to default handling.
        if (child == kNoWindow || !GetPlatform()->IsWindow(child)) {
            return false;
        }
        result = GetPlatform()->SendMessage(child, msg + kReflectOffset, wParam, lParam);
        return true;
    }
    default:
        return false;
    }
}

// Controls.

MControl* PaintManager::CreateControl(ControlListKind kind, MObject* parent,
                                      const std::wstring& className, unsigned id, const Rect& rect,
                                      const std::wstring& text, int a, int b) {
    // The factory returns null for an unknown class; the control is initialised against this
    // manager before it is listed.
    std::unique_ptr<MControl> control =
        ControlFactory::Create(ControlFactory::kDialog, className, {parent, id, rect, text, a, b});
    if (!control) {
        return nullptr;
    }
    control->InitControl(this);
    return AddControl(kind, std::move(control));
}

MControl* PaintManager::AddControl(ControlListKind kind, std::unique_ptr<MControl> control) {
    if (!control) {
        return nullptr;
    }
    MControl* raw = control.get();
    // Any kind other than kAreaList goes to the controls list; the list takes ownership, and the
    // returned pointer stays valid until the control is removed.
    if (kind == kAreaList) {
        std::lock_guard guard(m_children.areasLock);
        m_children.areas.push_back(std::move(control));
    } else {
        std::lock_guard guard(m_children.controlsLock);
        m_children.controls.push_back(std::move(control));
    }
    return raw;
}

MControl* PaintManager::GetControl(unsigned id) const {
    // Controls are searched before areas, so an id used in both finds the control.
    if (MControl* found = FindChildById(m_children.controls, m_children.controlsLock, id)) {
        return found;
    }
    return FindChildById(m_children.areas, m_children.areasLock, id);
}

std::vector<MControl*> PaintManager::GetControls() const {
    return SnapshotChildren(m_children.controls, m_children.controlsLock);
}

std::vector<MControl*> PaintManager::GetAreas() const {
    return SnapshotChildren(m_children.areas, m_children.areasLock);
}

bool PaintManager::RemoveControl(MControl* control) {
    if (!control) {
        return false;
    }
    // Focus is dropped while the control is still alive and listed.
    if (m_focus == control) {
        control->SetControlFocus(false);
        m_focus = nullptr;
    }
    std::unique_ptr<MControl> doomed;
    // Controls are searched first, then areas, and only the first match is removed; each lock is
    // released at the end of its loop pass, before the control is destroyed.
    for (auto* list : {&m_children.controls, &m_children.areas}) {
        std::lock_guard guard(list == &m_children.controls ? m_children.controlsLock
                                                           : m_children.areasLock);
        auto it = std::find_if(list->begin(), list->end(),
                               [control](const auto& c) { return c.get() == control; });
        if (it != list->end()) {
            doomed = std::move(*it);
            list->erase(it);
            break;
        }
    }
    if (!doomed) {
        return false;
    }
    // Ticks for the control and all its descendants are dropped while they exist; doomed destroys
    // them on return.
    ReleaseTicks(doomed.get());
    return true;
}

void PaintManager::RemoveAllControl() {
    ControlList areas;
    ControlList controls;
    {
        std::lock_guard guard(m_children.areasLock);
        areas.swap(m_children.areas);
    }
    {
        std::lock_guard guard(m_children.controlsLock);
        controls.swap(m_children.controls);
    }
    // Ticks are released for every tree while its controls still exist; the lists are destroyed on
    // return, outside the locks.
    for (auto* list : {&areas, &controls}) {
        for (const auto& c : *list) {
            ReleaseTicks(c.get());
        }
    }
}

namespace {

// Depth first: the root comes before its areas, and the areas before its controls.
void CollectTree(MControl* root, std::vector<MControl*>& out) {
    out.push_back(root);
    for (MControl* child : root->GetAreas()) {
        CollectTree(child, out);
    }
    for (MControl* child : root->GetControls()) {
        CollectTree(child, out);
    }
}

} // namespace

void PaintManager::ReleaseTicks(MControl* root) {
    if (!root) {
        return;
    }
    std::vector<MControl*> tree;
    CollectTree(root, tree);
    m_timers.RemoveTicks(tree);
}

// Clears each reference the manager keeps to the control (hover, focus, pending drag, tooltip,
// caret, ticks, timer and accessibility), so the control can be destroyed afterwards.
void PaintManager::ForgetControl(MControl* control) {
    if (m_children.hover == control) {
        m_children.hover = nullptr;
    }
    if (m_focus == control) {
        m_focus = nullptr;
    }
    if (m_dragPending == control) {
        m_dragPending = nullptr;
    }
    if (m_tooltipOwner == control) {
        m_tooltipOwner = nullptr;
    }
    m_caret.Forget(control);
    m_timers.RemoveTicks({control});
    KillTimer(control);
    m_accessible.Forget(control);
}

// Invalidation.

void PaintManager::Invalidate() {
    // A null rect invalidates the whole client.
    GetPlatform()->InvalidateRect(m_hwnd, nullptr, false);
}

void PaintManager::InvalidateRect(const Rect& rect, bool erase) {
    // A layered window is always invalidated whole, which matches OnPaint redrawing the full
    // client when layered.
    GetPlatform()->InvalidateRect(m_hwnd, m_layered ? nullptr : &rect, erase);
}

LRESULT PaintManager::OnControlUpdate(const Rect& rect, bool redraw, MControl* control) {
    // A redraw request marks the control's own cache for rebuilding.
    if (redraw && control) {
        control->SetUpdate(false, 0);
    }
    // Off the UI thread the widening walk is deferred to the next paint: the request is queued for
    // TakePendingUpdates, and for now only its own rect is invalidated.
    if (!GetPlatform()->IsUiThread()) {
        {
            std::lock_guard guard(m_pendingLock);
            m_pendingUpdates.push_back({rect, control});
        }
        InvalidateRect(rect, m_layered);
        return 0;
    }
    // On the UI thread the invalid rect grows to take in every visible overlapping control above
    // this one.
    InvalidateRect(MarkControlsAbove(rect, control), m_layered);
    return 0;
}

Rect PaintManager::MarkControlsAbove(const Rect& rect, MControl* control) {
    // Example: a control at {0,0,50,50} with a later visible control at {40,40,100,100} gives
    // {0,0,100,100}, and the later control is marked for redraw. Overlap is tested against the
    // original rect, not the grown area, and when control is null or unlisted nothing is marked.
    Rect area = rect;
    bool found = false;
    auto walk = [&](ControlList& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            MControl* c = list[i].get();
            if (c == control) {
                found = true;
                continue;
            }
            if (found && c->IsVisible() && c->GetRect().Intersects(rect)) {
                c->SetUpdate(false, 0);
                area = area.Union(c->GetRect());
            }
        }
    };
    {
        std::lock_guard guard(m_children.areasLock);
        walk(m_children.areas);
    }
    {
        // Found among the areas: every control lies above it.
        std::lock_guard guard(m_children.controlsLock);
        walk(m_children.controls);
    }
    return area;
}

Rect PaintManager::TakePendingUpdates() {
    std::vector<PendingUpdate> pending;
    {
        std::lock_guard guard(m_pendingLock);
        // Swapped out under the lock, so requests that arrive during the merge wait for the next
        // paint.
        pending.swap(m_pendingUpdates);
    }
    Rect area;
    for (const auto& update : pending) {
        // Each queued request is widened here on the UI thread, as OnControlUpdate would have
        // done.
        area = area.Union(MarkControlsAbove(update.rect, update.control));
    }
    return area;
}

Rect PaintManager::GetClientRect() const {
    return GetPlatform()->GetClientRect(m_hwnd);
}

Rect PaintManager::GetWindowRect() const {
    return GetPlatform()->GetWindowRect(m_hwnd);
}

void PaintManager::GetClientSize(int& width, int& height) const {
    const Rect r = GetClientRect();
    width = r.Width();
    height = r.Height();
}

void PaintManager::SetCapture() {
    GetPlatform()->SetCapture(m_hwnd);
    m_captured = true;
}

void PaintManager::ReleaseCapture() {
    // The platform capture is released only if this window holds it; the flag is cleared either
    // way.
    if (GetPlatform()->GetCapture() == m_hwnd) {
        GetPlatform()->ReleaseCapture();
    }
    m_captured = false;
}

bool PaintManager::IsCaptured() const {
    return m_captured;
}

LRESULT PaintManager::SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
    return GetPlatform()->SendMessage(m_hwnd, msg, wParam, lParam);
}

bool PaintManager::PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
    return GetPlatform()->PostMessage(m_hwnd, msg, wParam, lParam);
}

void PaintManager::SetCursor(CursorKind cursor) {
    GetPlatform()->SetCursor(m_hwnd, cursor);
}

// Background.

bool PaintManager::LoadBKImage(const std::wstring& file) {
    // The cached nine-grid picture is dropped so that the next paint rebuilds it; after a failed
    // load there is no image, and the colour background is drawn.
    m_backgroundPicture = Surface();
    m_backImage = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    Invalidate();
    return m_backImage != nullptr;
}

bool PaintManager::LoadBKImage(unsigned resourceId, const std::wstring& type) {
    m_backgroundPicture = Surface();
    m_backImage = MRender::LoadImageFromIDResource(resourceId, type, true);
    Invalidate();
    return m_backImage != nullptr;
}

void PaintManager::SetBackMode(int mode, int value) {
    m_backgroundPicture = Surface();
    m_backMode = mode;
    m_backModeValue = value;
    Invalidate();
}

void PaintManager::SetLayeredAttributes(std::uint32_t colourKey, int alpha) {
    m_colourKey = colourKey;
    // Clamped into 0..255, so 300 becomes 255 and -5 becomes 0; at 255 pixels are not scaled.
    m_constantAlpha = std::clamp(alpha, 0, kOpaque);
    Invalidate();
}

void PaintManager::SetBackColor(std::uint32_t inner, std::uint32_t border) {
    m_backgroundPicture = Surface();
    m_innerColour = inner;
    m_borderColour = border;
    Invalidate();
}

void PaintManager::SetScrollResID(unsigned vertical, unsigned horizontal) {
    // Only stored; no repaint is requested.
    m_scrollVId = vertical;
    m_scrollHId = horizontal;
}

void PaintManager::DrawBackground(cairo_t* cr, const Rect& client) {
    if (m_backImage) {
        cairo_surface_t* image = m_backImage.get();
        const Size size = GetImageSize(image);
        const int w = size.cx;
        const int h = size.cy;
        // Normal mode draws the image once, at its own size, at the top left; nine-grid stretches
        // it over the client with m_backModeValue passed to DrawImageFrame; with an image, any
        // other mode draws nothing.
        if (m_backMode == BACK_MODE_NORMAL) {
            MRender::DrawImage(cr, image, {0, 0, w, h}, 0, 0, w, h);
        } else if (m_backMode == BACK_MODE_NINEGRID) {
            MRender::DrawImageFrame(cr, image, client, 0, 0, w, h, m_backModeValue);
        }
        return;
    }
    // Without an image, the border colour fills the client and the inner colour fills it less one
    // pixel on each side, leaving a one-pixel frame; both use alpha 0xFE.
    MRender::DrawColor(cr, client, MRender::ArgbFromColorref(m_borderColour, kBackgroundAlpha));
    MRender::DrawColor(cr, client.Inflate(-1, -1),
                       MRender::ArgbFromColorref(m_innerColour, kBackgroundAlpha));
}

// Painting.

void PaintManager::OnPaint() {
    Platform* platform = GetPlatform();
    // BeginPaint supplies the invalid rect; a minimised window or an empty rect paints nothing.
    Rect update = platform->BeginPaint(m_hwnd);
    if (platform->IsIconic(m_hwnd) || update.IsEmpty()) {
        return;
    }
    const Rect client = GetClientRect();
    // Controls above those that asked for a repaint from another thread
    // are redrawn with them.
    const Rect pending = TakePendingUpdates();
    if (!pending.IsEmpty()) {
        // Pending areas are clipped to the client before they widen the update.
        update = update.Union(pending).Intersect(client);
    }
    // The picture is kept between paints and only the update rect is
    // drawn again; a new picture (first paint, new size, new scale) is
    // drawn whole. It holds the client size times the window's scale in
    // pixels, and everything is drawn on it in logical units.
    const int scale = std::clamp(platform->GetScaleFactor(m_hwnd), 1, kMaxSurfaceScale);
    if (!m_picture || m_picture.Width() != client.Width() ||
        m_picture.Height() != client.Height() || m_picture.Scale() != scale) {
        // The old picture is released before the new one is made; a platform picture is preferred,
        // with a plain ARGB32 surface as fallback, and the cached background is dropped because
        // its size or scale may differ.
        m_picture = Surface();
        m_picture =
            Surface(platform->CreatePicture(m_hwnd, client.Width(), client.Height(), scale));
        if (!m_picture) {
            m_picture = Surface::CreateARGB32(client.Width(), client.Height(), scale);
        }
        m_backgroundPicture = Surface();
        update = client;
    }
    // With no picture at all, the frame stays unpainted.
    if (!m_picture) {
        return;
    }
    if (m_layered) {
        // A layered window is presented whole, so every pixel is redrawn.
        update = client;
    }
    update = AddStaleCacheRects(update, client);
    Context context(m_picture.Get());
    cairo_t* cr = context.Get();
    cairo_rectangle(cr, update.left, update.top, update.Width(), update.Height());
    // All drawing below is clipped to the update rect, and what lies outside keeps the previous
    // frame.
    cairo_clip(cr);
    PaintBackground(cr, client);
    // Controls are given the whole client when the window is layered, and the update rect
    // otherwise.
    const Rect drawRect = m_layered ? client : update;
    {
        // Both locks are held for the whole draw, areas before controls, the same order
        // AddStaleCacheRects uses, so neither list changes mid-frame.
        std::lock_guard areasGuard(m_children.areasLock);
        std::lock_guard controlsGuard(m_children.controlsLock);
        for (size_t i = 0; i < m_children.areas.size(); ++i) {
            m_children.areas[i]->Draw(cr, drawRect);
        }
        for (size_t i = 0; i < m_children.controls.size(); ++i) {
            m_children.controls[i]->Draw(cr, drawRect);
        }
    }
    // The caret and the focus ring come after every control, so they lie on top.
    DrawCaret(cr, drawRect);
    DrawFocusRing(cr, drawRect);
    if (m_layered) {
        // The layered fix-up runs before the overlay is drawn, so the overlay is neither keyed nor
        // scaled by the constant alpha.
        FinishLayeredPicture(update);
    }
    m_overlay.Draw(cr);
    // Flushed so that the platform reads finished pixels.
    cairo_surface_flush(m_picture.Get());
    platform->PresentPicture(m_hwnd, m_picture.Get(), update, m_layered);
    ++m_paintCount;
}

Rect PaintManager::AddStaleCacheRects(const Rect& update, const Rect& client) const {
    // A control that rebuilds its cache copies what lies under it from the
    // picture, which holds the last frame outside the update rect: its whole
    // rect is drawn again first. Growing the rect may take in more of them.
    constexpr int kMaxRounds = 8;
    // Each round lets every control grow `grown` from the current area; the result is clipped to
    // the client, and the loop stops when a round changes nothing or after 8 rounds.
    Rect area = update;
    std::lock_guard areasGuard(m_children.areasLock);
    std::lock_guard controlsGuard(m_children.controlsLock);
    for (int round = 0; round < kMaxRounds; ++round) {
        Rect grown = area;
        for (const ControlList* list : {&m_children.areas, &m_children.controls}) {
            for (const auto& control : *list) {
                control->AddStaleCacheRects(area, {}, client, grown);
            }
        }
        grown = grown.Intersect(client);
        if (grown == area) {
            break;
        }
        area = grown;
    }
    return area;
}

void PaintManager::OnScaleChanged(int scale) {
    // Pictures loaded from now on come at the new size; the window's own
    // pictures and every control's cache are made again at the new scale
    // by the next paint (which draws the whole window).
    SetArtScale(scale);
    m_backgroundPicture = Surface();
    // GetAreas and GetControls return pointer snapshots, so no list lock is held while the
    // controls are marked.
    for (const std::vector<MControl*>& list : {GetAreas(), GetControls()}) {
        for (MControl* control : list) {
            // The same call that OnControlUpdate makes for a redraw.
            control->SetUpdate(false, 0);
        }
    }
    Invalidate();
}

void PaintManager::PaintBackground(cairo_t* cr, const Rect& client) {
    // A colour or an image at its own size is drawn straight away; only the
    // stretched nine-grid image is drawn once into its own picture and
    // copied from there (it changes only with its settings or the size).
    if (!m_backImage || m_backMode != BACK_MODE_NINEGRID) {
        // The clip from OnPaint limits the clear to the update rect; clearing first stops the last
        // frame from showing through a translucent background.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        DrawBackground(cr, client);
        return;
    }
    if (!m_backgroundPicture) {
        // Made at the client size and the picture's own scale; if it cannot be made, the
        // background is skipped for this paint and tried again at the next one.
        m_backgroundPicture = Surface::CreateARGB32(client.Width(), client.Height(),
                                                    GetSurfaceScale(m_picture.Get()));
        if (!m_backgroundPicture) {
            return;
        }
        Context background(m_backgroundPicture.Get());
        DrawBackground(background.Get(), client);
        cairo_surface_flush(m_backgroundPicture.Get());
    }
    cairo_save(cr);
    // SOURCE replaces the pixels, alpha included, so nothing of the last frame remains under the
    // background.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_backgroundPicture.Get(), client.left, client.top);
    cairo_paint(cr);
    cairo_restore(cr);
}

void PaintManager::FinishLayeredPicture(const Rect& update) {
    // What was drawn without alpha (alpha 0, colour not black) is meant to
    // be opaque.
    cairo_surface_t* picture = m_picture.Get();
    cairo_surface_flush(picture);
    // A key of 0xFFFFFF means none; any other key is compared as an opaque ARGB pixel.
    const std::uint32_t keyArgb =
        m_colourKey == kNoColourKey ? 0 : MRender::ArgbFromColorref(m_colourKey, 0xFF);
    unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    // The update rect in the picture's pixels.
    const int scale = GetSurfaceScale(picture);
    // Example: at scale 2 an update of {10,10,20,20} becomes pixels {20,20,40,40}, clipped to the
    // surface.
    const Rect pixels =
        Rect{update.left * scale, update.top * scale, update.right * scale, update.bottom * scale}
            .Intersect({0, 0, cairo_image_surface_get_width(picture),
                        cairo_image_surface_get_height(picture)});
    for (int y = pixels.top; y < pixels.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = pixels.left; x < pixels.right; ++x) {
            // A pixel with zero alpha but a nonzero colour is made opaque before the key test;
            // fully clear pixels stay clear.
            if ((row[x] >> 24) == 0 && (row[x] & 0xFFFFFF) != 0) {
                row[x] |= 0xFF000000;
            }
            row[x] = ApplyLayeredAttributes(row[x], keyArgb, m_constantAlpha);
        }
    }
    // Tells cairo that the pixels were changed directly.
    cairo_surface_mark_dirty(picture);
}

// Skin images.

const ImgResInfo* PaintManager::AddImgResInfo(const std::wstring& name, int frames) {
    return m_skins.AddImage(name, frames);
}

const ImgResInfo* PaintManager::AddImgResInfo(unsigned resourceId, const std::wstring& type,
                                              int frames, bool fromProgram) {
    return m_skins.AddImage(resourceId, type, frames, fromProgram);
}

void PaintManager::ClearImgResInfo() {
    m_skins.ClearImages();
}

// Fonts.

std::wstring PaintManager::FindTempFont(const std::wstring&) {
    // The name is not used; the skin store's font is returned for any face.
    return m_skins.FindFont();
}

bool PaintManager::AddTempFont(const std::wstring& face, const std::wstring& file) {
    return m_skins.AddFont(face, file);
}

bool PaintManager::AddTempFont(const std::wstring& face, unsigned resourceId) {
    return m_skins.AddFont(face, resourceId);
}

bool PaintManager::AddGDITempFont(unsigned resourceId) {
    // True when Fonts::AddMemory returns a non-empty result for the program's ttf resource.
    return !Fonts::AddMemory(Resources::Find(false, resourceId, L"ttf")).empty();
}

void PaintManager::ClearTempFont() {
    m_skins.ClearFonts();
}

// Bubble.

bool PaintManager::SetAirBladderMsg(const std::wstring& text, Point point, int type, int mode) {
    // Empty text or no window shows nothing.
    if (text.empty() || !GetPlatform()->IsWindow(m_hwnd)) {
        return false;
    }
    // The bubble window is made on first use and kept; if creation fails, the next call tries
    // again.
    if (!m_bubble) {
        auto bubble = std::make_unique<MAirBladder>();
        if (!bubble->Create(m_hwnd)) {
            return false;
        }
        m_bubble = std::move(bubble);
    }
    return m_bubble->SetAirBladderMsg(text, point, type, mode);
}

void PaintManager::ShowAirBladder(bool show, int type) {
    if (!m_bubble || !m_bubble->IsWindow()) {
        return;
    }
    // Hiding also stops the hide timer, so it cannot fire later.
    if (!show) {
        m_bubble->KillTimer(MAirBladder::kHideTimerId);
        m_bubble->ShowWindow(SW_HIDE);
        return;
    }
    m_bubble->ShowWindow(SW_SHOWNOACTIVATE);
    // Every type but sticky hides itself after kHideAfterMs.
    if (type != MAirBladder::kTypeSticky) {
        m_bubble->SetTimer(MAirBladder::kHideTimerId, MAirBladder::kHideAfterMs);
    }
}

MShadow* PaintManager::CreateShadow() {
    // Made once; returns null while there is no window or after a failed creation, and a later
    // call tries again.
    if (!m_shadow && GetPlatform()->IsWindow(m_hwnd)) {
        auto shadow = std::make_unique<MShadow>();
        if (shadow->Create(m_hwnd)) {
            m_shadow = std::move(shadow);
        }
    }
    return m_shadow.get();
}

} // namespace VellumUI

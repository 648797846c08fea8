// Per-window painting and input routing. Every toolkit window owns exactly
// one PaintManager: it routes the window's mouse and keyboard messages to the
// top-level controls, paints the window into an off-screen ARGB picture
// (background, controls, caret, overlay box) and presents it, and keeps the
// window's skin image cache, per-control timers, high-resolution tick,
// tooltip and caret.
//
// Ownership: the manager owns the window's top-level controls (areas list
// and controls list). Hover, focus, tooltip owner and caret object are plain
// links cleared when their control goes (ForgetControl).
//
// Threads: UI thread, except the tick (OnMTimer, on the RKTimer thread),
// which calls registered controls' OnTimer under the tick list's lock, and
// OnControlUpdate/InvalidateRect, which those controls may call from there.
// Off the UI thread OnControlUpdate takes none of the list locks: it marks
// the control and leaves the rest of the request to the next paint.
#pragma once

#include "toolkit/core/AccessibleTree.h"
#include "toolkit/core/Caret.h"
#include "toolkit/core/ControlTimers.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/Overlay.h"
#include "toolkit/core/RKTimer.h"
#include "toolkit/core/SkinCache.h"
#include "toolkit/core/Surface.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VellumUI {

class MWindow;
class MAirBladder;
class MShadow;

enum enumBackMode { BACK_MODE_NORMAL = 0, BACK_MODE_NINEGRID = 1 };

class PaintManager : public RKTimer {
public:
    // Timer ids the manager keeps for itself.
    static constexpr WPARAM kCaretTimerId = Caret::kTimerId;
    static constexpr WPARAM kMessageHoldTimerId = Overlay::kHoldTimerId;
    static constexpr WPARAM kOverlayFadeTimerId = Overlay::kFadeTimerId;
    static constexpr WPARAM kProgressStepTimerId = Overlay::kStepTimerId;
    // The scroll-bar strips of the toolkit's own resources.
    static constexpr unsigned kScrollVerticalResId = 102;
    static constexpr unsigned kScrollHorizontalResId = 101;
    // The embedded face registered at Init.
    static constexpr unsigned kEmbeddedFontResId = 106;
    static constexpr unsigned kHoverTimeMs = 400;

    explicit PaintManager(MWindow* window);
    ~PaintManager() override;

    // Set-up and teardown.
    void Init(HWND hwnd, MObject* dialog);
    void DestroyData();
    bool IsInitialized() const { return m_initialized; }
    HWND GetPaintWnd() const { return m_hwnd; }
    MWindow* GetWindowObject() const { return m_window; }
    MObject* GetDialog() const { return m_dialog; }

    // The window procedure's share of a message; true when handled, with
    // the answer in `result`.
    bool MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Before dispatch: Tab moves the focus (true: swallowed); mouse messages
    // go to the tooltip.
    bool PreTranslateMessage(const Msg& msg);

    // Controls.
    MControl* CreateControl(ControlListKind kind, MObject* parent, const std::wstring& className,
                            unsigned id, const Rect& rect, const std::wstring& text, int a, int b);
    MControl* AddControl(ControlListKind kind, std::unique_ptr<MControl> control);
    MControl* GetControl(unsigned id) const;
    std::vector<MControl*> GetControls() const;
    std::vector<MControl*> GetAreas() const;
    bool RemoveControl(MControl* control);
    void RemoveAllControl();
    // Drops every plain link to `control` (hover, focus, tooltip owner,
    // caret object, tick list, timers). Called by its destructor.
    void ForgetControl(MControl* control);
    // Takes `root` and everything inside it off the tick list, waiting for
    // a tick under way to end. Owners call it before destroying a control,
    // so that no tick reaches one whose destruction has begun.
    void ReleaseTicks(MControl* root);

    // Focus and hover. A focus the keyboard moved shows the focus ring
    // (FocusRing.cpp) until the mouse presses.
    void SetFocusControl(MControl* control);
    void SetFocusControl(MControl* control, bool byKeyboard);
    bool IsFocusRingShown() const { return m_focusRing && m_focus; }
    // While a key goes round the controls after the focused one saw it:
    // that control, which lets it pass.
    bool HasSeenKey(const MControl* control) const { return control == m_keySeen; }
    // The window's accessible tree (AccessibleTree.h).
    AccessibleTree& GetAccessibleTree() { return m_accessible; }
    MControl* GetFocusControl() const { return m_focus; }
    void SetFocusControlQuiet(MControl* control) { m_focus = control; }
    MControl* GetHoverControl() const { return m_children.hover; }
    void EnableWndDrag(bool on) { m_wndDrag = on; }
    bool IsWndDragEnabled() const { return m_wndDrag; }

    // Invalidation.
    void Invalidate();
    void InvalidateRect(const Rect& rect, bool erase);
    LRESULT OnControlUpdate(const Rect& rect, bool redraw, MControl* control);
    Rect GetClientRect() const;
    Rect GetWindowRect() const;
    void GetClientSize(int& width, int& height) const;
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const;
    LRESULT SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam);
    bool PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam);

    // Window shape and look.
    void SetCaptionRect(const Rect& rect) { m_captionRect = rect; }
    const Rect& GetCaptionRect() const { return m_captionRect; }
    void SetWindowMaxSize(int cx, int cy) { m_maxSize = {cx, cy}; }
    void SetWindowMixSize(int cx, int cy) { m_minSize = {cx, cy}; }
    Size GetWindowMaxSize() const { return m_maxSize; }
    Size GetWindowMixSize() const { return m_minSize; }
    void SetLayeredWindow(bool on) { m_layered = on; }
    // What a layered window's picture gets before it is shown: a constant
    // alpha (255 = none) or, with full alpha, a colour key (0x00BBGGRR;
    // 0xFFFFFF = none) whose pixels become transparent.
    void SetLayeredAttributes(std::uint32_t colourKey, int alpha);
    bool IsLayered() const { return m_layered; }
    bool LoadBKImage(const std::wstring& file);
    bool LoadBKImage(unsigned resourceId, const std::wstring& type);
    void SetBackMode(int mode, int value);
    // Colours as 0x00BBGGRR values.
    void SetBackColor(std::uint32_t inner, std::uint32_t border);
    void SetDefaultEnabledColor(std::uint32_t colour) { m_disabledColour = colour; }
    std::uint32_t GetDefaultEnabledColor() const { return m_disabledColour; }
    void SetScrollResID(unsigned vertical, unsigned horizontal);
    unsigned GetScrollVID() const { return m_scrollVId; }
    unsigned GetScrollHID() const { return m_scrollHId; }

    // Skin images: cached by name (or id) for the window; null when the
    // image cannot be loaded. The frame count of the first request stays.
    const ImgResInfo* AddImgResInfo(const std::wstring& name, int frames);
    const ImgResInfo* AddImgResInfo(unsigned resourceId, const std::wstring& type, int frames,
                                    bool fromProgram);
    void ClearImgResInfo();

    // Fonts: the family every control's text is drawn with.
    std::wstring FindTempFont(const std::wstring& face);
    bool AddTempFont(const std::wstring& face, const std::wstring& file);
    // A "ttf" resource of the toolkit under `face`.
    bool AddTempFont(const std::wstring& face, unsigned resourceId);
    bool AddGDITempFont(unsigned resourceId);
    void ClearTempFont();

    // Per-control timers (window-message timers keyed by control and key).
    bool SetTimer(MControl* control, unsigned key, unsigned intervalMs);
    bool KillTimer(MControl* control, unsigned key);
    void KillTimer(MControl* control);
    void ClearTimers();
    // The platform timer id of the control's entry for `key`; 0 when none.
    WPARAM GetTimerId(MControl* control, unsigned key) const;
    // High-resolution tick.
    unsigned SetMTimer(unsigned intervalMs);
    bool KillMTimer(unsigned id) { return RKTimer::KillMTimer(id); }
    void KillMTimer() { RKTimer::KillMTimer(); }
    void AddMTimer(MControl* control);
    // Starts the tick again after it went to rest for want of a running,
    // shown control. Any thread.
    void WakeTicks();

    // Overlay message and progress.
    void SetMessage(const std::wstring& text, const Rect& rect, int level);
    void SetProgress(int percent, const std::wstring& text, const Rect& rect);
    int GetOverlayAlpha() const { return m_overlay.GetAlpha(); }
    int GetProgressShown() const { return m_overlay.GetProgressShown(); }
    const Rect& GetOverlayRect() const { return m_overlay.GetRect(); }

    // Tooltip.
    void SetTooltip(const std::wstring& text, const Rect& rect);
    void ClearTooltip();
    TooltipWindow* GetToolTipWnd();
    unsigned GetTooltipCtrlID() const { return m_tooltipOwnerId; }
    void SetTooltipCtrlID(unsigned id) { m_tooltipOwnerId = id; }
    MControl* GetTooltipOwner() const { return m_tooltipOwner; }
    void SetTooltipOwner(MControl* control) { m_tooltipOwner = control; }

    // Caret.
    void CreateCaret(int width, int height);
    void SetCaretPos(MControl* edit, int x, int y);
    void ShowCaret(bool show);
    void DrawCaret(cairo_t* dc, const Rect& rect);
    MControl* GetCurrentCaretObject() const { return m_caret.GetObject(); }
    bool IsCaretVisible() const { return m_caret.IsVisible(); }

    // The window's bubble, made on first use and destroyed with the window.
    // The dialog's bubble texts use the bubble mode (default 3, below).
    bool SetAirBladderMsg(const std::wstring& text, Point point, int type, int mode);
    // Shows or hides the bubble, if there is one; showing restarts its hide
    // timer unless the type is 4.
    void ShowAirBladder(bool show, int type);
    MAirBladder* GetAirBladder() const { return m_bubble.get(); }
    void SetAirBladderMode(int mode) { m_bubbleMode = mode; }
    int GetAirBladderMode() const { return m_bubbleMode; }
    // The window's drop shadow, made on the first call (null without a
    // window) and ended with the window; the window's procedure hands it
    // its messages.
    MShadow* CreateShadow();
    MShadow* GetShadow() const { return m_shadow.get(); }

    void SetCursor(CursorKind cursor);
    // Counts the pictures painted, for tests and diagnostics.
    int GetPaintCount() const { return m_paintCount; }
    // The window's whole picture as painted last (null before the first
    // paint), at the window's scale factor (its device scale); the window
    // shows its updated parts.
    cairo_surface_t* GetPicture() const { return m_picture.Get(); }

protected:
    void OnMTimer(unsigned id) override;

private:
    using ControlList = std::vector<std::unique_ptr<MControl>>;

    // Input routing (PaintManagerInput.cpp).
    void OnMouseMove(WPARAM flags, Point p);
    void OnMouseLeave();
    void OnDeactivate();
    void OnLButtonDown(WPARAM flags, Point p);
    void OnLButtonUp(WPARAM flags, Point p);
    void OnLButtonDblClk(WPARAM flags, Point p);
    void OnRButtonDown(WPARAM flags, Point p);
    void OnRButtonUp(WPARAM flags, Point p);
    void OnRButtonDblClk(WPARAM flags, Point p);
    void OnMouseWheel(WPARAM wParam, LPARAM lParam);
    // The shared shape of left and right presses: true when the hover
    // control took the press.
    bool PressHover(WPARAM flags, Point p, bool& pressed, MControl::Handler press);
    void ReleaseHover(WPARAM flags, Point p, bool& pressed, MControl::Handler release);
    void DoubleClickHover(WPARAM flags, Point p, MControl::Handler doubleClick);
    void OnKeyDown(UINT key, UINT repeat);
    void RouteKey(UINT key, UINT modifiers);
    bool MoveTabFocus(bool backward);
    // Enter and Space on the focused control, when it did not take them:
    // its press or toggle (FocusRing.cpp).
    bool ActivateFocus(UINT key, UINT modifiers);
    // The focus ring of the focused control, in window coordinates.
    Rect FocusRingRect() const;
    void DrawFocusRing(cairo_t* cr, const Rect& rect);
    void InvalidateFocusRing();
    Platform* GetPlatform() const;
    static UINT ModifierValue();

    // Marks dirty the visible controls after `control` that overlap
    // `rect`; returns `rect` joined with their rects.
    Rect MarkControlsAbove(const Rect& rect, MControl* control);
    // The update requests made off the UI thread since the last paint,
    // resolved into the rect they add to this one.
    Rect TakePendingUpdates();

    // Painting (PaintManager.cpp).
    void OnPaint();
    void DrawBackground(cairo_t* cr, const Rect& client);
    // Copies the background, drawn once for its settings and size, over
    // the clip of `cr`.
    void PaintBackground(cairo_t* cr, const Rect& client);
    // `update` grown by the controls whose caches are rebuilt by the paint.
    Rect AddStaleCacheRects(const Rect& update, const Rect& client) const;
    void FinishLayeredPicture(const Rect& update);
    // The window moved to a screen of another scale.
    void OnScaleChanged(int scale);
    void OnTimerMessage(WPARAM id);

    MWindow* m_window; // the window object that owns this manager
    bool m_initialized = false;
    HWND m_hwnd = kNoWindow;
    MObject* m_dialog = nullptr;
    Rect m_captionRect;
    Size m_maxSize;
    Size m_minSize;
    bool m_layered = false;
    std::uint32_t m_colourKey = 0xFFFFFF;
    int m_constantAlpha = 255;
    ImagePtr m_backImage;
    std::uint32_t m_innerColour = 0x130D09;
    std::uint32_t m_borderColour = 0x555028;
    int m_backMode = BACK_MODE_NORMAL;
    int m_backModeValue = 4;
    std::uint32_t m_disabledColour = 0x808080;
    unsigned m_scrollVId = 0;
    unsigned m_scrollHId = 0;

    // Input state.
    bool m_tracking = false;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_dblClk = false;
    bool m_rightDblClk = false;
    bool m_captured = false;
    bool m_wndDrag = true;
    MControl* m_focus = nullptr;
    bool m_focusRing = false;
    MControl* m_keySeen = nullptr;
    MControl* m_dragPending = nullptr;
    AccessibleTree m_accessible{*this};

    // Tooltip.
    std::unique_ptr<TooltipWindow> m_tooltip;
    unsigned m_tooltipOwnerId = 0;
    MControl* m_tooltipOwner = nullptr;

    // Bubble.
    std::unique_ptr<MAirBladder> m_bubble;
    int m_bubbleMode = 3;
    std::unique_ptr<MShadow> m_shadow;

    // Lists, each under its own re-entrant lock.
    ControlChildren m_children;
    std::atomic<unsigned> m_tickId{0}; // read by the tick thread

    // The parts the manager's operations forward to.
    SkinCache m_skins;
    ControlTimers m_timers;
    Overlay m_overlay;
    Caret m_caret;
    // Update requests from other threads (the tick): resolved by the next
    // paint, so that those threads never wait for the list locks the UI
    // thread holds while it routes input. The control is only compared.
    struct PendingUpdate {
        Rect rect;
        MControl* control;
    };
    std::mutex m_pendingLock;
    std::vector<PendingUpdate> m_pendingUpdates;

    // The window's picture, kept between paints, and its background.
    Surface m_picture;
    Surface m_backgroundPicture;
    int m_paintCount = 0;
};

} // namespace VellumUI

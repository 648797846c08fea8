// Timers of the paint manager: per-control window timers, the
// high-resolution tick, the overlay's hold, fade and progress steps, the
// tooltip and the caret blink. The timers, overlay and caret themselves are
// parts of the manager; this is where their operations and messages meet.
#include "toolkit/core/PaintManager.h"

#include "toolkit/platform/Messages.h"

namespace VellumUI {

namespace {

constexpr int kMaxTipWidth = 256;

} // namespace

// Per-control timers.

bool PaintManager::SetTimer(MControl* control, unsigned key, unsigned intervalMs) {
    return m_timers.Set(m_hwnd, control, key, intervalMs);
}

bool PaintManager::KillTimer(MControl* control, unsigned key) {
    return m_timers.Kill(m_hwnd, control, key);
}

void PaintManager::KillTimer(MControl* control) {
    m_timers.Kill(control);
}

void PaintManager::ClearTimers() {
    m_timers.Clear();
}

WPARAM PaintManager::GetTimerId(MControl* control, unsigned key) const {
    return m_timers.GetId(control, key);
}

void PaintManager::OnTimerMessage(WPARAM id) {
    if (id == kCaretTimerId) {
        m_caret.OnBlink();
        return;
    }
    if (m_overlay.OnTimer(id)) {
        return;
    }
    m_timers.Fire(m_hwnd, id);
}

// High-resolution tick.

unsigned PaintManager::SetMTimer(unsigned intervalMs) {
    m_tickId = RKTimer::SetMTimer(intervalMs);
    return m_tickId;
}

void PaintManager::AddMTimer(MControl* control) {
    m_timers.AddTick(control);
}

void PaintManager::OnMTimer(unsigned id) {
    if (id != m_tickId) {
        return;
    }
    // A tick with no running, shown control puts the tick to rest until a
    // control starts its timer or something is shown (WakeTicks).
    const unsigned wakeCount = GetWakeCount();
    if (!m_timers.Tick()) {
        RestMTimer(id, wakeCount);
    }
}

void PaintManager::WakeTicks() {
    WakeMTimers();
}

// Overlay.

void PaintManager::SetMessage(const std::wstring& text, const Rect& rect, int level) {
    m_overlay.SetMessage(text, rect, level);
}

void PaintManager::SetProgress(int percent, const std::wstring& text, const Rect& rect) {
    m_overlay.SetProgress(percent, text, rect);
}

// Tooltip.

TooltipWindow* PaintManager::GetToolTipWnd() {
    if (!m_tooltip && GetPlatform()->IsWindow(m_hwnd)) {
        m_tooltip = GetPlatform()->CreateTooltip(m_hwnd);
        if (m_tooltip) {
            m_tooltip->SetMaxWidth(kMaxTipWidth);
        }
    }
    return m_tooltip.get();
}

void PaintManager::SetTooltip(const std::wstring& text, const Rect&) {
    if (text.empty() && !m_tooltip) {
        return;
    }
    TooltipWindow* tip = GetToolTipWnd();
    if (!tip) {
        return;
    }
    tip->SetText(text);
    tip->Activate(!text.empty());
}

void PaintManager::ClearTooltip() {
    SetTooltip({}, {});
    m_tooltipOwnerId = 0;
    m_tooltipOwner = nullptr;
}

// Caret.

void PaintManager::CreateCaret(int width, int height) {
    m_caret.Create(width, height);
}

void PaintManager::SetCaretPos(MControl* edit, int x, int y) {
    m_caret.SetPos(edit, x, y);
}

void PaintManager::ShowCaret(bool show) {
    m_caret.Show(show);
}

void PaintManager::DrawCaret(cairo_t* dc, const Rect& rect) {
    m_caret.Draw(dc, rect);
}

} // namespace VellumUI

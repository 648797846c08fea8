/*
 * Runs the transient overlay on three window timers. SetMessage shows text at full alpha and
 * starts a three-second hold, and the end of the hold starts the fade. SetProgress sets a target
 * that OnProgressTick approaches by two points every 10 ms, and the fade starts once 100 is
 * reached. OnFadeTick lowers alpha by 10 every 50 ms until it falls below 20, then zeroes alpha
 * and both progress values. Draw, called by the paint manager after the controls, paints what the
 * current alpha, text and shown progress describe.
 */
#include "toolkit/core/Overlay.h"

#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>

namespace VellumUI {

namespace {

constexpr unsigned kMessageHoldMs = 3000;
constexpr unsigned kFadeStepMs = 50;
constexpr int kFadeStep = 10;
constexpr int kFadeFloor = 20;
constexpr unsigned kProgressStepMs = 10;
constexpr int kProgressStep = 2;
constexpr int kProgressJump = 6;
constexpr int kProgressFull = 100;
constexpr int kProgressStopFade = 5;
// The default progress box: from 60 to 2 pixels above the client's bottom.
constexpr int kOverlayTop = 60;
constexpr int kOverlayBottom = 2;
// Below this alpha the box is not drawn.
constexpr int kMinAlpha = 10;
constexpr int kFontPixels = 12;

// Puts the low byte of alpha above the low 24 bits of rgb; for example, alpha 128 with 0xE6E6E6
// gives 0x80E6E6E6.
std::uint32_t WithAlpha(int alpha, std::uint32_t rgb) {
    return (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | (rgb & 0xFFFFFF);
}

} // namespace

void Overlay::SetMessage(const std::wstring& text, const Rect& rect, int level) {
    Platform* platform = Manager::GetPlatform();
    const HWND hwnd = m_owner.GetPaintWnd();
    // Both timers are stopped so that a new message restarts a full three-second hold at full
    // alpha.
    platform->KillTimer(hwnd, kHoldTimerId);
    platform->KillTimer(hwnd, kFadeTimerId);
    m_alpha = 255;
    m_text = text;
    m_level = level;
    // Zero shown progress makes Draw use the message layout instead of the bar.
    m_progressShown = 0;
    m_rect = rect;
    m_owner.InvalidateRect(rect, false);
    platform->SetTimer(hwnd, kHoldTimerId, kMessageHoldMs);
}

void Overlay::SetProgress(int percent, const std::wstring& text, const Rect& rect) {
    // A repeated percent changes nothing, not even the text or the rect.
    if (percent == m_progressTarget) {
        return;
    }
    Platform* platform = Manager::GetPlatform();
    const HWND hwnd = m_owner.GetPaintWnd();
    // A percent under 5 counts as a new run, so a fade still running from the last run is stopped.
    if (percent < kProgressStopFade) {
        platform->KillTimer(hwnd, kFadeTimerId);
    }
    m_alpha = 255;
    m_text = text;
    m_progressTarget = percent;
    // The default box spans the full client width.
    if (rect.IsEmpty()) {
        const Rect client = m_owner.GetClientRect();
        m_rect = {0, client.bottom - kOverlayTop, client.Width(), client.bottom - kOverlayBottom};
    } else {
        m_rect = rect;
    }
    // Gaps under 6 points, and any drop, are shown at once: shown 20 with target 24 jumps, while
    // shown 0 with target 50 starts the step timer, which then takes 25 ticks of 10 ms.
    if (m_progressTarget - m_progressShown < kProgressJump) {
        m_progressShown = m_progressTarget;
        m_owner.InvalidateRect(m_rect, false);
        if (m_progressShown >= kProgressFull) {
            platform->SetTimer(hwnd, kFadeTimerId, kFadeStepMs);
        }
        return;
    }
    // OnProgressTick kills this timer when the shown value reaches the target.
    platform->SetTimer(hwnd, kStepTimerId, kProgressStepMs);
}

bool Overlay::OnTimer(WPARAM id) {
    switch (id) {
    case kHoldTimerId:
        // The hold timer acts as one-shot: it is killed on its first tick and hands over to the
        // fade timer.
        Manager::GetPlatform()->KillTimer(m_owner.GetPaintWnd(), kHoldTimerId);
        Manager::GetPlatform()->SetTimer(m_owner.GetPaintWnd(), kFadeTimerId, kFadeStepMs);
        return true;
    case kFadeTimerId:
        OnFadeTick();
        return true;
    case kStepTimerId:
        OnProgressTick();
        return true;
    default:
        return false;
    }
}

void Overlay::OnFadeTick() {
    // Starting from 255, the 24th tick gives 15, which is under the floor and clears the box, so a
    // fade lasts about 1.2 s.
    m_alpha -= kFadeStep;
    if (m_alpha < kFadeFloor) {
        m_alpha = 0;
        // Progress is cleared so that the next run starts from zero.
        m_progressShown = 0;
        m_progressTarget = 0;
        Manager::GetPlatform()->KillTimer(m_owner.GetPaintWnd(), kFadeTimerId);
    }
    m_owner.InvalidateRect(m_rect, false);
}

void Overlay::OnProgressTick() {
    // Clamped so the shown value never passes the target.
    m_progressShown = std::min(m_progressShown + kProgressStep, m_progressTarget);
    m_owner.InvalidateRect(m_rect, false);
    const HWND hwnd = m_owner.GetPaintWnd();
    if (m_progressShown >= m_progressTarget) {
        Manager::GetPlatform()->KillTimer(hwnd, kStepTimerId);
    }
    // Reaching 100 starts the fade, which ends by zeroing the shown value and the target.
    if (m_progressShown >= kProgressFull) {
        Manager::GetPlatform()->SetTimer(hwnd, kFadeTimerId, kFadeStepMs);
    }
}

void Overlay::Draw(cairo_t* cr) {
    // Nothing is drawn once faded out or when there is no text, even while progress is running.
    if (m_alpha <= kMinAlpha || m_text.empty()) {
        return;
    }
    const int a = m_alpha;
    const Rect& r = m_rect;
    // A two-pixel grey border under a lighter inner fill, both at the fading alpha.
    MRender::DrawColor(cr, r, WithAlpha(a, 0xE6E6E6));
    MRender::DrawColor(cr, r.Inflate(-2, -2), WithAlpha(a, 0xFEFEFE));
    MFont font{m_owner.FindTempFont(m_fontName), kFontPixels, 0};
    const std::uint32_t textColour = WithAlpha(a, 0x050505);
    // Message layout: word-wrapped text in a fixed 190 by 50 box at the top left.
    if (m_progressShown <= 0) {
        MRender::DrawTextW(cr, {r.left + 5, r.top + 5, r.left + 5 + 190, r.top + 5 + 50}, m_text,
                           textColour, font, DT_LEFT | DT_VCENTER | DT_WORDBREAK);
        return;
    }
    MRender::DrawTextW(cr, {r.left + 5, r.top + 5, r.right - 5, r.top + 5 + 30}, m_text, textColour,
                       font, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    MRender::DrawLine(cr, {r.left + 10, r.bottom - 15}, {r.right - 20, r.bottom - 15}, 0xC8C8C8C8);
    // Example: shown 50 in a 220-wide rect gives 50 × 200 / 100 = 100 pixels; min stops the bar at
    // full length past 100.
    const int width = std::min(m_progressShown, kProgressFull) * (r.Width() - 20) / kProgressFull;
    // The track line and the bar fill use fixed alphas, not the fading one.
    MRender::DrawColor(cr, {r.left + 10, r.bottom - 16, r.left + 10 + width, r.bottom - 13},
                       0xFEFFE100);
}

} // namespace VellumUI

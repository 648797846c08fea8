/*
 * Paints the text caret of a window's edit controls. Create sets its size, SetPos moves it and
 * binds it to an edit, and Show starts or stops the blink timer, whose ticks call OnBlink to flip
 * the phase. Each change invalidates the caret rect, so the next paint reaches Draw, which fills
 * the rect only while the edit and the window hold the focus and the phase is on.
 */
#include "toolkit/core/Caret.h"

#include "toolkit/core/MControlFont.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"

namespace VellumUI {

namespace {

// The caret is filled with alpha 0xFE, like the background.
constexpr std::uint32_t kCaretAlpha = 0xFE000000;

} // namespace

// Keeps the top-left corner and sets only the size.
void Caret::Create(int width, int height) {
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
}

// Both the old and the new rect are invalidated so the caret is erased where it was.
void Caret::SetPos(MControl* edit, int x, int y) {
    const Rect old = m_rect;
    m_rect = {x, y, x + old.Width(), y + old.Height()};
    m_object = edit;
    m_owner.InvalidateRect(old, false);
    m_owner.InvalidateRect(m_rect, false);
}

void Caret::Show(bool show) {
    Platform* platform = Manager::GetPlatform();
    const HWND hwnd = m_owner.GetPaintWnd();
    if (show) {
        platform->SetTimer(hwnd, kTimerId, platform->GetCaretBlinkTime());
        m_shown = true;
        // Showing starts in the on phase so the caret appears at once.
        m_phase = true;
    } else {
        platform->KillTimer(hwnd, kTimerId);
        m_shown = false;
    }
    m_owner.InvalidateRect(m_rect, false);
}

void Caret::OnBlink() {
    m_phase = !m_phase;
    m_owner.InvalidateRect(m_rect, false);
}

void Caret::Draw(cairo_t* dc, const Rect& rect) {
    Platform* platform = Manager::GetPlatform();
    const HWND hwnd = m_owner.GetPaintWnd();
    // Losing the focus stops the timer here, during painting, rather than on a separate event.
    if (!m_object || !m_object->IsFocused() || platform->GetFocus() != hwnd) {
        if (m_shown) {
            platform->KillTimer(hwnd, kTimerId);
            m_shown = false;
        }
        return;
    }
    if (!m_shown || !m_phase) {
        return;
    }
    // Opaque black unless the edit is a font control with its own text colour.
    std::uint32_t colour = 0xFF000000;
    if (auto* font = dynamic_cast<MControlFont*>(m_object)) {
        colour = font->GetTextColor();
    }
    // Only the RGB of the text colour is kept, and the alpha always becomes 0xFE.
    MRender::DrawColor(dc, m_rect.Intersect(rect), kCaretAlpha | (colour & 0xFFFFFF));
}

void Caret::Forget(const MControl* control) {
    if (m_object == control) {
        m_object = nullptr;
    }
}

} // namespace VellumUI

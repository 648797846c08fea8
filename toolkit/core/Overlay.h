// The window's transient message or progress box, drawn over everything
// else: a message holds for three seconds and fades; progress steps towards
// its target and fades once it reaches a hundred.
#pragma once

#include "toolkit/platform/Types.h"

#include <string>

typedef struct _cairo cairo_t;

namespace VellumUI {

class PaintManager;

class Overlay {
public:
    // Timer ids the overlay runs on its window.
    static constexpr WPARAM kHoldTimerId = 66;
    static constexpr WPARAM kFadeTimerId = 88;
    static constexpr WPARAM kStepTimerId = 99;

    Overlay(PaintManager& owner, std::wstring fontName)
        : m_owner(owner), m_fontName(std::move(fontName)) {}

    void SetMessage(const std::wstring& text, const Rect& rect, int level);
    void SetProgress(int percent, const std::wstring& text, const Rect& rect);
    // True when `id` was one of the overlay's timers.
    bool OnTimer(WPARAM id);
    void Draw(cairo_t* cr);

    int GetAlpha() const { return m_alpha; }
    int GetProgressShown() const { return m_progressShown; }
    const Rect& GetRect() const { return m_rect; }

private:
    void OnFadeTick();
    void OnProgressTick();

    PaintManager& m_owner;
    std::wstring m_text;
    int m_level = 0; // stored only
    int m_alpha = 0;
    int m_progressShown = 0;
    int m_progressTarget = 0;
    Rect m_rect;
    std::wstring m_fontName;
};

} // namespace VellumUI

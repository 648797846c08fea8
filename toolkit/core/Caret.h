// The text caret of the window's edit controls: a rect the window paints
// in the focused edit's text colour, blinking on a window timer while the
// edit has the focus in the active window.
#pragma once

#include "toolkit/platform/Types.h"

typedef struct _cairo cairo_t;

namespace VellumUI {

class MControl;
class PaintManager;

class Caret {
public:
    static constexpr WPARAM kTimerId = 6553;

    explicit Caret(PaintManager& owner) : m_owner(owner) {}

    void Create(int width, int height);
    void SetPos(MControl* edit, int x, int y);
    void Show(bool show);
    void OnBlink();
    // Draws the part inside `rect`; stops blinking once the edit or the
    // window has lost the focus.
    void Draw(cairo_t* dc, const Rect& rect);
    MControl* GetObject() const { return m_object; }
    bool IsVisible() const { return m_shown && m_phase; }
    // Called when `control` goes.
    void Forget(const MControl* control);

private:
    PaintManager& m_owner;
    Rect m_rect;
    bool m_phase = false;
    bool m_shown = false;
    MControl* m_object = nullptr;
};

} // namespace VellumUI

// The button family: MButton (a skin frame stretched as a nine-grid with a
// centred title), CImageButton (frames at their own size with an optional
// icon and hover bubble), CTextButton (text only), CHelpButton (title in the
// bubble while hovered), CTimerButton (clicks itself after a running period)
// and CSwitchButton (an on/off switch). All report notification 1 on a press
// inside and 2 on a release inside after a press inside. UI thread only.
#pragma once

#include "toolkit/controls/ControlState.h"

namespace VellumUI {

class MButton : public MControlFont {
public:
    MButton();

    void SetFrameSize(int corner) { m_frameSize = corner; }
    int GetFrameSize() const { return m_frameSize; }
    void SetTextRect(const Rect& rect) { m_textRect = rect; }
    const Rect& GetTextRect() const { return m_textRect; }
    // The icon strip, straight from the skin folder; true when loaded.
    bool SetIconImage(const std::wstring& file, int frames);
    int GetState() const { return m_state; }
    // Shows a visual state without input, for galleries and previews; the
    // hover look brings what hovering brings (a bubble button's bubble).
    void SetVisualState(int state) {
        const int before = m_state;
        SetState(state);
        NoteHover(before);
    }

    void SetControlEnabled(bool enabled) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;

protected:
    // Sets the state; a change repaints from the cache.
    void SetState(int state);
    // Builds cell `cell` of the cache (cell origin at the control's rect).
    virtual void DrawCell(cairo_t* cr, int cell, const Rect& at);
    // Notification 2 follows a release inside after a press inside.
    virtual void OnClicked() { SendMessageW(kNotifyClick, 0, 0); }
    virtual int CellCount() const { return kStateCount; }
    virtual int PaintCell() const { return m_state; }
    // The title laid out in `at`, centred, pressed cells one pixel lower.
    void DrawTitle(cairo_t* cr, int cell, const Rect& at, std::uint32_t colour);
    void SetHandCursor(bool hand);
    // Calls OnHoverChanged when the state entered or left hover since `before`.
    void NoteHover(int before);
    // The pointer came onto the idle button (true) or it left the hover
    // state by leaving, a press or being disabled (false).
    virtual void OnHoverChanged(bool) {}
    // Shows the title in the window's bubble from `anchor` (window
    // coordinates), or hides the bubble while it still shows this title
    // from there.
    void ShowTitleBubble(bool show, Point anchor, int type, int mode);

    int m_state = kStateNormal;
    int m_frameSize = 10;
    Rect m_textRect;
    ImagePtr m_icon;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_iconFrames = 0;
};

// Where CImageButton shows its title in the bubble while hovered.
enum AIRBLADDER_MODE { AIRBLADDER_NONE = 0, AIRBLADDER_RIGHT = 1, AIRBLADDER_LEFT = 2 };

class CImageButton : public MButton {
public:
    void SetAlrBladderMode(int mode) { m_bubbleMode = mode; }
    int GetAlrBladderMode() const { return m_bubbleMode; }

protected:
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;
    // Shows the title in the window's bubble while hovered.
    void OnHoverChanged(bool hovered) override;

    int m_bubbleMode = AIRBLADDER_NONE;
};

class CTextButton : public MButton {
public:
    // Title colours by state, ARGB.
    void SetTextButtonColor(std::uint32_t normal, std::uint32_t hover, std::uint32_t pressed,
                            std::uint32_t disabled);

protected:
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;
    std::uint32_t m_colours[kStateCount] = {0xFECCCCCC, 0xFEFEDB00, 0xFEA0A0A0, 0xFE808080};
};

class CHelpButton : public MButton {
protected:
    void OnHoverChanged(bool hovered) override;
};

class CTimerButton : public MButton {
public:
    // While running the button repaints when kRepaintMs have passed since
    // the last repaint and, kRunMs after the start, clicks itself and stops.
    static constexpr unsigned kRepaintMs = 800;
    static constexpr unsigned kRunMs = 10000;
    static constexpr unsigned kTimerKey = 1;
    void SetRun(bool run);
    bool IsRun() const { return m_run; }
    void OnControlTimer() override;

private:
    bool m_run = false;
    unsigned m_elapsed = 0;
    unsigned m_sinceRepaint = 0;
};

class CSwitchButton : public MButton {
public:
    void SetCheck(bool check);
    bool GetCheck() const { return m_check; }
    void DescribeAccessible(AccessibleNode& node) const override;

protected:
    void OnClicked() override;
    int CellCount() const override { return 2 * kStateCount; }
    int PaintCell() const override { return (m_check ? kStateCount : 0) + m_state; }
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;

    bool m_check = false;
};

} // namespace VellumUI

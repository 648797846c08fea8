// Value controls: MSlider (a thumb dragged along a track, with the value as
// text), MProgress (a bar from a background and a foreground picture) and
// MLevelCtrl (a row of levels picked by a click). UI thread only.
#pragma once

#include "toolkit/controls/ControlState.h"

namespace VellumUI {

class MSlider : public MControlFont {
public:
    // The thumb's size until a thumb picture is set.
    static constexpr int kDefaultThumb = 36;
    static constexpr int kThumbFrames = 4;

    MSlider();

    // Above the maximum → the maximum; negative or unchanged → nothing;
    // returns the value now held.
    int SetProgress(int value);
    int GetProgress() const { return m_value; }
    void SetMaxProgress(int max) { m_max = max; }
    int GetMaxProgress() const { return m_max; }
    void SetMinProgress(int min) { m_min = min; }
    int GetMinProgress() const { return m_min; }
    bool SetThumbImage(const std::wstring& file);
    // The track: two stacked halves, the filled one on top.
    bool SetImage(const std::wstring& file, int frames) override;
    void SetShowText(bool on);
    void SetScale(int scale) { m_scale = scale; }
    int GetScale() const { return m_scale; }
    // Moves the value to the pointer's x; notification 8 when it changed.
    void MoveThumbPos(Point p);
    const Rect& GetThumbRect() const { return m_thumb; }
    int GetThumbState() const { return m_thumbState; }
    // Shows the thumb hovered (1) or not (0) without input, for galleries.
    void SetThumbState(int state) {
        m_thumbState = state;
        UpdateControl(true);
    }
    // The track span the thumb travels: width − thumb width.
    int GetSpan() const { return m_rect.Width() - m_thumbWidth; }

    // While the thumb is dragged every point is the slider's, so that a
    // pointer that overshoots an end still takes the thumb to that end.
    bool PtInRect(Point p) const override;
    void SetControlRect(const Rect& rect) override;
    void SetControlFocus(bool focus) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;
    bool OnControlScroll(int kind, int direction, Point p) override;
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void DescribeAccessible(AccessibleNode& node) const override;

private:
    void PlaceThumb();
    // One step up or down as the wheel does: notification 2 on a change.
    void Step(int delta);

    int m_min = 0;
    int m_max = 10;
    int m_value = 0;
    ImagePtr m_thumbImage;
    int m_thumbWidth = kDefaultThumb;
    int m_thumbHeight = kDefaultThumb;
    int m_offset = 0;
    Rect m_thumb;
    int m_thumbState = 0;
    bool m_showText = true;
    int m_scale = 0;
};

class MProgress : public MControlFont {
public:
    bool SetBackGroundImage(const std::wstring& file);
    bool SetForeGroundImage(const std::wstring& file);
    void SetProgress(int value);
    int GetProgress() const { return m_value; }
    void SetMaxProgress(int max);
    int GetMaxProgress() const { return m_max; }
    void EnableShowText(bool on);
    // While running the bar repaints on the window's tick.
    void SetRun(bool run);

    void DescribeAccessible(AccessibleNode& node) const override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;

private:
    ImagePtr m_back;
    ImagePtr m_fore;
    int m_value = 0;
    int m_max = 100;
    bool m_showText = false;
};

class MLevelCtrl : public MControlFont {
public:
    // Levels 0 … count-1 across the control; a click picks one and sends
    // notification 2 with it.
    void SetRangeValue(int count);
    void SetLevelValue(int level);
    int GetLevelValue() const { return m_level; }

    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;

private:
    int m_count = 5;
    int m_level = 0;
};

} // namespace VellumUI

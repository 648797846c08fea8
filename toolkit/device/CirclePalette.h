// The colour wheel: hue by angle, saturation by distance from the centre.
// A press or a drag moves a small thumb and reports the colour under it,
// read from the wheel picture at the thumb's centre, so the colour reported
// is exactly the colour shown there. UI thread.
#pragma once

#include "toolkit/core/MControlFont.h"

namespace VellumUI {

class CirclePalette : public MControlFont {
public:
    static constexpr const wchar_t* kClassName = L"CirclePalette";
    // Picks further than this from the centre are outside the wheel.
    static constexpr int kWheelRadius = 65;
    static constexpr int kThumbSize = 10;
    // A drag moves the thumb only once the pointer is this far away.
    static constexpr int kDragStep = 5;
    static constexpr unsigned kNotifyColour = 27;
    enum ThumbState { kThumbNormal = 0, kThumbHover = 1, kThumbDrag = 2 };

    CirclePalette();

    std::wstring GetClassNameW() const override { return kClassName; }
    void SetControlRect(const Rect& rect) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;

    // The colour last picked, 0x00BBGGRR; red before any pick.
    std::uint32_t GetSelectColor() const { return m_colour; }
    // Moves the thumb to p (window coordinates); refused outside the wheel.
    // True when it moved.
    bool MoveThumbPos(Point p);
    // Distance of p from the control's centre, truncated.
    int GetDistanse(Point p) const;
    const Rect& GetThumbRect() const { return m_thumb; }
    int GetThumbState() const { return m_thumbState; }

private:
    // The point on the rim in p's direction when p lies outside the wheel.
    Point ClampToWheel(Point p) const;
    // The wheel picture's colour at p as it is drawn over the control.
    std::uint32_t ColourAt(Point p) const;

    Rect m_thumb;
    bool m_thumbPlaced = false;
    int m_thumbState = kThumbNormal;
    Point m_lastDrag;
    std::uint32_t m_colour = 0x0000FF;
};

} // namespace VellumUI

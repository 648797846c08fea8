// The toolkit's other colour and level pickers, which the program itself
// does not use: MPalette, a hue/saturation field over a brightness bar;
// CColorSelect, a row of preset colour swatches; DPIControl, a selectable
// DPI level cell checked within a group. The colour pickers report a picked
// colour (0x00BBGGRR) with notification 27; a DPI cell reports its click
// with notification 2. UI thread only.
#pragma once

#include "toolkit/core/MControlFont.h"

#include <array>
#include <cstdint>

namespace VellumUI {

constexpr unsigned kNotifyColourPicked = 27;

class MPalette : public MControlFont {
public:
    static constexpr const wchar_t* kClassName = L"MPalette";
    // Between the field and the brightness bar.
    static constexpr int kBarGap = 6;
    static constexpr int kDefaultBarHeight = 14;

    std::wstring GetClassNameW() const override { return kClassName; }
    void SetControlRect(const Rect& rect) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;

    bool SetThumbImage(const std::wstring& file);
    // The field's height; the bar takes the rest below the gap.
    void SetPalletHeight(int height);
    int GetPalletHeight() const { return m_palletHeight; }
    // Places the thumbs on the colour; reports nothing.
    void SetSelectColor(std::uint32_t colorref);
    std::uint32_t GetSelectColor() const;
    Rect GetFieldRect() const;
    Rect GetBarRect() const;

private:
    enum class Drag { None, Field, Bar };
    void PickAt(Point p);

    ImagePtr m_thumb;
    Surface m_field; // hue across, saturation down, at full value
    int m_palletHeight = 0;
    bool m_heightSet = false;
    double m_hue = 0;        // 0 … 360
    double m_saturation = 1; // 0 … 1
    double m_value = 1;      // 0 … 1
    Drag m_drag = Drag::None;
};

class CColorSelect : public MControlFont {
public:
    static constexpr const wchar_t* kClassName = L"CColorSelect";
    static constexpr int kSwatchCount = 8;
    static constexpr int kGap = 4;
    // Red, orange, yellow, green, cyan, blue, purple, white as 0x00BBGGRR.
    static constexpr std::array<std::uint32_t, kSwatchCount> t_preset_colours = {
        0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00A0, 0xFFFFFF};

    std::wstring GetClassNameW() const override { return kClassName; }
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;

    // Selects swatch `index`; false outside the row.
    bool SetColorIndex(int index);
    int GetColorIndex() const { return m_index; }
    // Keeps the colour; the swatch of that colour, if any, is selected.
    void SetSelectColor(std::uint32_t colorref);
    std::uint32_t GetSelectColor() const { return m_colour; }
    Rect GetSwatchRect(int index) const;

private:
    int m_index = 0;
    std::uint32_t m_colour = t_preset_colours[0];
};

class DPIControl : public MControlFont {
public:
    static constexpr const wchar_t* kClassName = L"DPIControl";

    std::wstring GetClassNameW() const override { return kClassName; }
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;

    void SetColor(std::uint32_t colorref);
    std::uint32_t GetColor() const { return m_colour; }
    void SetDPIValue(int value);
    int GetDPIValue() const { return m_value; }
    // Checking a cell unchecks the other cells of its group.
    void SetCheck(bool check);
    bool GetCheck() const { return m_check; }
    void SetGroupName(const std::wstring& name) { m_group = name; }
    const std::wstring& GetGroupName() const { return m_group; }
    // Unchecks every other cell of the group among its siblings.
    void ResetGroupCheck();

private:
    std::uint32_t m_colour = 0x0000FF;
    int m_value = 0;
    bool m_check = false;
    bool m_pressed = false;
    std::wstring m_group;
};

} // namespace VellumUI

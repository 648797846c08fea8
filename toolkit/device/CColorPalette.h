// A composite colour picker: eight preset swatches, a hue/saturation field
// with its brightness bar, a large swatch of the chosen colour, spin boxes
// for red, green and blue (0 … 255) and an edit box for the hex value. Any
// of them changes the colour and the others follow; the panel reports the
// colour (0x00BBGGRR) with notification 27. The children are the standard
// controls, created by class name, so they must be registered.
#pragma once

#include "toolkit/core/MPanel.h"

#include <array>
#include <cstdint>

namespace VellumUI {

class CColorButton;
class MEdit;
class MPalette;
class MSpinButton;

class CColorPalette : public MPanel {
public:
    static constexpr const wchar_t* kClassName = L"CColorPalette";
    static constexpr int kPresetCount = 8;
    static constexpr int kPaletteWidth = 233;
    // Ids of the children inside the panel.
    enum ChildId : unsigned {
        kFirstPresetId = 10,
        kPaletteId = 20,
        kChosenId = 21,
        kRedId = 22,
        kGreenId = 23,
        kBlueId = 24,
        kHexId = 25,
    };

    CColorPalette();

    std::wstring GetClassNameW() const override { return kClassName; }
    void InitControl(PaintManager* manager) override;
    LRESULT OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) override;

    // Shows the colour in every part; reports nothing.
    void SetSelectColor(std::uint32_t colorref);
    std::uint32_t GetSelectColor() const { return m_colour; }
    bool SetThumbImage(const std::wstring& file);
    void SetTextColor(std::uint32_t argb) override;

    MPalette* GetPalette() const { return m_palette; }
    MSpinButton* GetSpin(int channel) const { return m_spins[static_cast<size_t>(channel)]; }
    MEdit* GetHexEdit() const { return m_hex; }
    CColorButton* GetPreset(int index) const { return m_presets[static_cast<size_t>(index)]; }

private:
    void Build();
    // The colour changed by the user in the part `from`.
    void Pick(std::uint32_t colorref, unsigned from);
    void Show(unsigned except);

    std::uint32_t m_colour = 0x0000FF;
    bool m_built = false;
    std::array<CColorButton*, kPresetCount> m_presets{};
    MPalette* m_palette = nullptr;
    CColorButton* m_chosen = nullptr;
    std::array<MSpinButton*, 3> m_spins{};
    MEdit* m_hex = nullptr;
};

} // namespace VellumUI

/*
 * Builds the colour picker's children once and keeps them in step around one shared colour,
 * m_colour, held as 0x00BBGGRR. Each child reports through OnMessage, which turns the report into
 * a colour and passes it to Pick. Pick stores the colour, calls Show to push it into every part
 * except the one it came from, and then notifies the parent. SetSelectColor calls Show without
 * Pick, so a colour set by the program is shown but not reported. Any child pointer stays null
 * when its creation yields nothing of the expected type, and every use checks for that.
 */
#include "toolkit/device/CColorPalette.h"

#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MText.h"
#include "toolkit/controls/MoreControls.h"
#include "toolkit/device/Pickers.h"

#include <cstdio>
#include <cwchar>

namespace VellumUI {

namespace {

// Layout, from the panel's top-left corner.
constexpr int kSwatch = 24;
// Swatches are 24 wide at a 29 pixel step, so the eight of them span x 0 to 227, inside the 233
// wide field below.
constexpr int kSwatchStep = 29;
constexpr int kFieldTop = 32;
constexpr int kFieldHeight = 150;
constexpr int kChosenLeft = CColorPalette::kPaletteWidth + 8;
constexpr int kChosenSize = 56;
// The rows start 8 below the field (32 + 150 + 8 = 190) and step by 28, so they sit at y 190, 218,
// 246 and 274.
constexpr int kRowsTop = kFieldTop + kFieldHeight + 8;
constexpr int kRowStep = 28;
constexpr int kLabelWidth = 16;
constexpr int kBoxWidth = 70;
constexpr int kBoxHeight = 24;
constexpr int kHexDigits = 6;
constexpr const wchar_t* kPresetGroup = L"clr_palette_group";
constexpr const wchar_t* kChosenGroup = L"clr_sel_group";
constexpr const wchar_t* kLabels[] = {L"R", L"G", L"B", L"#"};

} // namespace

CColorPalette::CColorPalette() {
    EnableScroll(false);
}

void CColorPalette::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    if (!m_built) {
        Build();
    }
}

// Children are placed relative to the panel's top-left corner as it stands when Build runs. They
// are not moved again, because m_built stops a second build.
void CColorPalette::Build() {
    m_built = true;
    const int x = m_rect.left, y = m_rect.top;
    auto make = [&](const wchar_t* cls, unsigned id, const Rect& r, const std::wstring& text) {
        return CreateControl(cls, id, r.Offset(x, y), text, 1, 1);
    };
    for (int i = 0; i < kPresetCount; ++i) {
        const int left = i * kSwatchStep;
        auto* swatch = dynamic_cast<CColorButton*>(
            make(L"CColorButton", kFirstPresetId + i, {left, 0, left + kSwatch, kSwatch}, {}));
        if (swatch) {
            swatch->SetColor(CColorSelect::t_preset_colours[static_cast<size_t>(i)]);
            swatch->SetGroupName(kPresetGroup);
        }
        m_presets[static_cast<size_t>(i)] = swatch;
    }
    m_palette =
        dynamic_cast<MPalette*>(make(MPalette::kClassName, kPaletteId,
                                     {0, kFieldTop, kPaletteWidth, kFieldTop + kFieldHeight}, {}));
    m_chosen = dynamic_cast<CColorButton*>(
        make(L"CColorButton", kChosenId,
             {kChosenLeft, kFieldTop, kChosenLeft + kChosenSize, kFieldTop + kChosenSize}, {}));
    if (m_chosen) {
        m_chosen->SetGroupName(kChosenGroup);
        m_chosen->SetEnabled(false);
    }
    // Rows 0 to 2 get red, green and blue spin boxes with ids kRedId + row. Row 3 gets the hex
    // edit box, whose text limit of 6 matches "rrggbb".
    for (int row = 0; row < 4; ++row) {
        const int top = kRowsTop + row * kRowStep;
        make(L"MText", 0, {0, top, kLabelWidth, top + kBoxHeight}, kLabels[row]);
        const Rect box{kLabelWidth + 4, top, kLabelWidth + 4 + kBoxWidth, top + kBoxHeight};
        if (row < 3) {
            auto* spin = dynamic_cast<MSpinButton*>(make(L"MSpinButton", kRedId + row, box, {}));
            if (spin) {
                spin->SetRange(0, 255);
            }
            m_spins[static_cast<size_t>(row)] = spin;
        } else {
            m_hex = dynamic_cast<MEdit*>(make(L"MEdit", kHexId, box, {}));
            if (m_hex) {
                m_hex->SetLimitText(kHexDigits);
            }
        }
    }
    // 0 matches no child id, so every part shows the starting colour.
    Show(0);
}

void CColorPalette::SetSelectColor(std::uint32_t colorref) {
    // Only the low 24 bits are kept, so any high byte passed in is dropped before display.
    m_colour = colorref & 0xFFFFFF;
    Show(0);
}

bool CColorPalette::SetThumbImage(const std::wstring& file) {
    return m_palette && m_palette->SetThumbImage(file);
}

void CColorPalette::SetTextColor(std::uint32_t argb) {
    MPanel::SetTextColor(argb);
    for (MControl* child : GetControls()) {
        if (auto* text = dynamic_cast<MControlFont*>(child)) {
            text->SetTextColor(argb);
        }
    }
}

// `except` names the part the change came from, so that part is not rewritten. For example, the
// hex box is not reformatted while the user is still typing in it. The chosen swatch is always
// updated.
void CColorPalette::Show(unsigned except) {
    if (m_palette && except != kPaletteId) {
        m_palette->SetSelectColor(m_colour);
    }
    if (m_chosen) {
        m_chosen->SetColor(m_colour);
    }
    for (int c = 0; c < 3; ++c) {
        MSpinButton* spin = m_spins[static_cast<size_t>(c)];
        if (spin && except != kRedId + static_cast<unsigned>(c)) {
            // Channel c sits at bit 8*c: red is the low byte, green the next, blue the third.
            spin->SetValue(static_cast<int>((m_colour >> (8 * c)) & 0xFF));
        }
    }
    if (m_hex && except != kHexId) {
        wchar_t text[kHexDigits + 1];
        // Each channel is masked to one byte, so the text is exactly six digits plus the
        // terminator, which fits the 7-character buffer.
        std::swprintf(text, std::size(text), L"%02x%02x%02x", m_colour & 0xFF,
                      (m_colour >> 8) & 0xFF, (m_colour >> 16) & 0xFF);
        m_hex->SetEditText(text);
    }
}

void CColorPalette::Pick(std::uint32_t colorref, unsigned from) {
    colorref &= 0xFFFFFF;
    // An unchanged colour returns before Show and before the parent is notified. This also stops a
    // child that echoes the value back from producing a second report.
    if (colorref == m_colour) {
        return;
    }
    m_colour = colorref;
    Show(from);
    if (m_parent) {
        m_parent->OnBaseMessage(m_id, kNotifyColourPicked, 0, static_cast<LPARAM>(m_colour));
    }
}

LRESULT CColorPalette::OnMessage(unsigned id, unsigned code, WPARAM wParam, LPARAM lParam) {
    if (id >= kFirstPresetId && id < kFirstPresetId + kPresetCount && code == kNotifyClick) {
        if (CColorButton* swatch = m_presets[id - kFirstPresetId]) {
            Pick(swatch->GetColor(), id);
        }
        return 0;
    }
    if (id == kPaletteId && code == kNotifyColourPicked) {
        Pick(static_cast<std::uint32_t>(lParam), id);
        return 0;
    }
    if (id >= kRedId && id <= kBlueId && code == kNotifySpinValue) {
        // Example for green (id 23): shift 8. With m_colour 0x123456 and wParam 0xAB, the result
        // is (0x123456 & ~0xFF00) | 0xAB00 = 0x12AB56.
        const int shift = 8 * static_cast<int>(id - kRedId);
        const std::uint32_t channel = static_cast<std::uint32_t>(wParam) & 0xFF;
        Pick((m_colour & ~(0xFFu << shift)) | (channel << shift), id);
        return 0;
    }
    if (id == kHexId && (code == kNotifyEditClosed || code == kNotifyEditChanged)) {
        // Six hex digits, "rrggbb"; anything else is left as typed.
        const std::wstring text = m_hex ? m_hex->GetEditText() : std::wstring();
        unsigned r = 0, g = 0, b = 0;
        wchar_t rest = 0;
        // Exactly six characters must read as three hex pairs, with nothing left for %lc. For
        // example, "ff8000" gives r 255, g 128, b 0 and picks 0x0080FF.
        if (text.size() == kHexDigits &&
            std::swscanf(text.c_str(), L"%2x%2x%2x%lc", &r, &g, &b, &rest) == 3) {
            Pick(r | (g << 8) | (b << 16), id);
        }
        return 0;
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

} // namespace VellumUI

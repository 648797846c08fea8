// The pickers the program does not use: the hue/saturation field with its
// brightness bar, the preset swatch row, the grouped DPI cells and the
// download button's progress, and the composite picker built of them.
#include "toolkit/device/tests/DeviceTestSupport.h"

#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MoreControls.h"
#include "toolkit/controls/StandardControls.h"
#include "toolkit/device/CColorPalette.h"
#include "toolkit/device/Pickers.h"
#include "toolkit/device/UpgradeButton.h"

namespace VellumUI::Testing {
namespace {

using PickerCatalogueTest = DeviceTest;

// Clicks at known places in the field and on the bar must give the matching colour, each within 2
// per channel for rounding.
TEST_F(PickerCatalogueTest, PaletteFieldAndBarPickHueSaturationAndBrightness) {
    // 361 pixels across: one degree of hue a pixel; 101 down: 1 % each.
    auto* palette = Create<MPalette>(MPalette::kClassName, 320, {20, 20, 381, 141});
    ASSERT_NE(palette, nullptr);
    palette->SetPalletHeight(101);
    const Rect field = palette->GetFieldRect(), bar = palette->GetBarRect();
    // The bar lies kBarGap below the field.
    EXPECT_EQ(bar.top, field.bottom + MPalette::kBarGap);
    struct Case {
        Point at;
        std::uint32_t expected; // 0x00BBGGRR
    };
    const Case cases[] = {
        {{field.left, field.top}, 0x0000FF},              // hue 0, full saturation: red
        {{field.left + 120, field.top}, 0x00FF00},        // 120°: green
        {{field.left + 240, field.top}, 0xFF0000},        // 240°: blue
        {{field.left + 60, field.top + 50}, 0x80FFFF},    // 60°, half saturation
        {{field.left + 200, field.bottom - 1}, 0xFFFFFF}, // no saturation: white
        {{bar.left, bar.top + 2}, 0x000000},              // the bar at its left: black
        {{bar.left + 180, bar.top + 2}, 0x808080},        // half brightness of white
    };
    for (const Case& c : cases) {
        headless->Click(hwnd, c.at.x, c.at.y);
        Pump();
        EXPECT_TRUE(Near(palette->GetSelectColor(), c.expected, 2))
            << c.at.x << "," << c.at.y << std::hex << " 0x" << palette->GetSelectColor();
    }
    // Each pick is reported with the colour in lParam.
    ASSERT_FALSE(dialog->With(kNotifyColourPicked).empty());
    EXPECT_EQ(static_cast<std::uint32_t>(dialog->With(kNotifyColourPicked).back().lParam),
              palette->GetSelectColor());
    // The gap between the field and the bar picks nothing.
    const size_t reports = dialog->With(kNotifyColourPicked).size();
    // Two pixels below the field falls in the gap above the bar.
    headless->Click(hwnd, field.left + 10, field.bottom + 2);
    Pump();
    EXPECT_EQ(dialog->With(kNotifyColourPicked).size(), reports);
    // A colour set by the program comes back as it went in.
    for (std::uint32_t colour : {0x0000FFu, 0x336699u, 0x808080u, 0x000000u}) {
        palette->SetSelectColor(colour);
        EXPECT_TRUE(Near(palette->GetSelectColor(), colour, 1)) << std::hex << colour;
    }
    // The program's own settings send no reports.
    EXPECT_EQ(dialog->With(kNotifyColourPicked).size(), reports);
}

// Clicking each swatch in turn selects its index and preset colour and reports that colour.
TEST_F(PickerCatalogueTest, SwatchRowSelectsPresetsAndKeepsOtherColours) {
    auto* row = Create<CColorSelect>(CColorSelect::kClassName, 321, {20, 200, 340, 230});
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < CColorSelect::kSwatchCount; ++i) {
        const Rect r = row->GetSwatchRect(i);
        headless->Click(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
        EXPECT_EQ(row->GetColorIndex(), i);
        EXPECT_EQ(row->GetSelectColor(), CColorSelect::t_preset_colours[static_cast<size_t>(i)]);
        EXPECT_EQ(static_cast<std::uint32_t>(dialog->With(kNotifyColourPicked).back().lParam),
                  row->GetSelectColor());
    }
    // A colour that matches no preset is kept, with the index at -1.
    row->SetSelectColor(0x123456);
    EXPECT_EQ(row->GetColorIndex(), -1);
    EXPECT_EQ(row->GetSelectColor(), 0x123456u);
    // Setting the colour of preset 3 selects index 3 as well.
    row->SetSelectColor(0x00FF00);
    EXPECT_EQ(row->GetColorIndex(), 3);
    // An index past the last swatch is refused and the selection is unchanged.
    EXPECT_FALSE(row->SetColorIndex(CColorSelect::kSwatchCount));
    EXPECT_EQ(row->GetColorIndex(), 3);
}

// Four cells with groups a, a, a and b hold 800, 1600, 2400 and 3200.
TEST_F(PickerCatalogueTest, DpiCellsAreCheckedOnePerGroup) {
    std::vector<DPIControl*> cells;
    const wchar_t* groups[] = {L"a", L"a", L"a", L"b"};
    for (int i = 0; i < 4; ++i) {
        auto* cell = Create<DPIControl>(DPIControl::kClassName, 330 + static_cast<unsigned>(i),
                                        {20 + i * 70, 260, 80 + i * 70, 300});
        ASSERT_NE(cell, nullptr);
        cell->SetGroupName(groups[i]);
        cell->SetDPIValue(800 * (i + 1));
        cells.push_back(cell);
    }
    cells[0]->SetCheck(true);
    cells[3]->SetCheck(true);
    // x = 20 + 140 + 30 = 190 lies inside the third cell, which spans 160 to 220, id 332.
    headless->Click(hwnd, 20 + 2 * 70 + 30, 280);
    Pump();
    ASSERT_FALSE(dialog->With(kNotifyClick).empty());
    EXPECT_EQ(dialog->With(kNotifyClick).back().id, 332u);
    // Checking cell 2 unchecks cell 0 in group a; cell 3 in group b keeps its check.
    const bool expected[] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cells[static_cast<size_t>(i)]->GetCheck(), expected[i]) << i;
    }
    EXPECT_EQ(cells[2]->GetDPIValue(), 2400);
}

// The progress is held between 0 and 100: 150 is kept as 100 and -5 as 0.
TEST_F(PickerCatalogueTest, DownloadButtonShowsItsProgressAlongItsBottom) {
    auto* button = Create<DownloadButton>(DownloadButton::kClassName, 340, {400, 20, 500, 60});
    ASSERT_NE(button, nullptr);
    const int y = 60 - 1;
    struct Case {
        int set, kept;
    };
    const Case cases[] = {{50, 50}, {150, 100}, {-5, 0}};
    for (const Case& c : cases) {
        button->SetDownloadProcess(c.set);
        EXPECT_EQ(button->GetDownloadProcess(), c.kept);
        Frame();
        // On a button 100 pixels wide each percent is a pixel, so the pixel 5 in from the left on
        // the bottom row shows the bar only when the progress exceeds 5.
        EXPECT_EQ(Pixel({400 + 5, y}) == DownloadButton::kBarColour, c.kept > 5) << c.set;
        EXPECT_EQ(Pixel({400 + 75, y}) == DownloadButton::kBarColour, c.kept > 75) << c.set;
    }
}

} // namespace
} // namespace VellumUI::Testing

namespace VellumUI::Testing {
namespace {

TEST_F(PickerCatalogueTest, CompositePaletteKeepsEveryPartOnOneColour) {
    // The standard controls are registered before the composite is created; its parts include an
    // edit box and spin boxes.
    RegisterStandardControls();
    auto* composite = Create<CColorPalette>(CColorPalette::kClassName, 350, {500, 40, 820, 340});
    ASSERT_NE(composite, nullptr);
    ASSERT_NE(composite->GetPalette(), nullptr);
    ASSERT_NE(composite->GetHexEdit(), nullptr);
    for (int c = 0; c < 3; ++c) {
        ASSERT_NE(composite->GetSpin(c), nullptr);
    }
    Frame();
    // Spins 0, 1 and 2 hold the low, middle and high bytes, and the hex box prints the low byte
    // first, so 0x996633 shows as "336699"; the last report comes from the composite's id 350.
    auto expectShows = [&](std::uint32_t colour) {
        EXPECT_EQ(composite->GetSelectColor(), colour);
        EXPECT_EQ(composite->GetSpin(0)->GetValue(), static_cast<int>(colour & 0xFF));
        EXPECT_EQ(composite->GetSpin(1)->GetValue(), static_cast<int>((colour >> 8) & 0xFF));
        EXPECT_EQ(composite->GetSpin(2)->GetValue(), static_cast<int>(colour >> 16));
        wchar_t hex[8];
        std::swprintf(hex, 8, L"%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16);
        EXPECT_EQ(composite->GetHexEdit()->GetEditText(), hex);
        EXPECT_EQ(static_cast<std::uint32_t>(dialog->With(kNotifyColourPicked).back().lParam),
                  colour);
        EXPECT_EQ(dialog->With(kNotifyColourPicked).back().id, 350u);
    };
    // A preset swatch.
    const Rect green = composite->GetPreset(3)->GetRect();
    headless->Click(hwnd, green.left + 5, green.top + 5);
    Pump();
    ASSERT_FALSE(dialog->With(kNotifyColourPicked).empty());
    expectShows(0x00FF00);
    // The field: top-left is red.
    const Rect field = composite->GetPalette()->GetFieldRect();
    headless->Click(hwnd, field.left, field.top);
    Pump();
    expectShows(0x0000FF);
    // The spin boxes and the hex box, as the user's edits report them.
    composite->GetSpin(1)->SetValue(0x80);
    // Setting the spin alone is not taken as an edit; the spin's report is sent to the composite
    // as a user's change would send it, setting green to 0x80 beside red 0xFF: 0x0080FF.
    composite->OnMessage(CColorPalette::kGreenId, kNotifySpinValue, 0x80, 0);
    expectShows(0x0080FF);
    composite->GetHexEdit()->SetEditText(L"336699");
    composite->OnMessage(CColorPalette::kHexId, kNotifyEditClosed, 0, 0);
    expectShows(0x996633);
    // Five digits, letters that are not hex, and seven digits are each refused, leaving 0x996633.
    for (const wchar_t* bad : {L"33669", L"zz0000", L"3366991"}) {
        composite->GetHexEdit()->SetEditText(bad);
        composite->OnMessage(CColorPalette::kHexId, kNotifyEditClosed, 0, 0);
        EXPECT_EQ(composite->GetSelectColor(), 0x996633u) << bad;
    }
    const size_t reports = dialog->With(kNotifyColourPicked).size();
    // Setting the colour in code updates the parts (low byte 0x56 into spin 0) but sends no
    // report.
    composite->SetSelectColor(0x123456);
    EXPECT_EQ(composite->GetSpin(0)->GetValue(), 0x56);
    EXPECT_EQ(dialog->With(kNotifyColourPicked).size(), reports); // the program's own setting
}

} // namespace
} // namespace VellumUI::Testing

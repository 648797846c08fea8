// The gallery's third page: the colour and DPI pickers of the toolkit that
// the program does not use. The composite colour picker, its hue and
// saturation field on its own, the preset swatch row, DPI cells checked
// one per group and the download button at three stages.
#include "toolkit/device/CColorPalette.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/Pickers.h"
#include "toolkit/device/UpgradeButton.h"
#include "toolkit/gallery/Gallery.h"

#include <string>

namespace VellumUI::Gallery {

namespace {

constexpr int kTitleGap = 24;
constexpr int kCaptionHeight = 16;
// The field: a degree of hue a pixel across, a percent of saturation down.
constexpr int kFieldWidth = 361;
constexpr int kFieldHeight = 101;
constexpr std::uint32_t kPickedColour = 0x3399FF; // a colorref: orange

void Composite(Builder& b) {
    RegisterDeviceControls();
    const Rect& a = b.Area();
    const int top = a.top + kTitleGap;
    if (auto* picker = b.Make<CColorPalette>(CColorPalette::kClassName,
                                             {a.left, top, a.left + 320, top + 300})) {
        picker->SetThumbImage(L"img_palette_thumb.png");
        picker->SetTextColor(0xFFE0E0E0);
        picker->SetSelectColor(kPickedColour);
    }
}

void Field(Builder& b) {
    RegisterDeviceControls();
    const Rect& a = b.Area();
    const int top = a.top + kTitleGap;
    // The field and the brightness bar below it.
    if (auto* field = b.Make<MPalette>(MPalette::kClassName,
                                       {a.left, top, a.left + kFieldWidth, top + 141})) {
        field->SetThumbImage(L"img_palette_thumb.png");
        field->SetPalletHeight(kFieldHeight);
        field->SetSelectColor(kPickedColour);
    }
    const int rowTop = top + 170;
    b.Caption(L"preset swatches", {a.left, rowTop, a.left + 200, rowTop + kCaptionHeight});
    if (auto* row = b.Make<CColorSelect>(CColorSelect::kClassName,
                                         {a.left, rowTop + 20, a.left + 320, rowTop + 50})) {
        row->SetColorIndex(2);
    }
}

void Cells(Builder& b) {
    RegisterDeviceControls();
    const Rect& a = b.Area();
    const int top = a.top + kTitleGap;
    // Two groups: one cell checked in each.
    const std::uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    for (int i = 0; i < 5; ++i) {
        const int left = a.left + i * 70;
        auto* cell = b.Make<DPIControl>(DPIControl::kClassName, {left, top, left + 60, top + 40});
        if (!cell) {
            continue;
        }
        cell->SetGroupName(i < 3 ? L"gallery dpi a" : L"gallery dpi b");
        cell->SetColor(colours[i]);
        cell->SetDPIValue(800 * (i + 1));
        cell->SetCheck(i == 1 || i == 4);
    }
    const int buttonTop = top + 70;
    const int stages[] = {0, 40, 100};
    for (int i = 0; i < 3; ++i) {
        const int left = a.left + i * 120;
        b.Caption(std::to_wstring(stages[i]) + L" %",
                  {left, buttonTop, left + 100, buttonTop + kCaptionHeight});
        if (auto* download = b.Make<DownloadButton>(
                DownloadButton::kClassName, {left, buttonTop + 20, left + 100, buttonTop + 60},
                L"Download")) {
            download->SetImage(L"btn_apply.png", 4);
            download->SetDownloadProcess(stages[i]);
        }
    }
}

const SectionRegistrar kPickerPageSections[] = {
    SectionRegistrar({L"Colour picker", 300, {20, 20, 360, 360}, Composite, kPickerPage}),
    SectionRegistrar(
        {L"Hue and saturation field, swatches", 310, {400, 50, 800, 300}, Field, kPickerPage}),
    SectionRegistrar(
        {L"DPI cells and download button", 320, {840, 50, 1260, 300}, Cells, kPickerPage}),
};

} // namespace

} // namespace VellumUI::Gallery

// The light page: the effect list, the keyboard view with its previews and
// the settings panel under it. Which groups of the panel show depends on the
// effect (the light page's handlers set it); groups that never show together
// may share a place.
#include "app/ui/layout/LightPageIds.h"
#include "app/ui/layout/MainLayout.h"

#include <array>

namespace Quillon {
namespace {

namespace Id = LightPageId;

constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;
constexpr unsigned L_ = kLightPage;
constexpr int kSwatch = 30; // colour and direction buttons are 30 x 30
constexpr int kStep = 35;   // ... placed every 35 px

// Places a 30 x 30 button in a row of buttons spaced 35 px apart: index moves it right from x, and
// y is an offset from the far edge (the table passes negative values). For example, Swatch(620,
// -222, 3) gives a box whose left is Near(725) and whose top is Far(-222).
constexpr Place Swatch(int x, int y, int index) {
    return Box(Near(x + kStep * index), Far(y), kSwatch, kSwatch);
}
constexpr Place Label(int x, int y, int width = 160) {
    return At(Near(x), Far(y), Near(x + width), Far(y + 30));
}
// A slider track 243 wide and 50 high. Its rows pass x five pixels left of their label's column,
// so Slider(345, -225) spans Near(345) to Near(588) and Far(-225) to Far(-175), just under a label
// at -255.
constexpr Place Slider(int x, int y) {
    return At(Near(x), Far(y), Near(x + 243), Far(y + 50));
}
// A light page text row. The role is left at ControlSpec's default, and visible = false lets a
// label of a group the effect hides start hidden.
constexpr ControlSpec Text(unsigned id, int textId, Place place, bool visible = true) {
    return {.id = id,
            .className = L"MText",
            .parent = L_,
            .textId = textId,
            .place = place,
            .visible = visible};
}
// A colour button of a group. frames is 4 only when a skin is given and 0 otherwise, so plain
// swatches carry just their colour. The first button of palettes 1 and 3 instead pairs the
// btn_colorful.png skin with kNoColour.
constexpr ControlSpec Colour(unsigned id, std::uint32_t colour, const wchar_t* group, Place place,
                             const wchar_t* skin = nullptr) {
    return {.id = id,
            .className = L"CColorButton",
            .role = I,
            .parent = L_,
            .skin = skin,
            .frames = skin ? 4 : 0,
            .colour = colour,
            .group = group,
            .place = place};
}
// A direction radio in a fixed row at x 365, y -55, with index 0 to 3 giving lefts of 365, 400,
// 435 and 470. The table puts left and right in one group and top and bottom in another, so each
// pair is chosen on its own.
constexpr ControlSpec Direction(unsigned id, const wchar_t* skin, const wchar_t* group, int index) {
    return {.id = id,
            .className = L"CRadioButton",
            .role = I,
            .parent = L_,
            .skin = skin,
            .frames = 8,
            .group = group,
            .place = Swatch(365, -55, index)};
}
// A colour byte typed in beside its slider.
constexpr ControlSpec ColourField(unsigned id, int top) {
    // A 50 x 26 field at x 1205, right of the sliders that end at 1200. The table passes tops of
    // -268, -233 and -198, each 2 px below its slider's top of -270, -235 and -200.
    return {.id = id,
            .className = L"MEdit",
            .role = I,
            .parent = L_,
            .skin = L"img_edit.png",
            .frames = 4,
            .place = At(Near(1205), Far(top), Near(1255), Far(top + 26))};
}
// Takes the row by value and returns the copy with visible cleared, so it can wrap any builder's
// result inside a constant expression.
constexpr ControlSpec Hidden(ControlSpec c) {
    c.visible = false;
    return c;
}
// A slider with the single-frame track skin. visible is false for the music rows, which the effect
// shows later.
constexpr ControlSpec SliderRow(unsigned id, Place place, bool visible = true) {
    return {.id = id,
            .className = L"MSlider",
            .role = I,
            .parent = L_,
            .skin = L"img_slider_back.png",
            .frames = 1,
            .place = place,
            .visible = visible};
}
// A drop-down list with the four-frame combo skin; the music rows pass visible = false.
constexpr ControlSpec Combo(unsigned id, Place place, bool visible = true) {
    return {.id = id,
            .className = L"MComboBox",
            .role = I,
            .parent = L_,
            .skin = L"img_combobox.png",
            .frames = 4,
            .place = place,
            .visible = visible};
}

// The seven colours most groups offer: red, green, blue, yellow, magenta,
// cyan, white (0x00BBGGRR).
constexpr std::uint32_t kRed = 255, kGreen = 65280, kBlue = 0xFF0000, kYellow = 0xFFFF,
                        kMagenta = 0xFF00FF, kCyan = 0xFFFF00, kWhite = 0xFFFFFF;

// Effect settings: column A for brightness, speed and direction, column B
// for the three colour groups, column C for the per-key colour editor.
constexpr int kColumnA = 350, kColumnB = 620, kColumnC = 920;

// Main rows of the page; the area rows are appended after them by Join. Several rows share one
// place on purpose: the foreground and background labels and lists both sit at column A, -255 and
// -225, over the brightness label and slider, and the area blocks sit in the same columns. A
// change of place or order here must keep each such set to effects that never show together.
constexpr ControlSpec kLight[] = {
    {.id = Id::kPanel,
     .className = L"CArea",
     .parent = L_,
     .place = At(Near(80), Near(50), Near(320), Far(-1))},
    {.id = Id::kModeList,
     .className = L"DListBox",
     .role = I,
     .parent = L_,
     .place = At(Near(80), Near(50), Near(320), Far(-1)),
     .nameId = 1603},
    // Its rect comes from the keyboard's layout file.
    {.id = Id::kView, .className = L"KeyboardCtrl", .role = I, .parent = L_, .nameId = 304},
    {.id = Id::kSettingsPanel,
     .className = L"CArea",
     .parent = L_,
     .place = At(Near(330), Far(-280), Far(-10), Far(-1))},
    Text(Id::kBrightnessLabel, 82, Label(kColumnA, -255)),
    Named(SliderRow(Id::kBrightness, Slider(kColumnA - 5, -225)), 82),
    Text(Id::kSpeedLabel, 83, Label(kColumnA, -175)),
    Named(SliderRow(Id::kSpeed, Slider(kColumnA - 5, -145)), 83),
    Text(Id::kDirectionLabel, 85, Label(kColumnA, -85)),
    Named(Direction(Id::kLeft, L"btn_direction_left.png", L"IDC_LIGHT_STC_DIRECTION1", 0), 1605),
    Named(Direction(Id::kRight, L"btn_direction_right.png", L"IDC_LIGHT_STC_DIRECTION1", 1), 1606),
    Named(Direction(Id::kTop, L"btn_direction_top.png", L"IDC_LIGHT_STC_DIRECTION2", 2), 1607),
    Named(Direction(Id::kBottom, L"btn_direction_bottom.png", L"IDC_LIGHT_STC_DIRECTION2", 3),
          1609),

    Text(Id::kPalette1Label, 89, Label(kColumnB, -255)),
    Colour(Id::kPalette1First, kNoColour, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 0),
           L"btn_colorful.png"),
    Colour(Id::kPalette1First + 1, kRed, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 1)),
    Colour(Id::kPalette1First + 2, kGreen, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 2)),
    Colour(Id::kPalette1First + 3, kBlue, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 3)),
    Colour(Id::kPalette1First + 4, kYellow, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 4)),
    Colour(Id::kPalette1First + 5, kMagenta, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 5)),
    Colour(Id::kPalette1First + 6, kCyan, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 6)),
    Colour(Id::kPalette1First + 7, kWhite, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 7)),
    Text(Id::kPalette2Label, 89, Label(kColumnB, -180)),
    Colour(Id::kPalette2First, 0, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 0)),
    Colour(Id::kPalette2First + 1, kRed, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 1)),
    Colour(Id::kPalette2First + 2, kGreen, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 2)),
    Colour(Id::kPalette2First + 3, kBlue, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 3)),
    Colour(Id::kPalette2First + 4, kYellow, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 4)),
    Colour(Id::kPalette2First + 5, kMagenta, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 5)),
    Colour(Id::kPalette2First + 6, kCyan, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 6)),
    Colour(Id::kPalette2First + 7, kWhite, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 7)),
    Text(Id::kPalette3Label, 89, Label(kColumnB, -105)),
    Colour(Id::kPalette3First, kNoColour, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 0),
           L"btn_colorful.png"),
    Colour(Id::kPalette3First + 1, kRed, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 1)),
    Colour(Id::kPalette3First + 2, kGreen, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 2)),
    Colour(Id::kPalette3First + 3, kBlue, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 3)),
    Colour(Id::kPalette3First + 4, kYellow, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 4)),
    Colour(Id::kPalette3First + 5, kMagenta, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 5)),
    Colour(Id::kPalette3First + 6, kCyan, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 6)),
    Colour(Id::kPalette3First + 7, kWhite, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 7)),

    // Per-key colour editor.
    {.id = Id::kEditorPanel,
     .className = L"CArea",
     .parent = L_,
     .place = At(Near(kColumnC - 10), Far(-275), Far(-15), Far(-5))},
    {.id = Id::kColourPalette,
     .className = L"CirclePalette",
     .role = I,
     .parent = L_,
     .skin = L"img_circlepalette.png",
     .frames = 1,
     .place = Box(Near(kColumnC), Far(-270), 130, 130),
     .nameId = 1604},
    {.id = Id::kRedLabel,
     .className = L"MText",
     .parent = L_,
     .literal = L"R",
     .place = Label(1060, -270, 15)},
    {.id = Id::kGreenLabel,
     .className = L"MText",
     .parent = L_,
     .literal = L"G",
     .place = Label(1060, -235, 15)},
    {.id = Id::kBlueLabel,
     .className = L"MText",
     .parent = L_,
     .literal = L"B",
     .place = Label(1060, -200, 15)},
    Named(SliderRow(Id::kRedSlider, At(Near(1080), Far(-270), Near(1200), Far(-240))), 112),
    Named(SliderRow(Id::kGreenSlider, At(Near(1080), Far(-235), Near(1200), Far(-205))), 115),
    Named(SliderRow(Id::kBlueSlider, At(Near(1080), Far(-200), Near(1200), Far(-170))), 118),
    Named(ColourField(Id::kRedField, -268), 112),
    Named(ColourField(Id::kGreenField, -233), 115),
    Named(ColourField(Id::kBlueField, -198), 118),
    Colour(Id::kSwatch, kRed, L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR", Swatch(1060, -160, 0)),
    {.id = Id::kColourful,
     .className = L"CCheckButton",
     .role = I,
     .parent = L_,
     .skin = L"btn_checkbox.png",
     .frames = 8,
     .textId = 90,
     .place = At(Near(1100), Far(-160), Near(1255), Far(-130))},
    Text(Id::kColourSetLabel, 91, Label(kColumnC, -125, 130)),
    Named(Combo(Id::kColourSetSelector, At(Near(1060), Far(-125), Near(1170), Far(-93))), 91),
    {.id = Id::kApply,
     .className = L"MButton",
     .role = I,
     .parent = L_,
     .skin = L"btn_apply.png",
     .frames = 4,
     .textId = 87,
     .place = At(Near(1180), Far(-125), Near(1255), Far(-93))},
    Colour(Id::kPresetFirst, 0, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 0)),
    Colour(Id::kPresetFirst + 1, kRed, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 1)),
    Colour(Id::kPresetFirst + 2, kGreen, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 2)),
    Colour(Id::kPresetFirst + 3, kBlue, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 3)),
    Colour(Id::kPresetFirst + 4, kYellow, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 4)),
    Colour(Id::kPresetFirst + 5, kMagenta, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 5)),
    Colour(Id::kPresetFirst + 6, kCyan, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 6)),
    Colour(Id::kPresetFirst + 7, kWhite, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 7)),
    Colour(Id::kPresetFirst + 8, 0, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 8)),

    // Music layers in column A and music level settings in columns B and
    // C, hidden until the music effect shows them.
    Text(Id::kForegroundLabel, 100, Label(kColumnA, -255), false),
    Combo(Id::kForeground, At(Near(kColumnA), Far(-225), Near(kColumnA + 200), Far(-187)), false),
    Text(Id::kAmplitudeLabel, 102, Label(kColumnA, -180), false),
    SliderRow(Id::kAmplitude, Slider(kColumnA - 5, -150), false),
    Text(Id::kBackgroundLabel, 104, Label(kColumnA, -255), false),
    Combo(Id::kBackground, At(Near(kColumnA), Far(-225), Near(kColumnA + 200), Far(-187)), false),
    Text(Id::kBackgroundBrightnessLabel, 105, Label(kColumnA, -180), false),
    SliderRow(Id::kBackgroundBrightness, Slider(kColumnA - 5, -150), false),
    Text(Id::kMusicEffectLabel, 100, Label(kColumnB, -255), false),
    Combo(Id::kMusicEffect, At(Near(kColumnB), Far(-225), Near(kColumnB + 200), Far(-187)), false),
    Text(Id::kSensitivityLabel, 103, Label(kColumnB, -180), false),
    SliderRow(Id::kSensitivity, Slider(kColumnB - 5, -150), false),
    Text(Id::kPollIntervalLabel, 104, Label(kColumnB + 250, -255), false),
    Combo(Id::kPollInterval, At(Near(kColumnB + 250), Far(-225), Near(kColumnB + 400), Far(-187)),
          false),
    Text(Id::kMusicColourLabel, 89, Label(kColumnB + 250, -180), false),
    Hidden(Colour(Id::kMusicColourFirst, kRed, L"IDC_LIGHT_STC_MUSICCOLORS",
                  Swatch(kColumnB + 250, -147, 0))),
    Hidden(Colour(Id::kMusicColourFirst + 1, kGreen, L"IDC_LIGHT_STC_MUSICCOLORS",
                  Swatch(kColumnB + 250, -147, 1))),
    Hidden(Colour(Id::kMusicColourFirst + 2, kBlue, L"IDC_LIGHT_STC_MUSICCOLORS",
                  Swatch(kColumnB + 250, -147, 2))),
    Hidden(Colour(Id::kMusicColourFirst + 3, kYellow, L"IDC_LIGHT_STC_MUSICCOLORS",
                  Swatch(kColumnB + 250, -147, 3))),
    Hidden(Colour(Id::kMusicColourFirst + 4, kMagenta, L"IDC_LIGHT_STC_MUSICCOLORS",
                  Swatch(kColumnB + 250, -147, 4))),
    Hidden(Colour(Id::kMusicColourFirst + 5, kCyan, L"IDC_LIGHT_STC_MUSICCOLORS",
                  Swatch(kColumnB + 250, -147, 5))),
    Hidden(Colour(Id::kMusicColourFirst + 6, kWhite, L"IDC_LIGHT_STC_MUSICCOLORS",
                  Swatch(kColumnB + 250, -147, 6))),
};

// Custom area colours: six areas of a label and seven buttons, two rows of
// three blocks.
constexpr int kAreaLabels[kLightAreas] = {541, 542, 543, 544, 545, 546};
// Each area has its own group name, so a choice in one area's buttons is kept apart from the other
// five.
constexpr const wchar_t* kAreaGroups[kLightAreas] = {
    L"IDC_LIGHT_CUSTOM_STC_AREA1", L"IDC_LIGHT_CUSTOM_STC_AREA2", L"IDC_LIGHT_CUSTOM_STC_AREA3",
    L"IDC_LIGHT_CUSTOM_STC_AREA4", L"IDC_LIGHT_CUSTOM_STC_AREA5", L"IDC_LIGHT_CUSTOM_STC_AREA6"};
// clang-format off
constexpr std::uint32_t kAreaColours[kLightAreas][kAreaEntries] = {
    {kRed, kGreen, kBlue, kMagenta, kYellow, kCyan, kWhite},
    {kRed, kGreen, kBlue, kYellow, kMagenta, 0xFFE100, kWhite},
    {kRed, kGreen, 0xE10000, kYellow, 0xFF00E1, kCyan, kWhite},
    {kRed, kGreen, 0xE10000, kYellow, kMagenta, kCyan, kWhite},
    {kRed, kGreen, kBlue, kYellow, kMagenta, kCyan, kWhite},
    {kRed, kGreen, kBlue, kMagenta, kYellow, kCyan, kWhite},
};
// clang-format on

// Each area is its label, then its buttons.
constexpr std::size_t kAreaRows = Id::kAreaLast - Id::kAreaFirst + 1;

// Builds the six area blocks at compile time in two rows of three. With x = 350 + 300 * (area %
// 3), lefts are 350, 650 and 950. Areas 0 to 2 use y -255 and areas 3 to 5 use -135, with buttons
// 35 below the label. For example, area 4 has x 650 and y -135, and its button b is placed at
// Swatch(650, -100, b).
constexpr std::array<ControlSpec, kAreaRows> MakeAreaRows() {
    // Value-initialised so the array is usable in a constant expression; any slot the loop does
    // not reach keeps a default ControlSpec.
    std::array<ControlSpec, kAreaRows> rows{};
    for (int area = 0; area < kLightAreas; ++area) {
        const int x = kColumnA + 300 * (area % 3);
        const int y = area < 3 ? -255 : -135;
        // The slot follows the control id: each area's label sits at its id minus kAreaFirst, and
        // its buttons fill the next slots. This holds only while AreaLabel and AreaButton number
        // every area as its label id followed by its button ids, all within kAreaFirst to
        // kAreaLast.
        const std::size_t first = Id::AreaLabel(area) - Id::kAreaFirst;
        rows[first] = Text(Id::AreaLabel(area), kAreaLabels[area], Label(x, y, 200), false);
        for (int button = 0; button < kAreaEntries; ++button) {
            // first + 1 + button: button 0 goes just after the label. kAreaColours[area] supplies
            // that area's own colour order.
            rows[first + 1 + button] =
                Hidden(Colour(Id::AreaButton(area, button), kAreaColours[area][button],
                              kAreaGroups[area], Swatch(x, y + 35, button)));
        }
    }
    return rows;
}

// Evaluated once at compile time; a slot index outside kAreaRows fails the build here instead of
// at run time.
constexpr auto kAreas = MakeAreaRows();

// Concatenates the built-in array a with the std::array b into one std::array of A + B rows, with
// a first. The page needs a single contiguous range for one span.
template <std::size_t A, std::size_t B>
constexpr std::array<ControlSpec, A + B> Join(const ControlSpec (&a)[A],
                                              const std::array<ControlSpec, B>& b) {
    std::array<ControlSpec, A + B> all{};
    for (std::size_t i = 0; i < A; ++i)
        all[i] = a[i];
    for (std::size_t i = 0; i < B; ++i)
        all[A + i] = b[i];
    return all;
}

// Has static storage, so the span LightPageLayout hands out refers to data that lives for the
// whole program.
constexpr auto kLightAll = Join(kLight, kAreas);

} // namespace

std::span<const ControlSpec> LightPageLayout() {
    // Returns all light page rows: the main table first, then the six area blocks in area order.
    return kLightAll;
}

} // namespace Quillon

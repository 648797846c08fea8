// The light page: the effect list, the keyboard view with its previews and
// the settings panel under it. Which groups of the panel show depends on the
// effect (the light page's handlers set it); groups that never show together
// may share a place.
#include "app/ui/layout/MainLayout.h"

#include <array>

namespace Quillon {
namespace {

constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;
constexpr unsigned L_ = kLightPage;
constexpr int kSwatch = 30; // colour and direction buttons are 30 x 30
constexpr int kStep = 35;   // ... placed every 35 px

constexpr Place Swatch(int x, int y, int index) {
    return Box(Near(x + kStep * index), Far(y), kSwatch, kSwatch);
}
constexpr Place Label(int x, int y, int width = 160) {
    return At(Near(x), Far(y), Near(x + width), Far(y + 30));
}
constexpr Place Slider(int x, int y) {
    return At(Near(x), Far(y), Near(x + 243), Far(y + 50));
}
constexpr ControlSpec Text(unsigned id, int textId, Place place, bool visible = true) {
    return {id, L"MText", P,         L_,      nullptr, 0,      textId,
            0,  nullptr,  kNoColour, nullptr, place,   visible};
}
constexpr ControlSpec Colour(unsigned id, std::uint32_t colour, const wchar_t* group, Place place,
                             const wchar_t* skin = nullptr) {
    return {id, L"CColorButton", I, L_, skin, skin ? 4 : 0, 0, 0, nullptr, colour, group, place};
}
constexpr ControlSpec Hidden(ControlSpec c) {
    c.visible = false;
    return c;
}
constexpr ControlSpec SliderRow(unsigned id, Place place, bool visible = true) {
    return {id,        L"MSlider", I,     L_,     L"img_slider_back.png", 1, 0, 0, nullptr,
            kNoColour, nullptr,    place, visible};
}
constexpr ControlSpec Combo(unsigned id, Place place, bool visible = true) {
    return {id,        L"MComboBox", I,     L_,     L"img_combobox.png", 4, 0, 0, nullptr,
            kNoColour, nullptr,      place, visible};
}

// The seven colours most groups offer: red, green, blue, yellow, magenta,
// cyan, white (0x00BBGGRR).
constexpr std::uint32_t kRed = 255, kGreen = 65280, kBlue = 0xFF0000, kYellow = 0xFFFF,
                        kMagenta = 0xFF00FF, kCyan = 0xFFFF00, kWhite = 0xFFFFFF;

// Effect settings: column A for brightness, speed and direction, column B
// for the three colour groups, column C for the per-key colour editor.
constexpr int kColumnA = 350, kColumnB = 620, kColumnC = 920;

// clang-format off
constexpr ControlSpec kLight[] = {
    {70, L"CArea", P, L_, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Near(320), Far(-1))},
    {71, L"DListBox", I, L_, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Near(320), Far(-1))},
    // Its rect comes from the keyboard's layout file.
    {72, L"KeyboardCtrl", I, L_, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr, kUnplaced},
    {73, L"CArea", P, L_, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(330), Far(-280), Far(-10), Far(-1))},
    Text(74, 82, Label(kColumnA, -255)),
    SliderRow(75, Slider(kColumnA - 5, -225)),
    Text(76, 83, Label(kColumnA, -175)),
    SliderRow(77, Slider(kColumnA - 5, -145)),
    Text(78, 85, Label(kColumnA, -85)),
    {79, L"CRadioButton", I, L_, L"btn_direction_left.png", 8, 0, 0, nullptr, kNoColour,
     L"IDC_LIGHT_STC_DIRECTION1", Swatch(365, -55, 0)},
    {80, L"CRadioButton", I, L_, L"btn_direction_right.png", 8, 0, 0, nullptr, kNoColour,
     L"IDC_LIGHT_STC_DIRECTION1", Swatch(365, -55, 1)},
    {81, L"CRadioButton", I, L_, L"btn_direction_top.png", 8, 0, 0, nullptr, kNoColour,
     L"IDC_LIGHT_STC_DIRECTION2", Swatch(365, -55, 2)},
    {82, L"CRadioButton", I, L_, L"btn_direction_bottom.png", 8, 0, 0, nullptr, kNoColour,
     L"IDC_LIGHT_STC_DIRECTION2", Swatch(365, -55, 3)},

    Text(83, 89, Label(kColumnB, -255)),
    Colour(84, kNoColour, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 0), L"btn_colorful.png"),
    Colour(85, kRed, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 1)),
    Colour(86, kGreen, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 2)),
    Colour(87, kBlue, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 3)),
    Colour(88, kYellow, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 4)),
    Colour(89, kMagenta, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 5)),
    Colour(90, kCyan, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 6)),
    Colour(91, kWhite, L"IDC_LIGHT_STC_COLORS", Swatch(kColumnB, -222, 7)),
    Text(92, 89, Label(kColumnB, -180)),
    Colour(93, 0, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 0)),
    Colour(94, kRed, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 1)),
    Colour(95, kGreen, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 2)),
    Colour(96, kBlue, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 3)),
    Colour(97, kYellow, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 4)),
    Colour(98, kMagenta, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 5)),
    Colour(99, kCyan, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 6)),
    Colour(100, kWhite, L"IDC_LIGHT_STC_COLORSS", Swatch(kColumnB, -147, 7)),
    Text(101, 89, Label(kColumnB, -105)),
    Colour(102, kNoColour, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 0), L"btn_colorful.png"),
    Colour(103, kRed, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 1)),
    Colour(104, kGreen, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 2)),
    Colour(105, kBlue, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 3)),
    Colour(106, kYellow, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 4)),
    Colour(107, kMagenta, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 5)),
    Colour(108, kCyan, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 6)),
    Colour(109, kWhite, L"IDC_LIGHT_STC_COLORSSS", Swatch(kColumnB, -72, 7)),

    // Per-key colour editor.
    {115, L"CArea", P, L_, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(kColumnC - 10), Far(-275), Far(-15), Far(-5))},
    {116, L"CirclePalette", I, L_, L"img_circlepalette.png", 1, 0, 0, nullptr, kNoColour, nullptr,
     Box(Near(kColumnC), Far(-270), 130, 130)},
    {117, L"MText", P, L_, nullptr, 0, 0, 0, L"R", kNoColour, nullptr, Label(1060, -270, 15)},
    {118, L"MText", P, L_, nullptr, 0, 0, 0, L"G", kNoColour, nullptr, Label(1060, -235, 15)},
    {119, L"MText", P, L_, nullptr, 0, 0, 0, L"B", kNoColour, nullptr, Label(1060, -200, 15)},
    SliderRow(120, At(Near(1080), Far(-270), Near(1200), Far(-240))),
    SliderRow(121, At(Near(1080), Far(-235), Near(1200), Far(-205))),
    SliderRow(122, At(Near(1080), Far(-200), Near(1200), Far(-170))),
    {123, L"MEdit", I, L_, L"img_edit.png", 4, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(1205), Far(-268), Near(1255), Far(-242))},
    {124, L"MEdit", I, L_, L"img_edit.png", 4, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(1205), Far(-233), Near(1255), Far(-207))},
    {125, L"MEdit", I, L_, L"img_edit.png", 4, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(1205), Far(-198), Near(1255), Far(-172))},
    Colour(112, kRed, L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR", Swatch(1060, -160, 0)),
    {113, L"CCheckButton", I, L_, L"btn_checkbox.png", 8, 90, 0, nullptr, kNoColour, nullptr,
     At(Near(1100), Far(-160), Near(1255), Far(-130))},
    Text(114, 91, Label(kColumnC, -125, 130)),
    Combo(110, At(Near(1060), Far(-125), Near(1170), Far(-93))),
    {111, L"MButton", I, L_, L"btn_apply.png", 4, 87, 0, nullptr, kNoColour, nullptr,
     At(Near(1180), Far(-125), Near(1255), Far(-93))},
    Colour(126, 0, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 0)),
    Colour(127, kRed, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 1)),
    Colour(128, kGreen, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 2)),
    Colour(129, kBlue, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 3)),
    Colour(130, kYellow, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 4)),
    Colour(131, kMagenta, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 5)),
    Colour(132, kCyan, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 6)),
    Colour(133, kWhite, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 7)),
    Colour(134, 0, L"IDC_LIGHT_STC_DEFAULTCOLOR", Swatch(kColumnC, -80, 8)),

    // Music layers in column A and music level settings in columns B and
    // C, hidden until the music effect shows them.
    Text(135, 100, Label(kColumnA, -255), false),
    Combo(136, At(Near(kColumnA), Far(-225), Near(kColumnA + 200), Far(-187)), false),
    Text(137, 102, Label(kColumnA, -180), false),
    SliderRow(138, Slider(kColumnA - 5, -150), false),
    Text(139, 104, Label(kColumnA, -255), false),
    Combo(140, At(Near(kColumnA), Far(-225), Near(kColumnA + 200), Far(-187)), false),
    Text(141, 105, Label(kColumnA, -180), false),
    SliderRow(142, Slider(kColumnA - 5, -150), false),
    Text(143, 100, Label(kColumnB, -255), false),
    Combo(144, At(Near(kColumnB), Far(-225), Near(kColumnB + 200), Far(-187)), false),
    Text(145, 103, Label(kColumnB, -180), false),
    SliderRow(146, Slider(kColumnB - 5, -150), false),
    Text(147, 104, Label(kColumnB + 250, -255), false),
    Combo(148, At(Near(kColumnB + 250), Far(-225), Near(kColumnB + 400), Far(-187)), false),
    Text(149, 89, Label(kColumnB + 250, -180), false),
    Hidden(Colour(150, kRed, L"IDC_LIGHT_STC_MUSICCOLORS", Swatch(kColumnB + 250, -147, 0))),
    Hidden(Colour(151, kGreen, L"IDC_LIGHT_STC_MUSICCOLORS", Swatch(kColumnB + 250, -147, 1))),
    Hidden(Colour(152, kBlue, L"IDC_LIGHT_STC_MUSICCOLORS", Swatch(kColumnB + 250, -147, 2))),
    Hidden(Colour(153, kYellow, L"IDC_LIGHT_STC_MUSICCOLORS", Swatch(kColumnB + 250, -147, 3))),
    Hidden(Colour(154, kMagenta, L"IDC_LIGHT_STC_MUSICCOLORS", Swatch(kColumnB + 250, -147, 4))),
    Hidden(Colour(155, kCyan, L"IDC_LIGHT_STC_MUSICCOLORS", Swatch(kColumnB + 250, -147, 5))),
    Hidden(Colour(156, kWhite, L"IDC_LIGHT_STC_MUSICCOLORS", Swatch(kColumnB + 250, -147, 6))),
};

// Custom area colours: six areas of a label and seven buttons, two rows of
// three blocks.
constexpr int kAreaLabels[6] = {541, 542, 543, 544, 545, 546};
constexpr const wchar_t* kAreaGroups[6] = {
    L"IDC_LIGHT_CUSTOM_STC_AREA1", L"IDC_LIGHT_CUSTOM_STC_AREA2", L"IDC_LIGHT_CUSTOM_STC_AREA3",
    L"IDC_LIGHT_CUSTOM_STC_AREA4", L"IDC_LIGHT_CUSTOM_STC_AREA5", L"IDC_LIGHT_CUSTOM_STC_AREA6"};
constexpr std::uint32_t kAreaColours[6][7] = {
    {kRed, kGreen, kBlue, kMagenta, kYellow, kCyan, kWhite},
    {kRed, kGreen, kBlue, kYellow, kMagenta, 0xFFE100, kWhite},
    {kRed, kGreen, 0xE10000, kYellow, 0xFF00E1, kCyan, kWhite},
    {kRed, kGreen, 0xE10000, kYellow, kMagenta, kCyan, kWhite},
    {kRed, kGreen, kBlue, kYellow, kMagenta, kCyan, kWhite},
    {kRed, kGreen, kBlue, kMagenta, kYellow, kCyan, kWhite},
};
// clang-format on

constexpr unsigned kFirstAreaId = 157; // label, then its seven buttons
constexpr int kAreaIdsEach = 8;
constexpr std::size_t kAreaRows = 6 * kAreaIdsEach;

constexpr std::array<ControlSpec, kAreaRows> MakeAreaRows() {
    std::array<ControlSpec, kAreaRows> rows{};
    for (int area = 0; area < 6; ++area) {
        const int x = kColumnA + 300 * (area % 3);
        const int y = area < 3 ? -255 : -135;
        const unsigned first = kFirstAreaId + area * kAreaIdsEach;
        rows[area * kAreaIdsEach] = Text(first, kAreaLabels[area], Label(x, y, 200), false);
        for (int button = 0; button < 7; ++button) {
            rows[area * kAreaIdsEach + 1 + button] =
                Hidden(Colour(first + 1 + button, kAreaColours[area][button], kAreaGroups[area],
                              Swatch(x, y + 35, button)));
        }
    }
    return rows;
}

constexpr auto kAreas = MakeAreaRows();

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

constexpr auto kLightAll = Join(kLight, kAreas);

} // namespace

std::span<const ControlSpec> LightPageLayout() {
    return kLightAll;
}

} // namespace Quillon

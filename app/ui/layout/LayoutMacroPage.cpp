// The macro page: the macro list, the recording settings, the step list and
// its buttons.
#include "app/ui/layout/MainLayout.h"
#include "toolkit/device/CRecordList.h"

namespace Quillon {
namespace {

constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;
constexpr unsigned M = kMacroPage;
// Edit boxes show light grey text (ARGB).
constexpr std::uint32_t kEditText = 0xFFE6E6E6;

constexpr Place Row(int x, int y, int width, int height = 32) {
    return Box(Near(x), Near(y), width, height);
}
constexpr ControlSpec Text(unsigned id, int textId, Place place) {
    return {id, L"MText", P, M, nullptr, 0, textId, 0, nullptr, kNoColour, nullptr, place};
}
constexpr ControlSpec Radio(unsigned id, int textId, const wchar_t* group, Place place) {
    return {id,      L"CRadioButton", I,     M,    L"btn_radiobox.png", 8, textId, 0,
            nullptr, kNoColour,       group, place};
}
constexpr ControlSpec Edit(unsigned id, Place place) {
    return {id, L"MEdit", I, M, L"img_edit.png", 4, 0, 0, nullptr, kEditText, nullptr, place};
}
constexpr ControlSpec Passive(ControlSpec c) {
    c.role = Role::Passive;
    return c;
}
constexpr ControlSpec Hidden(ControlSpec c) {
    c.visible = false;
    return c;
}
constexpr ControlSpec Button(unsigned id, int textId, Place place, bool visible = true) {
    return {id,      L"MButton", I,       M,     L"btn_apply.png", 4, textId, 0,
            nullptr, kNoColour,  nullptr, place, visible};
}
constexpr ControlSpec StepButton(unsigned id, const wchar_t* skin, int tipId, int index) {
    return {id, L"CImageButton", I,       M,         skin,    4,
            0,  tipId,           nullptr, kNoColour, nullptr, Row(1100 + 35 * index, 350, 30, 30)};
}

// Settings column on the left of the editor, buttons on its right.
constexpr int kSettingsX = 350, kPlayX = kSettingsX + 430, kButtonsX = 1000;
using Steps = VellumUI::CRecordList;

// clang-format off
constexpr ControlSpec kMacro[] = {
    {205, L"CArea", P, M, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Near(320), Far(-1))},
    {232, L"CArea", P, M, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(330), Near(55), Far(-10), Near(335))},
    {238, L"CArea", P, M, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(330), Near(345), Far(-10), Far(-5))},
    Text(206, 300, Row(100, 58, 200)),
    {207, L"DListBox", I, M, L"img_edit.png", 4, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(95), Near(320), Far(-1))},
    Text(208, 301, Row(kSettingsX, 60, 200)),
    // 209, 214, 215 and 228 report nothing the controller acts on: Insert
    // reads the first three, saving the play settings the last.
    // As wide as the row allows: "Antes do passo selecionado" fits.
    {209, L"MComboBox", P, M, L"img_combobox.png", 4, 0, 0, nullptr, kNoColour, nullptr,
     Row(kSettingsX, 95, 280, 38)},
    Radio(210, 304, L"MACRO_EVENT", Row(kSettingsX, 145, 180)),
    Radio(211, 305, L"MACRO_EVENT", Row(kSettingsX, 180, 180)),
    Radio(212, 306, L"MACRO_EVENT", Row(kSettingsX, 215, 180)),
    Edit(213, Row(kSettingsX + 200, 145, 200)),
    // The step editor's inputs: the key field 213 for Keyboard, shown first;
    // the delay field 214 and the mouse button list 215 when their radio is.
    Hidden(Passive(Edit(214, Row(kSettingsX + 200, 215, 100)))),
    Hidden({215, L"MComboBox", P, M, L"img_combobox.png", 4, 0, 0, nullptr, kNoColour, nullptr,
            Row(kSettingsX, 260, 200, 38)}),
    Button(216, 310, Row(kButtonsX, 60, 120)),
    Button(217, 311, Row(kButtonsX, 100, 120)),
    Button(218, 312, Row(kButtonsX, 140, 120)),
    Button(219, 31, Row(kButtonsX, 180, 120)),
    Button(220, 26, Row(kButtonsX + 130, 60, 120)),
    Button(221, 27, Row(kButtonsX + 130, 100, 120)),
    Button(222, 33, Row(kButtonsX + 130, 140, 120)),
    // The play settings column mirrors the insert column: a heading over
    // its field, then the three radios and the edit below them.
    Text(224, 316, Row(kPlayX, 60, 200)),
    Edit(223, Row(kPlayX, 95, 60)),
    Radio(225, 317, L"DELAY_TIME", Row(kPlayX, 145, 180)),
    Radio(226, 318, L"DELAY_TIME", Row(kPlayX, 180, 180)),
    Radio(227, 319, L"DELAY_TIME", Row(kPlayX, 215, 180)),
    Passive(Edit(228, Row(kPlayX, 255, 80))),
    Text(229, 320, Row(kPlayX + 90, 255, 100)),
    Button(230, 321, Row(kButtonsX + 130, 180, 120)),
    Button(231, 322, Row(kButtonsX + 130, 180, 120), false),
    Text(233, 323, Row(kSettingsX, 350, 200, 30)),
    StepButton(234, L"btn_record_time.png", 325, 0),
    StepButton(235, L"btn_record_up.png", 326, 1),
    StepButton(236, L"btn_record_down.png", 327, 2),
    StepButton(237, L"btn_record_del.png", 312, 3),
    // The step list's column headings, over its columns.
    {239, L"MText", P, M, nullptr, 0, 335, 0, nullptr, kNoColour, nullptr, Row(kSettingsX, 390, Steps::kNameRight), true, true},
    {240, L"MText", P, M, nullptr, 0, 336, 0, nullptr, kNoColour, nullptr, Row(kSettingsX + Steps::kActionLeft, 390, Steps::kActionRight - Steps::kActionLeft), true, true},
    {241, L"MText", P, M, nullptr, 0, 337, 0, nullptr, kNoColour, nullptr, Row(kSettingsX + Steps::kDelayLeft, 390, Steps::kDelayRight - Steps::kDelayLeft), true, true},
    {242, L"CRecordList", I, M, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(kSettingsX), Near(425), Far(-30), Far(-60))},
    Button(243, 329, At(Far(-160), Far(-50), Far(-30), Far(-15))),
};
// clang-format on

} // namespace

std::span<const ControlSpec> MacroPageLayout() {
    return kMacro;
}

} // namespace Quillon

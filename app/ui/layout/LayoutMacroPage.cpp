// The macro page: the macro list, the recording settings, the step list and
// its buttons.
#include "app/ui/layout/MacroPageIds.h"
#include "app/ui/layout/MainLayout.h"
#include "toolkit/device/CRecordList.h"

namespace Quillon {
namespace {

namespace Id = MacroPageId;

constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;
constexpr unsigned M = kMacroPage;
// Edit boxes show light grey text (ARGB).
constexpr std::uint32_t kEditText = 0xFFE6E6E6;

constexpr Place Row(int x, int y, int width, int height = 32) {
    return Box(Near(x), Near(y), width, height);
}
constexpr ControlSpec Text(unsigned id, int textId, Place place) {
    return {.id = id, .className = L"MText", .parent = M, .textId = textId, .place = place};
}
constexpr ControlSpec Radio(unsigned id, int textId, const wchar_t* group, Place place) {
    return {.id = id,
            .className = L"CRadioButton",
            .role = I,
            .parent = M,
            .skin = L"btn_radiobox.png",
            .frames = 8,
            .textId = textId,
            .group = group,
            .place = place};
}
constexpr ControlSpec Edit(unsigned id, Place place) {
    return {.id = id,
            .className = L"MEdit",
            .role = I,
            .parent = M,
            .skin = L"img_edit.png",
            .frames = 4,
            .colour = kEditText,
            .place = place};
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
    return {.id = id,
            .className = L"MButton",
            .role = I,
            .parent = M,
            .skin = L"btn_apply.png",
            .frames = 4,
            .textId = textId,
            .place = place,
            .visible = visible};
}
constexpr ControlSpec StepButton(unsigned id, const wchar_t* skin, int tipId, int index) {
    return {.id = id,
            .className = L"CImageButton",
            .role = I,
            .parent = M,
            .skin = skin,
            .frames = 4,
            .tipId = tipId,
            .place = Row(1100 + 35 * index, 350, 30, 30)};
}

// Settings column on the left of the editor, buttons on its right.
constexpr int kSettingsX = 350, kPlayX = kSettingsX + 430, kButtonsX = 1000;
using Steps = VellumUI::CRecordList;

constexpr ControlSpec kMacro[] = {
    {.id = Id::kListPanel,
     .className = L"CArea",
     .parent = M,
     .place = At(Near(80), Near(50), Near(320), Far(-1))},
    {.id = Id::kEditorPanel,
     .className = L"CArea",
     .parent = M,
     .place = At(Near(330), Near(55), Far(-10), Near(335))},
    {.id = Id::kStepPanel,
     .className = L"CArea",
     .parent = M,
     .place = At(Near(330), Near(345), Far(-10), Far(-5))},
    Text(Id::kListHeading, 300, Row(100, 58, 200)),
    {.id = Id::kMacroList,
     .className = L"DListBox",
     .role = I,
     .parent = M,
     .skin = L"img_edit.png",
     .frames = 4,
     .place = At(Near(80), Near(95), Near(320), Far(-1)),
     .nameId = 300},
    Text(Id::kInsertHeading, 301, Row(kSettingsX, 60, 200)),
    // The place list, the delay field, the mouse button list and the fixed
    // delay report nothing the controller acts on: Insert reads the first
    // three, saving the play settings the last.
    // As wide as the row allows: "Antes do passo selecionado" fits.
    {.id = Id::kPlaceList,
     .className = L"MComboBox",
     .parent = M,
     .skin = L"img_combobox.png",
     .frames = 4,
     .place = Row(kSettingsX, 95, 280, 38),
     .nameId = 301},
    Radio(Id::kKeyRadio, 304, L"MACRO_EVENT", Row(kSettingsX, 145, 180)),
    // A macro cannot play mouse buttons on the Q400: the mouse input is not
    // offered.
    Hidden(Radio(Id::kMouseRadio, 305, L"MACRO_EVENT", Row(kSettingsX, 180, 180))),
    Radio(Id::kDelayRadio, 306, L"MACRO_EVENT", Row(kSettingsX, 215, 180)),
    Named(Edit(Id::kKeyField, Row(kSettingsX + 200, 145, 200)), 335),
    // The step editor's inputs: the key field for Keyboard, shown first;
    // the delay field and the mouse button list when their radio is.
    Hidden(Passive(Edit(Id::kDelayField, Row(kSettingsX + 200, 215, 100)))),
    Hidden({.id = Id::kMouseButtonList,
            .className = L"MComboBox",
            .parent = M,
            .skin = L"img_combobox.png",
            .frames = 4,
            .place = Row(kSettingsX, 260, 200, 38)}),
    Button(Id::kInsertStep, 310, Row(kButtonsX, 60, 120)),
    Button(Id::kAdd, 311, Row(kButtonsX, 100, 120)),
    Button(Id::kDelete, 312, Row(kButtonsX, 140, 120)),
    Button(Id::kCopy, 31, Row(kButtonsX, 180, 120)),
    Button(Id::kImport, 26, Row(kButtonsX + 130, 60, 120)),
    Button(Id::kExport, 27, Row(kButtonsX + 130, 100, 120)),
    Button(Id::kRename, 33, Row(kButtonsX + 130, 140, 120)),
    // The play settings column mirrors the insert column: a heading over
    // its field, then the three radios and the edit below them.
    Text(Id::kPlayHeading, 316, Row(kPlayX, 60, 200)),
    Named(Edit(Id::kPlayTimes, Row(kPlayX, 95, 60)), 316),
    Radio(Id::kDelayMeasured, 317, L"DELAY_TIME", Row(kPlayX, 145, 180)),
    Radio(Id::kDelayNone, 318, L"DELAY_TIME", Row(kPlayX, 180, 180)),
    Radio(Id::kDelayFixed, 319, L"DELAY_TIME", Row(kPlayX, 215, 180)),
    Named(Passive(Edit(Id::kFixedDelay, Row(kPlayX, 255, 80))), 319),
    Text(Id::kFixedDelayUnit, 320, Row(kPlayX + 90, 255, 100)),
    Button(Id::kRecord, 321, Row(kButtonsX + 130, 180, 120)),
    Button(Id::kStop, 322, Row(kButtonsX + 130, 180, 120), false),
    Text(Id::kStepsHeading, 323, Row(kSettingsX, 350, 200, 30)),
    // The delay of a step is edited in its row; the clock button has nothing
    // to do and is not offered.
    Hidden(StepButton(Id::kStepTime, L"btn_record_time.png", 325, 0)),
    StepButton(Id::kStepUp, L"btn_record_up.png", 326, 1),
    StepButton(Id::kStepDown, L"btn_record_down.png", 327, 2),
    StepButton(Id::kStepDelete, L"btn_record_del.png", 312, 3),
    // The step list's column headings, over its columns.
    {.id = Id::kNameHeading,
     .className = L"MText",
     .parent = M,
     .textId = 335,
     .place = Row(kSettingsX, 390, Steps::kNameRight),
     .centred = true},
    {.id = Id::kActionHeading,
     .className = L"MText",
     .parent = M,
     .textId = 336,
     .place = Row(kSettingsX + Steps::kActionLeft, 390, Steps::kActionRight - Steps::kActionLeft),
     .centred = true},
    {.id = Id::kDelayHeading,
     .className = L"MText",
     .parent = M,
     .textId = 337,
     .place = Row(kSettingsX + Steps::kDelayLeft, 390, Steps::kDelayRight - Steps::kDelayLeft),
     .centred = true},
    {.id = Id::kStepList,
     .className = L"CRecordList",
     .role = I,
     .parent = M,
     .place = At(Near(kSettingsX), Near(425), Far(-30), Far(-60)),
     .nameId = 323},
    Button(Id::kSave, 329, At(Far(-160), Far(-50), Far(-30), Far(-15))),
};

} // namespace

std::span<const ControlSpec> MacroPageLayout() {
    return kMacro;
}

} // namespace Quillon

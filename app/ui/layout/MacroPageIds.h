// Control ids of the macro page: the macro list and its buttons, the step
// editor's inputs, the play settings, recording and the step list.
//
// Threads: constants only.
#pragma once

namespace Quillon::MacroPageId {
enum : unsigned {
    kListPanel = 205,
    kListHeading = 206,
    kMacroList = 207,
    // The step editor: where a step goes, which input it takes, the inputs.
    kInsertHeading = 208,
    kPlaceList = 209, // before or after the selected step
    kKeyRadio = 210,
    kMouseRadio = 211,
    kDelayRadio = 212,
    kKeyField = 213,
    kDelayField = 214,
    kMouseButtonList = 215,
    kInsertStep = 216,
    // Macro buttons.
    kAdd = 217,
    kDelete = 218,
    kCopy = 219,
    kImport = 220,
    kExport = 221,
    kRename = 222,
    // Play settings.
    kPlayTimes = 223,
    kPlayHeading = 224,
    kDelayMeasured = 225,
    kDelayNone = 226,
    kDelayFixed = 227,
    kFixedDelay = 228,
    kFixedDelayUnit = 229,
    kRecord = 230,
    kStop = 231,
    kEditorPanel = 232,
    // The step list and its buttons.
    kStepsHeading = 233,
    kStepTime = 234,
    kStepUp = 235,
    kStepDown = 236,
    kStepDelete = 237,
    kStepPanel = 238,
    kNameHeading = 239,
    kActionHeading = 240,
    kDelayHeading = 241,
    kStepList = 242,
    kSave = 243,
};

// The macro list menu's one item: paste.
inline constexpr unsigned kPasteItem = 610;

} // namespace Quillon::MacroPageId

/*
 * Builds the rows that the key and custom-key editors store, stores or clears them per key, and
 * turns stored rows back into view marks, tips, picker selections and dialog headings. The row
 * builders all funnel through Simple; kinds 8 to 11 first add a t_key_otherdata row through
 * OtherDataAssignment and keep only its id as the value. AssignKey fills in profile, layer and key
 * before saving. kMouseButtons is the single table behind the mouse tip text and the report bit.
 * KeyboardTableOf and ResolveFilterAction read only a row's kind and value and decide whether the
 * keyboard or the software filter carries the row out.
 */
#include "app/keys/KeyAssignments.h"

#include <array>
#include <utility>

#include "app/base/UITextIds.h"
#include "app/keys/NameRules.h"

namespace Quillon {

namespace {

// Key codes of the keyboard's media and browser functions.
constexpr int kFirstMediaCode = 232;

// Sets only kind, value and description; every other field keeps its default, so profile, layer
// and key stay unset until AssignKey fills them.
KeyMacroInfo Simple(int kind, int value, const std::wstring& desc) {
    KeyMacroInfo row;
    row.macro_type = kind;
    row.macro_value = value;
    row.macro_desc = desc;
    return row;
}

// On failure `row` is left untouched and false is returned. On success the stored value is the new
// t_key_otherdata id, not the text, so the text has to be looked up again through that id.
bool OtherDataAssignment(KeyboardDB& database, int kind, const std::wstring& text,
                         const std::wstring& param, const std::wstring& desc, KeyMacroInfo& row) {
    KeyOtherInfo other;
    other.macro_desc = text;
    other.param = param;
    other.type = kind;
    const int id = database.AddKeyOtherData(other);
    if (id <= 0) {
        return false;
    }
    row = Simple(kind, id, desc);
    return true;
}

// Mouse button numbers of kind 5 and the bit each stands for in the
// virtual device's mouse report, with the UI text that names it.
struct MouseButton {
    int button;
    int bit;
    int text_id;
};
constexpr std::array<MouseButton, 5> kMouseButtons = {{
    {1, 0, kTextMouseLeft},
    {2, 2, kTextMouseMiddle},
    {3, 1, kTextMouseRight},
    {7, 4, kTextMouseForward},
    {8, 3, kTextMouseBack},
}};

} // namespace

KeyMacroInfo DisabledAssignment(const std::wstring& disabledText) {
    return Simple(kAssignDisabled, 1, disabledText);
}

KeyMacroInfo PickerAssignment(int value, int data1, int data2, const std::wstring& caption) {
    KeyMacroInfo row =
        Simple(value < kFirstFunctionValue ? kAssignKey : kAssignFunction, value, caption);
    row.macro_value2 = data1;
    row.macro_value3 = data2;
    return row;
}

KeyMacroInfo MacroAssignment(int macroId, const std::wstring& shownName) {
    return Simple(kAssignMacro, macroId, shownName);
}

KeyMacroInfo MouseAssignment(int button, const std::wstring& text) {
    return Simple(kAssignMouse, button, text);
}

KeyMacroInfo ListFunctionAssignment(int entry, const std::wstring& text) {
    return Simple(kAssignListFunction, entry, text);
}

KeyMacroInfo ShortcutAssignment(int shortcut, const std::wstring& text) {
    return Simple(kAssignShortcut, shortcut, text);
}

bool ProgramAssignment(KeyboardDB& database, const std::wstring& path, KeyMacroInfo& row) {
    // The description is the program's file name, the parameter its path.
    const std::size_t slash = path.find_last_of(L'/');
    // The text after the last '/', or the whole path when there is none: "/opt/tool/run" gives
    // "run". A path ending in '/' gives an empty name.
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return OtherDataAssignment(database, kAssignProgram, name, path, name, row);
}

bool WebsiteAssignment(KeyboardDB& database, const std::wstring& address, KeyMacroInfo& row) {
    return OtherDataAssignment(database, kAssignWebsite, address, L"", address, row);
}

bool TextAssignment(KeyboardDB& database, const std::wstring& text, KeyMacroInfo& row) {
    return OtherDataAssignment(database, kAssignText, text, L"", text, row);
}

bool ProfileSwitchAssignment(KeyboardDB& database, int profile, const std::wstring& choiceText,
                             KeyMacroInfo& row) {
    // The profile number travels as the parameter text, so profile 3 is stored as L"3".
    return OtherDataAssignment(database, kAssignProfileSwitch, choiceText, std::to_wstring(profile),
                               choiceText, row);
}

AssignOutcome AssignKey(KeyboardDB& database, int profile, int layer, int keyCode,
                        const KeyMacroInfo& assignment) {
    // The Fn check comes first, because code 255 would otherwise pass the code check below.
    if (keyCode == kFnKeyCode) {
        return AssignOutcome::NotAssignable;
    }
    if (keyCode < 1) {
        return AssignOutcome::Cleared;
    }
    KeyMacroInfo row = assignment;
    row.profile = profile;
    row.fn_layer = layer;
    row.key_code = keyCode;
    // Any save result below 1 is reported as Cleared, as if the key had its own function back.
    return database.SaveKeyAssignment(row) < 1 ? AssignOutcome::Cleared : AssignOutcome::Stored;
}

bool IsMacroAssignable(KeyboardDB& database, int macroId) {
    // Ids of 0 or below are refused without querying the database.
    return macroId > 0 && database.CountMacroKeyRecords(macroId) > 0;
}

AssignmentTip GetAssignmentTip(const KeyMacroInfo& row, int language,
                               const std::wstring& macroWord) {
    AssignmentTip tip;
    tip.shown = true;
    tip.text = row.macro_desc;
    // Kinds with no case return an empty tip with `shown` false, so the view puts no tip on them.
    switch (row.macro_type) {
    case kAssignDisabled:
        tip.title_id = kTextKeyDisabled;
        tip.text.clear();
        break;
    case kAssignKey:
    case kAssignFunction:
        tip.title_id = kTextKeyFunction;
        break;
    case kAssignMacro:
        tip.title_id = kTextMacro;
        tip.text = MacroDisplayName(row.macro_desc, language, macroWord);
        break;
    case kAssignMouse:
        tip.title_id = kTextMouseButton;
        // A button number missing from the table keeps the stored description as its text.
        for (const MouseButton& button : kMouseButtons) {
            if (button.button == row.macro_value) {
                tip.text_id = button.text_id;
                tip.text.clear();
            }
        }
        break;
    case kAssignListFunction:
        tip.title_id = kTextMediaFunction;
        break;
    case kAssignShortcut:
        tip.title_id = kTextShortcut;
        // The text id is derived from the value, so shortcut 3 gives kTextShortcutBase + 3.
        tip.text_id = kTextShortcutBase + row.macro_value;
        tip.text.clear();
        break;
    case kAssignProgram:
        tip.title_id = kTextLaunchProgram;
        break;
    case kAssignWebsite:
        tip.title_id = kTextOpenWebsite;
        break;
    case kAssignText:
        tip.title_id = kTextTypeText;
        break;
    default:
        return {};
    }
    return tip;
}

KeyMark MarkOf(const KeyMacroInfo& row, int language, const std::wstring& macroWord) {
    KeyMark mark;
    mark.key_code = row.key_code;
    mark.tip = GetAssignmentTip(row, language, macroWord);
    // Kinds 2 and 12 both mark the picker here, whereas SelectKey marks it for kind 2 only.
    if (row.macro_type == kAssignKey || row.macro_type == kAssignFunction) {
        mark.picker_item = true;
        mark.picker_value = row.macro_value;
        mark.picker_data1 = row.macro_value2;
        mark.picker_data2 = row.macro_value3;
    }
    return mark;
}

std::vector<KeyMark> GetKeyMarks(KeyboardDB& database, int profile, int layer, int language,
                                 const std::wstring& macroWord) {
    std::vector<KeyMacroInfo> rows;
    // Marks follow the order in which the database returns the rows.
    database.GetKeyAssignments(profile, layer, rows);
    std::vector<KeyMark> marks;
    marks.reserve(rows.size());
    for (const KeyMacroInfo& row : rows) {
        marks.push_back(MarkOf(row, language, macroWord));
    }
    return marks;
}

KeySelection SelectKey(KeyboardDB& database, int profile, int layer, int keyCode) {
    KeySelection selection;
    // Codes below 1 leave the kind as None and skip the Fn and database checks.
    if (keyCode < 1) {
        return selection;
    }
    if (keyCode == kFnKeyCode) {
        selection.kind = KeySelection::Kind::FnKey;
        return selection;
    }
    selection.kind = KeySelection::Kind::Key;
    KeyMacroInfo row;
    // A missing row, or a row of any other kind, still selects the key but leaves the picker
    // unmarked.
    if (database.GetKeyAssignment(profile, layer, keyCode, row) && row.macro_type == kAssignKey) {
        selection.picker_item = true;
        selection.picker_value = row.macro_value;
        selection.picker_data1 = row.macro_value2;
        selection.picker_data2 = row.macro_value3;
    }
    return selection;
}

std::wstring KeyLabel(int keyCode) {
    // HID usages: letters 4..29, digits 30..39 (keypad 89..98), F1..F12 58..69.
    if (keyCode >= 4 && keyCode <= 29) {
        // 4 gives 'A' and 29 gives 'Z'.
        return std::wstring(1, static_cast<wchar_t>(L'A' + keyCode - 4));
    }
    if ((keyCode >= 30 && keyCode <= 38) || (keyCode >= 89 && keyCode <= 97)) {
        // The top row and the keypad share digits: 30 and 89 both give '1', and 38 and 97 both
        // give '9'.
        const int first = keyCode <= 38 ? 30 : 89;
        return std::wstring(1, static_cast<wchar_t>(L'1' + keyCode - first));
    }
    if (keyCode == 39 || keyCode == 98) {
        return L"0";
    }
    if (keyCode >= 58 && keyCode <= 69) {
        // 58 gives "F1" and 69 gives "F12".
        return L"F" + std::to_wstring(keyCode - 57);
    }
    static constexpr std::array<std::pair<int, const wchar_t*>, 48> kLabels = {{
        {40, L"ENTER"},   {41, L"ESC"},   {42, L"backspace"}, {43, L"TAB"},    {44, L"SPACE"},
        {45, L"-_"},      {46, L"+="},    {47, L"[{"},        {48, L"]}"},     {49, L"\\"},
        {51, L";:"},      {52, L"'"},     {53, L"~`"},        {54, L"<,"},     {55, L">."},
        {56, L"/?"},      {57, L"CAPS"},  {70, L"PRTSC"},     {71, L"SCRLK"},  {72, L"PASE"},
        {73, L"INS"},     {74, L"HOME"},  {75, L"PG UP"},     {76, L"DEL"},    {77, L"END"},
        {78, L"PG DN"},   {79, L"RIGHT"}, {80, L"LEFT"},      {81, L"DOWN"},   {82, L"UP"},
        {83, L"NumLock"}, {84, L"/"},     {85, L"*"},         {86, L"-"},      {87, L"+"},
        {88, L"Enter"},   {99, L"."},     {101, L"MENU"},     {175, L"FN"},    {224, L"CTRL"},
        {225, L"SHIFT"},  {226, L"ALT"},  {227, L"WIN"},      {228, L"RCTRL"}, {229, L"RSHIFT"},
        {230, L"RALT"},   {0, nullptr},   {0, nullptr},
    }};
    // A linear search of the table. The two null entries only pad the array and are skipped; an
    // unmatched code gives an empty string.
    for (const auto& [code, label] : kLabels) {
        if (label != nullptr && code == keyCode) {
            return label;
        }
    }
    return {};
}

KeyboardTable KeyboardTableOf(int kind) {
    // Any kind other than default, macro or shortcut, including an unknown one, lands in a remap
    // slot.
    if (kind == kAssignDefault) {
        return KeyboardTable::None;
    }
    if (kind == kAssignMacro || kind == kAssignShortcut) {
        return KeyboardTable::MacroSlot;
    }
    return KeyboardTable::RemapSlot;
}

int MouseButtonBit(int button) {
    // Button 3 gives bit 1 and button 2 gives bit 2, so the bit order differs from the button
    // order.
    for (const MouseButton& entry : kMouseButtons) {
        if (entry.button == button) {
            return entry.bit;
        }
    }
    return -1;
}

FilterAction ResolveFilterAction(const KeyMacroInfo& row, bool pressed) {
    using Kind = FilterAction::Kind;
    FilterAction action;
    action.pressed = pressed;
    // The stored value is the default code; the mouse case replaces it with the report bit.
    action.code = row.macro_value;
    switch (row.macro_type) {
    case kAssignKey:
        // Values from 232 up go out as consumer codes, so 233 is a ConsumerKey and 231 a Key.
        action.kind = row.macro_value >= kFirstMediaCode ? Kind::ConsumerKey : Kind::Key;
        break;
    case kAssignMouse:
        action.code = MouseButtonBit(row.macro_value);
        action.kind = action.code >= 0 ? Kind::MouseButton : Kind::Nothing;
        break;
    case kAssignShortcut:
        // Shortcuts and macros act only on the press; the release gives Nothing.
        action.kind = pressed ? Kind::Shortcut : Kind::Nothing;
        break;
    case kAssignMacro:
        action.kind = pressed ? Kind::QueueMacro : Kind::Nothing;
        break;
    // Every other kind keeps the default Nothing.
    default:
        break;
    }
    if (action.kind == Kind::Nothing) {
        // The code is zeroed so that a withheld event never carries a stale value.
        action.code = 0;
    }
    return action;
}

} // namespace Quillon

// Key assignments: what each kind of t_key_macro_data row holds, the rows the
// editors store, the marks and tips of the keyboard view, the custom key
// dialog's check, and which part of the system carries each kind out (the
// keyboard's own tables written by task 6, or the software key filter).
// Functions of their arguments and the database, any thread; the database
// serialises its own statements.
#pragma once

#include <string>
#include <vector>

#include "app/storage/AssignmentKinds.h"
#include "app/storage/KeyboardDB.h"

namespace Quillon {

// The keyboard's Fn key: shown in the view, never assignable.
inline constexpr int kFnKeyCode = 255;
// Picker values from here on are stored as kind 12.
inline constexpr int kFirstFunctionValue = 500;

// ---- rows the editors store (profile, layer and key are filled by AssignKey) ----

KeyMacroInfo DisabledAssignment(const std::wstring& disabledText); // text: UI text 202
// A picker item: kind 2 below value 500, kind 12 from there.
KeyMacroInfo PickerAssignment(int value, int data1, int data2, const std::wstring& caption);
KeyMacroInfo MacroAssignment(int macroId, const std::wstring& shownName);
KeyMacroInfo MouseAssignment(int button, const std::wstring& text);       // 1, 2, 3, 7, 8
KeyMacroInfo ListFunctionAssignment(int entry, const std::wstring& text); // 1..7
KeyMacroInfo ShortcutAssignment(int shortcut, const std::wstring& text);  // 1..15
// Kinds 8 to 11 keep their text in a new t_key_otherdata row. False (and
// nothing stored) when the row cannot be added.
bool ProgramAssignment(KeyboardDB& database, const std::wstring& path, KeyMacroInfo& row);
bool WebsiteAssignment(KeyboardDB& database, const std::wstring& address, KeyMacroInfo& row);
bool TextAssignment(KeyboardDB& database, const std::wstring& text, KeyMacroInfo& row);
bool ProfileSwitchAssignment(KeyboardDB& database, int profile, const std::wstring& choiceText,
                             KeyMacroInfo& row);

// ---- assigning ----

enum class AssignOutcome {
    NotAssignable, // the Fn key: information box 366/365, nothing stored
    Cleared,       // the key is back to its own function: no mark, no tip, picker mark cleared
    Stored,        // check the key, set its tip, mark kinds 2 and 12 in the picker
};

// Stores `assignment` for the key in the profile and layer; the all-zero
// assignment deletes the key's row. No key (code below 1) stores nothing.
// The caller re-arms the key filter afterwards.
AssignOutcome AssignKey(KeyboardDB& database, int profile, int layer, int keyCode,
                        const KeyMacroInfo& assignment);

// The custom key dialog refuses a macro without key steps (box 206/293).
bool IsMacroAssignable(KeyboardDB& database, int macroId);

// ---- marks and tips ----

struct AssignmentTip {
    bool shown = false;
    int title_id = 0;  // UI text id of the title
    int text_id = 0;   // UI text id of the text; 0: use `text`
    std::wstring text; // used when text_id is 0
};

// `language` and `macroWord` (UI text 331) serve the macro display rule.
AssignmentTip GetAssignmentTip(const KeyMacroInfo& row, int language,
                               const std::wstring& macroWord);

struct KeyMark {
    int key_code = 0;
    AssignmentTip tip;
    // Kinds 2 and 12 name a picker item: value, data 1, data 2.
    bool picker_item = false;
    int picker_value = 0;
    int picker_data1 = 0;
    int picker_data2 = 0;
};

// The key page refresh: one mark per assigned key of the profile and layer.
std::vector<KeyMark> GetKeyMarks(KeyboardDB& database, int profile, int layer, int language,
                                 const std::wstring& macroWord);
KeyMark MarkOf(const KeyMacroInfo& row, int language, const std::wstring& macroWord);

// A click on the keyboard view (also before its context menu). The page
// clears the picker's mark first, then: None (between keys) stops; FnKey
// clears the view's selection and shows box 366/365 (no menu); Key marks the
// picker item when the key holds a kind-2 assignment.
struct KeySelection {
    enum class Kind { None, FnKey, Key };
    Kind kind = Kind::None;
    bool picker_item = false;
    int picker_value = 0;
    int picker_data1 = 0;
    int picker_data2 = 0;
};
KeySelection SelectKey(KeyboardDB& database, int profile, int layer, int keyCode);

// The heading of the custom key dialog for a key code; empty when unknown.
std::wstring KeyLabel(int keyCode);

// ---- who carries an assignment out ----

// Where task 6 puts an assignment in the keyboard's own tables.
enum class KeyboardTable {
    None,      // kind 0: nothing written
    MacroSlot, // kinds 3 and 7: a macro slot image
    RemapSlot, // every other kind: a remap slot
};
KeyboardTable KeyboardTableOf(int kind);

// What the software key filter does for one event of an assigned key.
struct FilterAction {
    enum class Kind {
        Nothing,     // withheld; for a disabled key that is its meaning
        Key,         // keyboard usage `code` goes down/up
        ConsumerKey, // media code 232.. goes down/up
        MouseButton, // button bit `code` goes down/up
        Shortcut,    // play shortcut `code`, then release all keys
        QueueMacro,  // append macro `code` to the playback queue
    };
    Kind kind = Kind::Nothing;
    int code = 0;
    bool pressed = false;
};
// Kinds 1, 6 and 8 to 12 are withheld and do nothing: the software actions
// of kinds 8 to 11 run only for message 1092 (SoftwareActions.h), so an
// imported profile, whose t_key_otherdata ids name rows of another
// database, cannot start anything by a key press.
FilterAction ResolveFilterAction(const KeyMacroInfo& row, bool pressed);

// Button bit of a mouse assignment's button number; -1 for an unknown one.
int MouseButtonBit(int button);

} // namespace Quillon

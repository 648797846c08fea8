// GDK key values to the virtual-key codes the toolkit's handlers use.
#include "toolkit/platform/gtk/GtkKeys.h"

#include "toolkit/platform/Messages.h"

#include <gdk/gdkkeysyms.h>

namespace VellumUI {

// Resolves contiguous runs of key values with arithmetic first, then scans a table; returns 0 for
// anything else. Both letter cases give the uppercase code, so the Shift state never changes the
// result: GDK_KEY_c and GDK_KEY_C both give 'A' + 2 = 'C'.
UINT VirtualKeyFromKeyval(unsigned keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) {
        return 'A' + (keyval - GDK_KEY_a);
    }
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) {
        return 'A' + (keyval - GDK_KEY_A);
    }
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) {
        return '0' + (keyval - GDK_KEY_0);
    }
    // F-keys count up from VK_F1 by the same offset as GDK's, e.g. GDK_KEY_F5 is 4 past F1 and
    // gives VK_F1 + 4.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) {
        return VK_F1 + (keyval - GDK_KEY_F1);
    }
    // Keypad digits with NumLock on; with NumLock off the keypad sends the KP_ navigation values,
    // which the table below handles.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) {
        return VK_NUMPAD0 + (keyval - GDK_KEY_KP_0);
    }
    // Keys without a contiguous run. Several key values share one code, for example Tab and
    // ISO_Left_Tab (the value GDK gives Tab when Shift is held), or the two Enters;
    // KeyDataFromKeyval's scan code tells the physical key apart.
    static const struct {
        unsigned keyval;
        UINT vk;
    } kTable[] = {
        {GDK_KEY_Tab, VK_TAB},
        {GDK_KEY_ISO_Left_Tab, VK_TAB},
        {GDK_KEY_Return, VK_RETURN},
        {GDK_KEY_KP_Enter, VK_RETURN},
        {GDK_KEY_Escape, VK_ESCAPE},
        {GDK_KEY_BackSpace, VK_BACK},
        {GDK_KEY_Delete, VK_DELETE},
        {GDK_KEY_KP_Delete, VK_DELETE},
        // The keypad with NumLock off: the navigation keys' codes, told
        // apart from those by the key data's scan code.
        {GDK_KEY_KP_Home, VK_HOME},
        {GDK_KEY_KP_Up, VK_UP},
        {GDK_KEY_KP_Page_Up, VK_PRIOR},
        {GDK_KEY_KP_Left, VK_LEFT},
        {GDK_KEY_KP_Begin, VK_CLEAR},
        {GDK_KEY_KP_Right, VK_RIGHT},
        {GDK_KEY_KP_End, VK_END},
        {GDK_KEY_KP_Down, VK_DOWN},
        {GDK_KEY_KP_Page_Down, VK_NEXT},
        {GDK_KEY_KP_Insert, VK_INSERT},
        {GDK_KEY_Insert, VK_INSERT},
        {GDK_KEY_Home, VK_HOME},
        {GDK_KEY_End, VK_END},
        {GDK_KEY_Page_Up, VK_PRIOR},
        {GDK_KEY_Page_Down, VK_NEXT},
        {GDK_KEY_Left, VK_LEFT},
        {GDK_KEY_Up, VK_UP},
        {GDK_KEY_Right, VK_RIGHT},
        {GDK_KEY_Down, VK_DOWN},
        {GDK_KEY_space, VK_SPACE},
        {GDK_KEY_Shift_L, VK_SHIFT},
        {GDK_KEY_Shift_R, VK_SHIFT},
        {GDK_KEY_Control_L, VK_CONTROL},
        {GDK_KEY_Control_R, VK_CONTROL},
        {GDK_KEY_Alt_L, VK_MENU},
        {GDK_KEY_Alt_R, VK_MENU},
        {GDK_KEY_ISO_Level3_Shift, VK_MENU},
        {GDK_KEY_Meta_L, VK_MENU},
        {GDK_KEY_Super_L, VK_LWIN},
        {GDK_KEY_Super_R, VK_RWIN},
        {GDK_KEY_Menu, VK_APPS},
        {GDK_KEY_Caps_Lock, VK_CAPITAL},
        {GDK_KEY_Num_Lock, VK_NUMLOCK},
        {GDK_KEY_Scroll_Lock, VK_SCROLL},
        {GDK_KEY_Pause, VK_PAUSE},
        {GDK_KEY_Print, VK_SNAPSHOT},
        {GDK_KEY_KP_Multiply, VK_MULTIPLY},
        {GDK_KEY_KP_Add, VK_ADD},
        {GDK_KEY_KP_Subtract, VK_SUBTRACT},
        {GDK_KEY_KP_Decimal, VK_DECIMAL},
        {GDK_KEY_KP_Divide, VK_DIVIDE},
        {GDK_KEY_semicolon, VK_OEM_1},
        {GDK_KEY_equal, VK_OEM_PLUS},
        {GDK_KEY_comma, VK_OEM_COMMA},
        {GDK_KEY_minus, VK_OEM_MINUS},
        {GDK_KEY_period, VK_OEM_PERIOD},
        {GDK_KEY_slash, VK_OEM_2},
        {GDK_KEY_grave, VK_OEM_3},
        {GDK_KEY_bracketleft, VK_OEM_4},
        {GDK_KEY_backslash, VK_OEM_5},
        {GDK_KEY_bracketright, VK_OEM_6},
        {GDK_KEY_apostrophe, VK_OEM_7},
    };
    // Linear scan on each key event; the first entry with a matching key value wins.
    for (const auto& entry : kTable) {
        if (entry.keyval == keyval) {
            return entry.vk;
        }
    }
    // A key with no entry, for example GDK_KEY_Meta_R, which unlike Meta_L is not listed.
    return 0;
}

// One range test that relies on GDK's numbering placing all keypad key values, with NumLock on or
// off, between KP_Space and KP_9.
bool IsKeypadKeyval(unsigned keyval) {
    return keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_9;
}

// Finds the key's scan code and extended flag and packs them with the release flag through
// MakeKeyData. Keypad Enter gives scan 28 extended and the main Return gives 28 plain, so handlers
// can tell them apart even though both map to VK_RETURN.
LPARAM KeyDataFromKeyval(unsigned keyval, bool released) {
    // Set-1 scan codes of a PC keyboard; the extended keys are those the
    // keyboard sends with an E0 prefix.
    static const struct {
        unsigned keyval;
        unsigned scan;
        bool extended;
    } kScans[] = {
        {GDK_KEY_KP_7, 71, false},
        {GDK_KEY_KP_Home, 71, false},
        {GDK_KEY_KP_8, 72, false},
        {GDK_KEY_KP_Up, 72, false},
        {GDK_KEY_KP_9, 73, false},
        {GDK_KEY_KP_Page_Up, 73, false},
        {GDK_KEY_KP_Subtract, 74, false},
        {GDK_KEY_KP_4, 75, false},
        {GDK_KEY_KP_Left, 75, false},
        {GDK_KEY_KP_5, 76, false},
        {GDK_KEY_KP_Begin, 76, false},
        {GDK_KEY_KP_6, 77, false},
        {GDK_KEY_KP_Right, 77, false},
        {GDK_KEY_KP_Add, 78, false},
        {GDK_KEY_KP_1, 79, false},
        {GDK_KEY_KP_End, 79, false},
        {GDK_KEY_KP_2, 80, false},
        {GDK_KEY_KP_Down, 80, false},
        {GDK_KEY_KP_3, 81, false},
        {GDK_KEY_KP_Page_Down, 81, false},
        {GDK_KEY_KP_0, 82, false},
        {GDK_KEY_KP_Insert, 82, false},
        {GDK_KEY_KP_Decimal, 83, false},
        {GDK_KEY_KP_Delete, 83, false},
        {GDK_KEY_KP_Multiply, 55, false},
        {GDK_KEY_KP_Enter, 28, true},
        {GDK_KEY_KP_Divide, 53, true},
        {GDK_KEY_Return, 28, false},
        {GDK_KEY_Home, 71, true},
        {GDK_KEY_Up, 72, true},
        {GDK_KEY_Page_Up, 73, true},
        {GDK_KEY_Left, 75, true},
        {GDK_KEY_Right, 77, true},
        {GDK_KEY_End, 79, true},
        {GDK_KEY_Down, 80, true},
        {GDK_KEY_Page_Down, 81, true},
        {GDK_KEY_Insert, 82, true},
        {GDK_KEY_Delete, 83, true},
        {GDK_KEY_Shift_L, 42, false},
        {GDK_KEY_Shift_R, 54, false},
        {GDK_KEY_Control_L, 29, false},
        {GDK_KEY_Control_R, 29, true},
        {GDK_KEY_Alt_L, 56, false},
        {GDK_KEY_Alt_R, 56, true},
        {GDK_KEY_ISO_Level3_Shift, 56, true},
        {GDK_KEY_Super_L, 91, true},
        {GDK_KEY_Super_R, 92, true},
        {GDK_KEY_Menu, 93, true},
    };
    // A keypad key's NumLock on and off values share one entry's scan code, e.g. KP_7 and KP_Home
    // both give 71, so the scan code names the physical key whatever the NumLock state.
    for (const auto& entry : kScans) {
        if (entry.keyval == keyval) {
            return MakeKeyData(entry.scan, entry.extended, released);
        }
    }
    // Unlisted keys get scan code 0 and no extended flag; the release flag is still carried.
    return MakeKeyData(0, false, released);
}

} // namespace VellumUI

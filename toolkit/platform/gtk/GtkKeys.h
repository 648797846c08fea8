// GDK key values to the key messages' virtual-key codes and key data.
// Internal to the GTK back end; key values are GDK's (gdk/gdkkeysyms.h).
#pragma once

#include "toolkit/platform/Types.h"

namespace VellumUI {

// 0 for a key value the toolkit has no code for.
UINT VirtualKeyFromKeyval(unsigned keyval);
// True for the keypad's key values (both its NumLock on and off values).
bool IsKeypadKeyval(unsigned keyval);
// The key message's lparam (MakeKeyData): scan code and extended flag of the
// keys that share a virtual-key code with another key (keypad and navigation
// block, left and right modifiers, the two Enter keys); 0 as the scan code
// of the others.
LPARAM KeyDataFromKeyval(unsigned keyval, bool released);

} // namespace VellumUI

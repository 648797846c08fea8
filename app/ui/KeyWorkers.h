// The software key path beside the main window: the driver check and the
// start of the key filter, its table for the shown profile, the exit
// sequence's release, macro playback on the virtual device and the software
// actions of message 1092. Kept apart from the key page so the page's
// assignment kinds and the filter's never meet in one file.
//
// Threads: UI thread, except PlayMacroOnVirtualDevice (task runner).
#pragma once

#include <string>

namespace Quillon {

class KeyboardDlg;
struct MainWorkers;

// Driver check, then the key filter with an empty table. False with a
// message when the virtual device stays out of reach (the program cannot
// run). True when it is there; a message then says the keyboard's nodes
// refused, and the filter withholds no key.
bool StartSoftKeys(MainWorkers& workers, std::string& message);
// Loads the filter with the assignments of `profile` and `layer`.
void ReloadKeyFilter(MainWorkers& workers, int profile, int layer);
// Releases every key of the virtual device.
void ReleaseVirtualKeys(MainWorkers& workers);
// Stops the filter and gives the keyboard back. Safe to call twice.
void StopSoftKeys(MainWorkers& workers);
// Plays a stored macro through the virtual device (task runner thread).
void PlayMacroOnVirtualDevice(int macro_id);
// Carries out the t_key_otherdata row `other_id` (program, website, text,
// profile switch).
void RunSoftKeyAction(KeyboardDlg& dlg, int other_id);

} // namespace Quillon

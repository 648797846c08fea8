// The software actions of message 1092 (program, website, text, profile
// switch) as the window carries them out: typed texts through the virtual
// device, the clipboard of the window system, a profile switch on the key
// page. The key filter itself is the session's.
//
// Threads: UI thread.
#pragma once

namespace Quillon {

class KeyboardDlg;

// Carries out the t_key_otherdata row `other_id` (program, website, text,
// profile switch).
void RunSoftKeyAction(KeyboardDlg& dlg, int other_id);

} // namespace Quillon

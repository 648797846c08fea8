// What every page of the main window shares: the control notification as
// the toolkit reports it, and the base that reaches the page's controls
// through the window.
//
// Threads: UI thread only.
#pragma once

#include "toolkit/platform/Types.h"

namespace VellumUI {
class MControl;
}

namespace Quillon {

class KeyboardDlg;

// One control notification as the toolkit reports it.
struct ControlEvent {
    unsigned id = 0;
    unsigned code = 0;
    VellumUI::WPARAM wParam = 0;
    VellumUI::LPARAM lParam = 0;
};

using VellumUI::LRESULT;

class PageBase {
public:
    explicit PageBase(KeyboardDlg& dlg) : m_dlg(dlg) {}

protected:
    VellumUI::MControl* Control(unsigned id) const;
    template <typename T> T* ControlAs(unsigned id) const { return dynamic_cast<T*>(Control(id)); }
    // A handled notification that needs nothing more.
    static LRESULT Handled() { return 1; }

    KeyboardDlg& m_dlg;
};

} // namespace Quillon

// The macro page's single-step editor: the radios Keyboard, Mouse and Delay
// show their input and hide the other two (the key field, the mouse button
// list, the delay field); the key field catches the next key pressed while
// it has the focus and shows its name; Insert asks for the step the editor
// describes, before or after the selected step (the place list).
//
// Mouse buttons are shown but make no step: the virtual keyboard that plays
// macros has no buttons. UI thread only.
#pragma once

#include "toolkit/platform/Types.h"

#include <string>

namespace Quillon {

class KeyboardDlg;

class MacroStepEditor {
public:
    explicit MacroStepEditor(KeyboardDlg& dlg) : m_dlg(dlg) {}

    // What Insert puts into the macro.
    struct Request {
        enum class Kind { None, Key, Delay };
        Kind kind = Kind::None;
        bool beforeSelected = true;
        int virtualKey = 0;
        std::wstring name; // the key's step name
        int delay = 0;     // milliseconds, for Kind::Delay
    };

    // A click on one of the radios: its input shows, emptied.
    void ShowInputOf(unsigned radioId);
    // A key message of the window: while the key field has the focus its
    // presses are caught (true: the key is taken).
    bool OnWindowKey(VellumUI::UINT msg, VellumUI::WPARAM virtualKey, VellumUI::LPARAM keyData);
    Request GetRequest() const;

private:
    KeyboardDlg& m_dlg;
    int m_caughtKey = 0; // virtual-key code shown in the key field, 0 for none
};

} // namespace Quillon

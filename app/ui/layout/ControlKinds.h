// What a layout row means for the class it names beyond its texts: where
// the skin goes (a list's editor, a slider's track and thumb), an area's fill
// and transparency, a colour button's colour, the group of a radio or colour
// button, an edit box's text colour.
#pragma once

#include "app/ui/layout/MainLayout.h"

namespace VellumUI {
class MControl;
}

namespace Quillon {

void ApplyKindSettings(VellumUI::MControl& control, const ControlSpec& row);

} // namespace Quillon

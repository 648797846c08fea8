#include "app/ui/ControlKinds.h"

#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MText.h"

namespace Quillon {

using namespace VellumUI;

void ApplyKindSettings(MControl& control, const ControlSpec& spec) {
    if (auto* area = dynamic_cast<CArea*>(&control)) {
        if (spec.colour != kNoColour) {
            area->SetTransparent(spec.transparency, spec.transparency, spec.colour);
        }
        return;
    }
    if (auto* colour = dynamic_cast<CColorButton*>(&control)) {
        if (spec.colour != kNoColour) {
            colour->SetColor(spec.colour);
        }
        if (spec.group) {
            colour->SetGroupName(spec.group);
        }
        return;
    }
    if (auto* radio = dynamic_cast<CRadioButton*>(&control)) {
        if (spec.group) {
            radio->SetGroupName(spec.group);
        }
        return;
    }
    // Anything else with a colour takes it as its text colour (ARGB).
    if (auto* font = dynamic_cast<MControlFont*>(&control); font && spec.colour != kNoColour) {
        font->SetTextColor(spec.colour);
    }
}

} // namespace Quillon

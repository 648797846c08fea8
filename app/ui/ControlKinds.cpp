#include "app/ui/ControlKinds.h"

#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/controls/MText.h"
#include "toolkit/device/DListBox.h"

namespace Quillon {

using namespace VellumUI;

namespace {

// Every slider of the window uses the one thumb.
constexpr const wchar_t* kSliderThumb = L"img_thumb.png";

void ApplySkin(MControl& control, const ControlSpec& spec) {
    if (!spec.skin) {
        return;
    }
    // A list's skin is the picture of its in-place editor.
    if (auto* list = dynamic_cast<DListBox*>(&control)) {
        list->SetEditImage(spec.skin, spec.frames);
        return;
    }
    if (auto* font = dynamic_cast<MControlFont*>(&control)) {
        font->SetImage(spec.skin, spec.frames);
    }
    if (auto* slider = dynamic_cast<MSlider*>(&control)) {
        slider->SetThumbImage(kSliderThumb);
    }
}

} // namespace

void ApplyKindSettings(MControl& control, const ControlSpec& spec) {
    ApplySkin(control, spec);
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

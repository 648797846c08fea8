#include "app/ui/layout/ControlKinds.h"

#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/controls/MText.h"
#include "toolkit/device/DListBox.h"

namespace Quillon {

using namespace VellumUI;

namespace {

// Every slider of the window uses the one thumb.
constexpr const wchar_t* kSliderThumb = L"img_thumb.png";
// The item icon of the lists: plain and selected.
constexpr const wchar_t* kListItemIcon = L"icon\\icon_circle.png";
constexpr int kListItemIconFrames = 2;

void ApplySkin(MControl& control, const ControlSpec& row) {
    if (!row.skin) {
        return;
    }
    // A list's skin is the picture of its in-place editor.
    if (auto* list = dynamic_cast<DListBox*>(&control)) {
        list->SetEditImage(row.skin, row.frames);
        return;
    }
    if (auto* font = dynamic_cast<MControlFont*>(&control)) {
        font->SetImage(row.skin, row.frames);
    }
    if (auto* slider = dynamic_cast<MSlider*>(&control)) {
        slider->SetThumbImage(kSliderThumb);
    }
}

} // namespace

void ApplyKindSettings(MControl& control, const ControlSpec& row) {
    ApplySkin(control, row);
    // Every list of named entries (profiles, effects, macros) marks its rows
    // with the circle, lit on the selected row.
    if (auto* list = dynamic_cast<DListBox*>(&control)) {
        list->SetImage(kListItemIcon, kListItemIconFrames);
    }
    if (auto* area = dynamic_cast<CArea*>(&control)) {
        if (row.colour != kNoColour) {
            area->SetTransparent(row.transparency, row.transparency, row.colour);
        }
        return;
    }
    if (auto* colour = dynamic_cast<CColorButton*>(&control)) {
        if (row.colour != kNoColour) {
            colour->SetColor(row.colour);
        }
        if (row.group) {
            colour->SetGroupName(row.group);
        }
        return;
    }
    if (auto* radio = dynamic_cast<CRadioButton*>(&control)) {
        if (row.group) {
            radio->SetGroupName(row.group);
        }
        return;
    }
    // Anything else with a colour takes it as its text colour (ARGB).
    if (auto* font = dynamic_cast<MControlFont*>(&control); font && row.colour != kNoColour) {
        font->SetTextColor(row.colour);
    }
}

} // namespace Quillon

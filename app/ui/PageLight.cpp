// The light page.
#include "app/base/UIText.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainPages.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/device/KeyboardCtrl.h"

#include <string>

namespace Quillon {

using namespace VellumUI;

namespace {

constexpr unsigned kLightViewId = 72;
constexpr unsigned kCustomColourSetId = 110;
constexpr unsigned kMusicSourceId = 144;
constexpr unsigned kMusicIntervalId = 148;
// Text of the custom colour sets ("%s 1" ... "%s 3") and of the two music
// sources.
constexpr int kTextColourSet = 86;
// Build adds sets 1 to 3 and RefreshTexts renames indices 0 to 2, so both loops depend on this one
// count.
constexpr int kColourSets = 3;
// Build gives these two sources item data 1 and 2, in this order.
constexpr int kTextMusicSources[] = {120, 121};

// Sliders: range and first value.
struct SliderSetup {
    unsigned id;
    int minimum, maximum, value;
    bool showText;
};
// Each row holds control id, minimum, maximum, first value and whether to show text. For example,
// slider 138 runs 0 to 200, starts at 60 and shows its value, while rows 120 to 122 run 0 to 255
// with no text.
constexpr SliderSetup kSliders[] = {
    {75, 1, 4, 4, true},       {77, 1, 4, 3, true},      {120, 0, 255, 255, false},
    {121, 0, 255, 225, false}, {122, 0, 255, 0, false},  {138, 0, 200, 60, true},
    {142, 0, 100, 100, true},  {146, 0, 200, 100, true},
};

// The colour values typed in beside the R, G and B sliders.
constexpr unsigned kColourEdits[] = {123, 124, 125};
// Three characters are enough for the largest value of the 0 to 255 sliders.
constexpr int kColourDigits = 3;

// Capture intervals of the music level, in milliseconds.
constexpr std::uint32_t kMusicIntervals[] = {33, 66, 99};

// The name is the localised prefix text, a space and the number; number 2 gives the prefix
// followed by L" 2".
std::wstring ColourSetName(int number) {
    return LoadUIText(kTextColourSet) + L" " + std::to_wstring(number);
}

} // namespace

void LightPage::Build() {
    // The range is set before the value so that the first value is given within its final range.
    for (const SliderSetup& setup : kSliders) {
        if (auto* slider = ControlAs<MSlider>(setup.id)) {
            slider->SetMinProgress(setup.minimum);
            slider->SetMaxProgress(setup.maximum);
            slider->SetProgress(setup.value);
            slider->SetShowText(setup.showText);
        }
    }
    for (unsigned id : kColourEdits) {
        if (auto* edit = ControlAs<MEdit>(id)) {
            edit->SetNumberOnly(true);
            edit->SetLimitText(kColourDigits);
        }
    }
    if (auto* sets = ControlAs<MComboBox>(kCustomColourSetId)) {
        // Item data is the set's number, 1 to 3, while its index is number - 1; RefreshTexts
        // relies on that offset.
        for (int number = 1; number <= kColourSets; ++number) {
            sets->AddItem(ColourSetName(number), static_cast<std::uint32_t>(number));
        }
        // Only the colour set box gets a first selection; the music source and interval boxes are
        // left unselected here.
        sets->SetCurSel(0);
    }
    if (auto* sources = ControlAs<MComboBox>(kMusicSourceId)) {
        // The sources carry data 1 and 2, one more than their indices.
        std::uint32_t data = 1;
        for (int text : kTextMusicSources) {
            sources->AddItem(LoadUIText(text), data++);
        }
    }
    if (auto* intervals = ControlAs<MComboBox>(kMusicIntervalId)) {
        for (std::uint32_t ms : kMusicIntervals) {
            // Text and data hold the same milliseconds, so 66 shows as "66ms" with data 66.
            intervals->AddItem(std::to_wstring(ms) + L"ms", ms);
        }
    }
}

// Only the colour set names are renamed here; the music source texts added in Build keep their
// first language, and the interval texts are digits.
void LightPage::RefreshTexts() {
    if (auto* sets = ControlAs<MComboBox>(kCustomColourSetId)) {
        for (int number = 1; number <= kColourSets; ++number) {
            sets->SetItemText(number - 1, ColourSetName(number));
        }
    }
}

// The effect's settings groups follow the lighting work's mode table.
void LightPage::SelectLightMode() {}

void LightPage::Reload() {}

// Copies the light view's key colours into KeyColour rows, converting each key value to int. With
// no view the result is empty.
std::vector<KeyColour> LightPage::GetViewColours() const {
    std::vector<KeyColour> colours;
    if (auto* view = ControlAs<KeyboardCtrl>(kLightViewId)) {
        for (const KeyColorValue& key : view->GetKeyColors()) {
            colours.push_back({static_cast<int>(key.keyValue), key.colour});
        }
    }
    return colours;
}

// This reverses GetViewColours, converting key codes back to uint32. Without a view nothing
// happens; the vector is reserved to its final size before filling.
void LightPage::SetViewColours(const std::vector<KeyColour>& colours) {
    auto* view = ControlAs<KeyboardCtrl>(kLightViewId);
    if (!view) {
        return;
    }
    std::vector<KeyColorValue> keys;
    keys.reserve(colours.size());
    for (const KeyColour& key : colours) {
        keys.push_back({static_cast<std::uint32_t>(key.key_code), key.colour});
    }
    view->SetKeyColors(keys);
}

void LightPage::SetViewAllKeys(std::uint32_t colour) {
    if (auto* view = ControlAs<KeyboardCtrl>(kLightViewId)) {
        view->ResetAllItemsColor(colour);
    }
}

// Live colours come from the music visualizer and the screen light.
void LightPage::UpdateLiveKeyColours(bool) {}

LRESULT LightPage::OnLightControl(const ControlEvent&) {
    return Handled();
}
LRESULT LightPage::OnCustomColourSet(const ControlEvent&) {
    return Handled();
}
LRESULT LightPage::OnMusicLayer(const ControlEvent&) {
    return Handled();
}
LRESULT LightPage::OnMusicLevel(const ControlEvent&) {
    return Handled();
}

} // namespace Quillon

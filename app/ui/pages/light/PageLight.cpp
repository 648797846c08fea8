// The light page: the effect list, the effect's settings, the colour editor,
// per-key painting, the custom colour sets and the music controls. The page
// logic (LightModes) decides what is stored and written; this file moves its
// answers onto the controls and the keyboard view.
#include "app/ui/pages/light/LightPage.h"

#include "app/base/UIText.h"
#include "app/lighting/LightModes.h"
#include "app/session/KeyboardSession.h"
#include "app/session/SessionLight.h"
#include "app/ui/layout/LightPageIds.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainPages.h"
#include "app/ui/window/MainWindowState.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/device/CirclePalette.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyboardCtrl.h"

#include <algorithm>
#include <span>
#include <string>

namespace Quillon {

using namespace VellumUI;

namespace {

namespace L = LightPageId;

// Text of the custom colour sets ("%s 1" ... "%s 3") and of the two music
// sources.
constexpr int kTextColourSet = 86;
// Build gives the selector one row per set, numbered 1 to 3, with the item data equal to the
// number; OnCustomColourSet accepts only rows 0 to 2.
constexpr int kColourSets = 3;
// Build adds these in order with item data 1 and 2; that data is what SetMusicEffect receives from
// the combo.
constexpr int kTextMusicSources[] = {120, 121};

// Sliders: range and first value.
struct SliderSetup {
    // Build applies the minimum, then the maximum, then the value, so the first value must lie
    // inside the range; for example speed runs 1 to 4 and starts at 3.
    unsigned id;
    int minimum, maximum, value;
    bool showText;
};
// Sliders whose id is not in the dialog are skipped by Build; nothing else here depends on this
// table's order.
constexpr SliderSetup kSliders[] = {
    {L::kBrightness, 1, 4, 4, true},
    {L::kSpeed, 1, 4, 3, true},
    {L::kRedSlider, 0, 255, 255, false},
    {L::kGreenSlider, 0, 255, 225, false},
    {L::kBlueSlider, 0, 255, 0, false},
    {L::kAmplitude, 0, 200, 60, true},
    {L::kBackgroundBrightness, 0, 100, 100, true},
    {L::kSensitivity, 0, 200, 100, true},
};

// The colour values typed in beside the R, G and B sliders.
constexpr unsigned kColourEdits[] = {L::kRedField, L::kGreenField, L::kBlueField};
// Three digits cap a typed value at 999; ParseColourField then clamps it to 0..255, so "999" ends
// as 255.
constexpr int kColourDigits = 3;

// Capture intervals of the music level, in milliseconds.
constexpr std::uint32_t kMusicIntervals[] = {33, 66, 99};

// Groups of controls the effect shows or hides together (first..last).
struct IdRange {
    // Both ends are inclusive and ShowRange visits every id between them, so a range must cover
    // only ids of that group; ids with no control are skipped.
    unsigned first, last;
};
// A group of one control uses the same id as first and last.
constexpr IdRange kBrightnessRow{L::kBrightnessLabel, L::kBrightness};
constexpr IdRange kSpeedRow{L::kSpeedLabel, L::kSpeed};
constexpr IdRange kDirectionLabel{L::kDirectionLabel, L::kDirectionLabel};
constexpr IdRange kLeftRight{L::kLeft, L::kRight};
constexpr IdRange kTopBottom{L::kTop, L::kBottom};
// Each palette group: its label and its buttons.
constexpr IdRange kPaletteRows[kPaletteGroups] = {
    {L::kPalette1Label, L::kPalette1First + kPaletteEntries - 1},
    {L::kPalette2Label, L::kPalette2First + kPaletteEntries - 1},
    {L::kPalette3Label, L::kPalette3Last}};
// The range runs from the editor panel to the last preset, so the preset buttons show and hide
// with the editor.
constexpr IdRange kColourEditor{L::kEditorPanel, L::kPresetLast};
// These rows and the level rows below are shown and hidden separately by ApplyMusicRows.
constexpr IdRange kMusicLayerRows{L::kForegroundLabel, L::kBackgroundBrightness};
constexpr IdRange kMusicLevelRows{L::kMusicEffectLabel, L::kMusicColourLast};
// Every area's label and buttons lie in this one range; SettingClick splits it by kAreaStride.
constexpr IdRange kAreaRows{L::kAreaFirst, L::kAreaLast};
// The colour set selector, the apply button and the selector's label.
constexpr unsigned kPerKeyIds[] = {L::kColourSetSelector, L::kApply, L::kColourSetLabel};

// The radio button of a direction; 0 for none.
unsigned DirectionButton(LightDirection direction) {
    // Each named direction maps to its radio button.
    switch (direction) {
    case LightDirection::Left:
        return L::kLeft;
    case LightDirection::Right:
        return L::kRight;
    case LightDirection::Top:
        return L::kTop;
    case LightDirection::Bottom:
        return L::kBottom;
    // None falls out to 0, which ApplySettingRows takes as "check nothing", leaving the radio
    // buttons as they were.
    case LightDirection::None:
        break;
    }
    return 0;
}

// For number 2 this is the loaded text, a space and "2"; Build and RefreshTexts both use it, so
// the names follow the language.
std::wstring ColourSetName(int number) {
    return LoadUIText(kTextColourSet) + L" " + std::to_wstring(number);
}

// Inclusive at both ends: In(5, 5, 5) is true.
bool In(unsigned id, unsigned first, unsigned last) {
    return id >= first && id <= last;
}

// Null when the id names no control or a control of another type; every caller tests the result
// before use.
template <typename T> T* Find(KeyboardDlg& dlg, unsigned id) {
    return dynamic_cast<T*>(dlg.GetControl(id));
}

// Visibility is set control by control; an id with no control in the dialog leaves a gap but does
// not stop the loop.
void ShowRange(KeyboardDlg& dlg, IdRange range, bool visible) {
    for (unsigned id = range.first; id <= range.last; ++id) {
        if (MControl* control = dlg.GetControl(id)) {
            control->SetVisible(visible);
        }
    }
}

// ApplyMusicRows and the page methods reach the logic, layers and visualizer through this session
// object.
SessionLight* LightOf(KeyboardDlg& dlg) {
    return &dlg.GetSession().GetLight();
}

// Declared ahead because ApplyView and SettingClick use it before its definition further down.
std::vector<KeyColour> ViewColours(KeyboardDlg& dlg);

// Queues the writes the logic asked for. With `wait`, under the busy dialog
// while a keyboard is connected: a task dropped at the connection gate never
// closes the dialog.
void FlushLightTasks(KeyboardDlg& dlg, SessionLight& light, bool wait) {
    // The task codes are queued once each, in the order they come back.
    const std::vector<int> tasks = light.TakeHeldTasks();
    if (tasks.empty()) {
        return;
    }
    // Without `wait`, or with no keyboard connected, each task is queued on its own and the call
    // returns at once.
    if (wait && dlg.GetSession().IsConnected()) {
        dlg.QueueTasksAndWait(tasks);
        return;
    }
    for (int code : tasks) {
        dlg.QueueTask(code);
    }
}

// Inclusive range test: type 200 and 299 are family B, 199 and 300 are not.
bool IsFamilyB(KeyboardDlg& dlg) {
    const int type = dlg.GetSession().GetCurrentDeviceType();
    constexpr int kFamilyBFirst = 200, kFamilyBLast = 299;
    return type >= kFamilyBFirst && type <= kFamilyBLast;
}

// A missing box counts as unchecked, so colour picks then pass false to the logic.
bool IsColourfulChecked(KeyboardDlg& dlg) {
    auto* box = Find<CCheckButton>(dlg, L::kColourful);
    return box && box->GetCheck();
}

// Only ever sets the check; it never clears one.
void CheckColourButton(KeyboardDlg& dlg, unsigned id) {
    if (auto* button = Find<CColorButton>(dlg, id)) {
        button->SetCheck(true);
    }
}

// The red, green and blue sliders and fields show the colour's bytes.
void ShowRgb(KeyboardDlg& dlg, const std::array<int, 3>& rgb) {
    // Relies on the red, green and blue sliders, and likewise the fields, having consecutive ids:
    // i = 1 addresses kRedSlider + 1 as green.
    for (unsigned i = 0; i < 3; ++i) {
        if (auto* slider = Find<MSlider>(dlg, L::kRedSlider + i)) {
            slider->SetProgress(rgb[i]);
        }
        if (auto* field = Find<MEdit>(dlg, L::kRedField + i)) {
            field->SetControlTitle(std::to_wstring(rgb[i]));
        }
    }
}

// The three fields read as decimal numbers, each clamped to a byte.
std::array<int, 3> ReadRgbFields(KeyboardDlg& dlg) {
    // A channel whose field is missing stays 0.
    std::array<int, 3> rgb{};
    for (unsigned i = 0; i < 3; ++i) {
        if (auto* field = Find<MEdit>(dlg, L::kRedField + i)) {
            // Only the clamped value is used here; the rewrite flag is handled by
            // ColourFieldChanged.
            rgb[i] = LightModes::ParseColourField(field->GetEditText()).value;
        }
    }
    return rgb;
}

// Each part of the change is applied only when the logic set it, and the view parts only when the
// view exists; the queued writes go last, after the controls show the new state.
void ApplyChange(KeyboardDlg& dlg, SessionLight& light, const LightChange& change) {
    auto* view = Find<KeyboardCtrl>(dlg, L::kView);
    if (change.swatch) {
        if (auto* swatch = Find<CColorButton>(dlg, L::kSwatch)) {
            swatch->SetColor(*change.swatch);
        }
    }
    if (change.rgb) {
        ShowRgb(dlg, *change.rgb);
    }
    if (change.colourful_unchecked) {
        if (auto* box = Find<CCheckButton>(dlg, L::kColourful)) {
            box->SetCheck(false);
        }
    }
    if (view && change.preview_speed) {
        view->SetLightSpeed(*change.preview_speed);
    }
    if (view && change.preview_colour) {
        view->SetLightModeColor(change.preview_colour->colourful, change.preview_colour->colour);
    }
    if (view && change.painting_colour) {
        view->SetCustomColor(*change.painting_colour);
    }
    FlushLightTasks(dlg, light, change.open_wait_dialog);
}

// Without the view nothing here happens, and ApplyView then reads an empty colour list.
void ApplyKeyboardView(KeyboardDlg& dlg, const LightPageView& v) {
    auto* view = Find<KeyboardCtrl>(dlg, L::kView);
    if (!view) {
        return;
    }
    view->SetKeyboardCtrlMode(v.view_mode);
    // The effect preview is started only in preview mode; other modes just switch the view's mode.
    if (v.view_mode == LightViewMode::kPreview) {
        view->SetLightPreview(v.mode);
    }
    if (v.show_speed) {
        view->SetLightSpeed(v.speed);
    }
    if (v.preview_colour) {
        view->SetLightModeColor(v.preview_colour->colourful, v.preview_colour->colour);
    }
    // Per-key effects paint every stored key colour, then set the colour that new painting uses.
    if (v.per_key) {
        for (const KeyColour& key : v.key_colours) {
            view->SetKeyColor(static_cast<std::uint32_t>(key.key_code), key.colour);
        }
        view->SetCustomColor(v.painting_colour);
    }
}

void ApplySettingRows(KeyboardDlg& dlg, const LightPageView& v) {
    // The brightness row is shown for per-key effects even when the effect itself has no
    // brightness; the slider is moved whether shown or not.
    ShowRange(dlg, kBrightnessRow, v.show_brightness || v.per_key);
    if (auto* slider = Find<MSlider>(dlg, L::kBrightness)) {
        slider->SetProgress(v.brightness);
    }
    ShowRange(dlg, kSpeedRow, v.show_speed);
    if (auto* slider = Find<MSlider>(dlg, L::kSpeed)) {
        slider->SetProgress(v.speed);
    }
    ShowRange(dlg, kDirectionLabel, v.show_direction_label);
    ShowRange(dlg, kLeftRight, v.show_left_right);
    ShowRange(dlg, kTopBottom, v.show_top_bottom);
    // A checked_direction of None yields 0 and skips the radio buttons.
    if (const unsigned id = DirectionButton(v.checked_direction); id != 0) {
        if (auto* button = Find<CRadioButton>(dlg, id)) {
            button->SetCheck(true);
        }
    }
    // A checked_palette of -1 checks nothing; otherwise the index is added to that group's first
    // button id, so index 3 checks the group's fourth button.
    for (int group = 0; group < kPaletteGroups; ++group) {
        ShowRange(dlg, kPaletteRows[group], v.show_palette[group]);
        if (v.show_palette[group] && v.checked_palette[group] >= 0) {
            CheckColourButton(dlg, L::kPaletteFirst[group] +
                                       static_cast<unsigned>(v.checked_palette[group]));
        }
    }
    ShowRange(dlg, kAreaRows, v.show_areas);
    if (v.show_areas) {
        for (int area = 0; area < kLightAreas; ++area) {
            // Each area gets exactly one button checked, the one AreaButton names for its colour.
            CheckColourButton(dlg, L::AreaButton(area, v.checked_area[area]));
        }
    }
}

void ApplyColourRows(KeyboardDlg& dlg, const LightPageView& v) {
    // Per-key colours show the swatch without the colourful box: a click
    // there would write a colour the mode does not use.
    ShowRange(dlg, {L::kSwatch, L::kSwatch}, v.show_swatch);
    ShowRange(dlg, {L::kColourful, L::kColourful}, v.show_colourful);
    // The swatch colour is set only while it is shown; the colourful box likewise.
    if (v.show_swatch) {
        if (auto* swatch = Find<CColorButton>(dlg, L::kSwatch)) {
            swatch->SetColor(v.swatch);
        }
    }
    if (v.show_colourful) {
        if (auto* box = Find<CCheckButton>(dlg, L::kColourful)) {
            box->SetCheck(v.colourful_checked);
        }
    }
    ShowRange(dlg, kColourEditor, v.show_colour_editor);
    if (v.show_colour_editor) {
        // The editor's colour is split into its three bytes for the sliders and fields.
        ShowRgb(dlg, LightModes::RgbFromColour(v.editor_colour));
    }
    // Each of the three ids is passed as a range of one.
    for (unsigned id : kPerKeyIds) {
        ShowRange(dlg, {id, id}, v.per_key);
    }
}

// The music level settings of family B keyboards, as the controls show them.
void ReadMusicLevelSettings(KeyboardDlg& dlg) {
    // Sends the controls' current values to the protocol: the effect only when a row is selected,
    // its item data being 1 or 2 as Build stored it.
    KeyboardSession& session = dlg.GetSession();
    if (auto* effect = Find<MComboBox>(dlg, L::kMusicEffect); effect && effect->GetCurSel() >= 0) {
        session.GetProtocol().SetMusicEffect(
            static_cast<int>(effect->GetItemData(effect->GetCurSel())));
    }
    if (auto* sensitivity = Find<MSlider>(dlg, L::kSensitivity)) {
        session.GetProtocol().SetMusicSensitivity(sensitivity->GetProgress());
    }
    if (auto* interval = Find<MComboBox>(dlg, L::kPollInterval);
        interval && interval->GetCurSel() >= 0) {
        session.GetLight().level.SetPollInterval(
            static_cast<int>(interval->GetItemData(interval->GetCurSel())));
    }
}

// The session is told whether the level rows are shown, and sampling is set on every call, so
// choosing any other effect turns screen sampling off.
void ApplyMusicRows(KeyboardDlg& dlg, SessionLight& light, const LightPageView& v) {
    ShowRange(dlg, kMusicLayerRows, v.show_music_layer);
    ShowRange(dlg, kMusicLevelRows, v.show_music_level);
    dlg.GetSession().SetMusicLevelShown(v.show_music_level);
    if (v.music_display) {
        light.visualizer.SetDisplay(*v.music_display);
    }
    light.screen.SetSampling(v.screen_sampling);
}

// Everything the page shows for the effect the logic has made current.
void ApplyView(KeyboardDlg& dlg, SessionLight& light, const LightPageView& v) {
    // With no effect found nothing changes, not even the live key colours.
    if (!v.found) {
        return;
    }
    // ViewColours is read only after ApplyKeyboardView, so the live colours stored below are the
    // new effect's.
    ApplySettingRows(dlg, v);
    ApplyColourRows(dlg, v);
    ApplyKeyboardView(dlg, v);
    ApplyMusicRows(dlg, light, v);
    // The view's colours are the live colours now.
    dlg.GetSession().SetKeyColours(ViewColours(dlg));
    // The live colour stream may start or stop with the new effect.
    dlg.GetSession().GetRunner().OnLightStateChanged();
}

// The first row whose data matches is selected; with no match the selection stays as it was.
void SelectComboData(MComboBox* combo, int data) {
    if (!combo) {
        return;
    }
    for (int i = 0; i < combo->GetItemCount(); ++i) {
        if (static_cast<int>(combo->GetItemData(i)) == data) {
            combo->SetCurSel(i);
            return;
        }
    }
}

// Items are appended, not replaced, and row 0 becomes the selection.
void FillLayerCombo(MComboBox* combo, std::span<const MusicComboItem> items) {
    if (!combo) {
        return;
    }
    for (const MusicComboItem& item : items) {
        combo->AddItem(LoadUIText(item.text), static_cast<std::uint32_t>(item.data));
    }
    combo->SetCurSel(0);
}

void ShowMusicLayer(KeyboardDlg& dlg, const MusicLayerControls& layer) {
    SelectComboData(Find<MComboBox>(dlg, L::kForeground), layer.foreground);
    SelectComboData(Find<MComboBox>(dlg, L::kBackground), layer.background);
    if (auto* slider = Find<MSlider>(dlg, L::kAmplitude)) {
        slider->SetProgress(layer.amplitude);
    }
    if (auto* slider = Find<MSlider>(dlg, L::kBackgroundBrightness)) {
        slider->SetProgress(layer.background_brightness);
    }
}

// The row comes from wParam; -1 when there is no combo or the row is outside 0..count-1, e.g. row
// 3 of a three-row combo. Callers treat a negative result as no choice.
int ComboData(const ControlEvent& e, MComboBox* combo) {
    const int row = static_cast<int>(e.wParam);
    return combo && row >= 0 && row < combo->GetItemCount()
               ? static_cast<int>(combo->GetItemData(row))
               : -1;
}

// The view's colours, key by key, as the per-key set is stored.
std::vector<KeyColour> ViewColours(KeyboardDlg& dlg) {
    // Empty when the view is missing.
    std::vector<KeyColour> colours;
    if (auto* view = Find<KeyboardCtrl>(dlg, L::kView)) {
        for (const KeyColorValue& key : view->GetKeyColors()) {
            colours.push_back({static_cast<int>(key.keyValue), key.colour});
        }
    }
    return colours;
}

bool IsChecked(KeyboardDlg& dlg, unsigned id) {
    auto* button = Find<CCheckButton>(dlg, id);
    return button && button->GetCheck();
}

// A missing slider reads as 0.
int SliderValue(KeyboardDlg& dlg, unsigned id) {
    auto* slider = Find<MSlider>(dlg, id);
    return slider ? slider->GetProgress() : 0;
}

// The colour index of a palette button, or -1 for any other control.
int PaletteIndex(unsigned id) {
    // The group is lost: the second button of any group gives 1, and SelectPalette receives only
    // that index.
    for (unsigned first : L::kPaletteFirst) {
        if (In(id, first, first + kPaletteEntries - 1)) {
            return static_cast<int>(id - first);
        }
    }
    return -1;
}

// A click on one of the page's setting controls: what the logic changed.
LightChange SettingClick(KeyboardDlg& dlg, LightModes& modes, unsigned id) {
    // The tests below run in order and the first match decides; a click on any other id changes
    // nothing.
    if (id == L::kView) {
        // The user painted keys: the view's colours are the live colours.
        dlg.GetSession().SetKeyColours(ViewColours(dlg));
        // The view is read twice: once for the session's live colours, once for the stored set,
        // which is saved only in a per-key mode.
        return modes.IsPerKeyMode() ? modes.SaveCustomKeyColors(ViewColours(dlg)) : LightChange{};
    }
    if (id == L::kBrightness) {
        return modes.SetBrightness(SliderValue(dlg, id));
    }
    if (id == L::kSpeed) {
        return modes.SetSpeed(SliderValue(dlg, id));
    }
    if (id == L::kLeft || id == L::kRight) {
        // Both buttons arrive here; the left button's state after the click decides, true meaning
        // left.
        return modes.SetDirection(IsChecked(dlg, L::kLeft));
    }
    if (const int index = PaletteIndex(id); index >= 0) {
        return modes.SelectPalette(index);
    }
    if (id == L::kColourful) {
        return modes.SetColorful(IsChecked(dlg, L::kColourful), true);
    }
    if (In(id, L::kPresetFirst, L::kPresetLast)) {
        // The preset's index is its id's offset from the first preset button.
        return modes.PickColour(LightModes::PresetColour(static_cast<int>(id - L::kPresetFirst)),
                                IsColourfulChecked(dlg));
    }
    if (In(id, L::kRedSlider, L::kBlueSlider)) {
        // The matching field is rewritten first so ReadRgbFields sees the slider's new value
        // together with the other two fields.
        if (auto* field = Find<MEdit>(dlg, L::kRedField + (id - L::kRedSlider))) {
            field->SetControlTitle(std::to_wstring(SliderValue(dlg, id)));
        }
        return modes.EditColour(ReadRgbFields(dlg), IsColourfulChecked(dlg));
    }
    if (In(id, L::kAreaFirst, L::kAreaLast)) {
        // Each area is its label, then its buttons.
        const unsigned offset = id - L::kAreaFirst;
        // With offset = 2 * kAreaStride + 3 this is area 2, colour 2 (slot 3 minus the label);
        // slot 0 is the area's label and changes nothing.
        const unsigned slot = offset % L::kAreaStride;
        return slot == 0 ? LightChange{}
                         : modes.SelectAreaColour(static_cast<int>(offset / L::kAreaStride),
                                                  static_cast<int>(slot) - 1);
    }
    return {};
}

// A colour field's text changed: clamped to a byte (the field rewritten
// when it was out of range), its slider moved, the colour applied.
LightChange ColourFieldChanged(KeyboardDlg& dlg, LightModes& modes, unsigned id) {
    // The colour fields and sliders must share their order, since the slider id is derived from
    // the field's offset.
    auto* field = Find<MEdit>(dlg, id);
    if (!field) {
        return {};
    }
    // Typed "999" gives 255 with rewrite set and "-5" gives 0, so the field shows the clamped text
    // before the slider moves to it.
    const ColourFieldValue value = LightModes::ParseColourField(field->GetEditText());
    if (value.rewrite) {
        field->SetControlTitle(std::to_wstring(value.value));
    }
    if (auto* slider = Find<MSlider>(dlg, L::kRedSlider + (id - L::kRedField))) {
        slider->SetProgress(value.value);
    }
    return modes.EditColour(ReadRgbFields(dlg), IsColourfulChecked(dlg));
}

} // namespace

// Every step runs only for controls the dialog has; the combos are filled here once.
void LightPage::Build() {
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
    if (auto* sets = ControlAs<MComboBox>(L::kColourSetSelector)) {
        // Row number - 1 holds set number, which RefreshTexts relies on when it renames the rows.
        for (int number = 1; number <= kColourSets; ++number) {
            sets->AddItem(ColourSetName(number), static_cast<std::uint32_t>(number));
        }
        sets->SetCurSel(0);
    }
    if (auto* sources = ControlAs<MComboBox>(L::kMusicEffect)) {
        // Source data starts at 1, so the first source is 1 and the second 2.
        std::uint32_t data = 1;
        for (int text : kTextMusicSources) {
            sources->AddItem(LoadUIText(text), data++);
        }
        sources->SetCurSel(0);
    }
    if (auto* intervals = ControlAs<MComboBox>(L::kPollInterval)) {
        for (std::uint32_t ms : kMusicIntervals) {
            // For example the first row reads "33ms" and carries 33.
            intervals->AddItem(std::to_wstring(ms) + L"ms", ms);
        }
        intervals->SetCurSel(0);
    }
    FillLayerCombo(ControlAs<MComboBox>(L::kForeground), MusicLayers::kForegroundItems);
    FillLayerCombo(ControlAs<MComboBox>(L::kBackground), MusicLayers::kBackgroundItems);
}

// The set names are rewritten in place; their rows and selection stay.
void LightPage::RefreshTexts() {
    if (auto* sets = ControlAs<MComboBox>(L::kColourSetSelector)) {
        for (int number = 1; number <= kColourSets; ++number) {
            sets->SetItemText(number - 1, ColourSetName(number));
        }
    }
    // The effect names come from the language file too: the list is built
    // again with them, its selection kept.
    SessionLight* light = LightOf(m_dlg);
    auto* list = ControlAs<DListBox>(L::kModeList);
    // An empty list is left alone: there is nothing to rebuild until Reload has filled it.
    if (light && list && list->GetItemCount() > 0) {
        // The selection is kept by item data, the effect's mode, not by row, so it survives a
        // changed order.
        const std::uint32_t selected = list->GetCurData();
        const LightModeList modes = light->modes.RefreshLightPage();
        list->DeleteAllItems();
        for (const LightModeItem& item : modes.items) {
            list->AddString(item.text, static_cast<std::uint32_t>(item.mode), 0);
        }
        list->SetCurData(selected);
        // Repaints the list after the rebuild.
        list->UpdateControl(true);
    }
}

// The tab switch: the selected effect is shown and, unless it is a music or
// screen effect, written to the keyboard again.
void LightPage::SelectLightMode() {
    // Without a selected row nothing is shown or written.
    auto* list = ControlAs<DListBox>(L::kModeList);
    if (!list || list->GetCurSel() < 0) {
        return;
    }
    // A row-up notification is made up as if the user released the row, so the tab switch takes
    // the same path as a click in the list.
    OnLightControl({L::kModeList, DListBox::kNotifyRowUp, 0, 0});
}

// The list is rebuilt from the logic's answer; with selected below 0 it keeps no selection and the
// rest of the page is left as it was.
void LightPage::Reload() {
    SessionLight* light = LightOf(m_dlg);
    auto* list = ControlAs<DListBox>(L::kModeList);
    if (!light || !list) {
        return;
    }
    const LightModeList modes = light->modes.RefreshLightPage();
    list->DeleteAllItems();
    for (const LightModeItem& item : modes.items) {
        list->AddString(item.text, static_cast<std::uint32_t>(item.mode), 0);
    }
    if (modes.selected < 0) {
        return;
    }
    list->SetCurSel(modes.selected);
    // The view shown is that of the selected row's mode.
    const LightPageView view = light->modes.ShowLightMode(modes.items[modes.selected].mode);
    ApplyView(m_dlg, *light, view);
    // Only keyboards outside family B load the music layer controls from the layers.
    if (!IsFamilyB(m_dlg)) {
        ShowMusicLayer(m_dlg, light->layers.LoadMusicLayer(m_dlg.GetSession().IsLightPageShown(),
                                                           view.features));
    }
}

std::vector<KeyColour> LightPage::GetViewColours() const {
    return ViewColours(m_dlg);
}

// The view shows the session's live colours; keys the session does not
// name keep theirs. One repaint.
void LightPage::ShowSessionColours() {
    // Session colours are converted to the view's key type and handed over in one call.
    auto* view = ControlAs<KeyboardCtrl>(L::kView);
    if (!view) {
        return;
    }
    const std::vector<KeyColour> colours = m_dlg.GetSession().GetKeyColours();
    std::vector<KeyColorValue> keys;
    keys.reserve(colours.size());
    for (const KeyColour& key : colours) {
        keys.push_back({static_cast<std::uint32_t>(key.key_code), key.colour});
    }
    view->SetKeyColors(keys);
}

// Dispatch order: the effect list, then the colour fields, then the colour wheel; every other
// control reacts only to a click.
LRESULT LightPage::OnLightControl(const ControlEvent& e) {
    SessionLight* light = LightOf(m_dlg);
    if (!light) {
        return Handled();
    }
    LightModes& modes = light->modes;
    const unsigned id = e.id;
    if (id == L::kModeList) {
        auto* list = ControlAs<DListBox>(L::kModeList);
        // The logic gets the notification code and the current row's mode; with no list there is
        // no selection and nothing happens.
        const auto selection = list ? modes.SelectLightMode(static_cast<int>(e.code),
                                                            static_cast<int>(list->GetCurData()))
                                    : std::nullopt;
        if (selection) {
            ApplyView(m_dlg, *light, selection->view);
            // The level settings are read after the view has been applied and before the writes
            // are queued.
            if (selection->read_music_settings) {
                ReadMusicLevelSettings(m_dlg);
            }
            FlushLightTasks(m_dlg, *light, selection->open_wait_dialog);
        }
        return Handled();
    }
    if (In(id, L::kRedField, L::kBlueField)) {
        // Only text-changed notifications apply the field; others are ignored.
        if (e.code == kNotifyEditChanged) {
            ApplyChange(m_dlg, *light, ColourFieldChanged(m_dlg, modes, id));
        }
        return Handled();
    }
    if (id == L::kColourPalette) {
        if (e.code == CirclePalette::kNotifyColour) {
            // The wheel's colour arrives in lParam.
            ApplyChange(
                m_dlg, *light,
                modes.PickColour(static_cast<std::uint32_t>(e.lParam), IsColourfulChecked(m_dlg)));
        }
        return Handled();
    }
    // Any notification other than a click is dropped here.
    if (e.code != kNotifyClick) {
        return Handled();
    }
    ApplyChange(m_dlg, *light, SettingClick(m_dlg, modes, id));
    return Handled();
}

// The custom colour set selector: the keyboard switches to the chosen set
// and the view shows its stored colours.
LRESULT LightPage::OnCustomColourSet(const ControlEvent& e) {
    // The row comes from wParam; rows outside 0 to 2 are ignored.
    auto* sets = ControlAs<MComboBox>(L::kColourSetSelector);
    if (!sets || e.code != kNotifyClick) {
        return Handled();
    }
    const int row = static_cast<int>(e.wParam);
    if (row >= 0 && row < kColourSets) {
        m_dlg.GetSession().GetProtocol().ApplyCustomColourSet(row);
    }
    return Handled();
}

// Combo choices reach the layers only when ComboData finds a row; the sliders are read from the
// controls, not from the event.
LRESULT LightPage::OnMusicLayer(const ControlEvent& e) {
    SessionLight* light = LightOf(m_dlg);
    if (!light) {
        return Handled();
    }
    switch (e.id) {
    case L::kForeground:
        if (const int kind = ComboData(e, ControlAs<MComboBox>(e.id)); kind >= 0) {
            light->layers.SetForeground(kind);
        }
        break;
    case L::kBackground:
        if (const int kind = ComboData(e, ControlAs<MComboBox>(e.id)); kind >= 0) {
            light->layers.SetBackground(kind);
        }
        break;
    case L::kAmplitude:
        light->layers.SetAmplitude(SliderValue(m_dlg, e.id));
        break;
    case L::kBackgroundBrightness:
        light->layers.SetBackgroundBrightness(SliderValue(m_dlg, e.id));
        break;
    default:
        break;
    }
    return Handled();
}

// Each control here goes to the protocol or, for the interval, to the level sampler.
LRESULT LightPage::OnMusicLevel(const ControlEvent& e) {
    KeyboardSession& session = m_dlg.GetSession();
    KeyboardProtocol& protocol = session.GetProtocol();
    if (e.id == L::kMusicEffect) {
        if (const int effect = ComboData(e, ControlAs<MComboBox>(e.id)); effect >= 0) {
            protocol.SetMusicEffect(effect);
        }
    } else if (e.id == L::kSensitivity) {
        protocol.SetMusicSensitivity(SliderValue(m_dlg, e.id));
    } else if (e.id == L::kPollInterval) {
        // Only a positive interval is passed on, so the -1 of an unknown row is never set.
        if (const int ms = ComboData(e, ControlAs<MComboBox>(e.id)); ms > 0) {
            session.GetLight().level.SetPollInterval(ms);
        }
    } else if (In(e.id, L::kMusicColourFirst, L::kMusicColourLast)) {
        // The music colour index is the control's offset from the first music colour id.
        protocol.SetMusicColour(static_cast<int>(e.id - L::kMusicColourFirst));
    }
    return Handled();
}

} // namespace Quillon

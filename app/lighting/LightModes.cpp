/*
 * Implements the light page's logic on top of the database's single light profile and the host's
 * task queue. RefreshLightPage builds the effect list, and ShowLightMode fills a LightPageView
 * from one record. ShowLightMode also records the shown mode and its feature bits in m_mode and
 * m_features. Every setting handler works on the record of m_mode, so ShowLightMode must have run
 * for a mode before its handlers act on it. Handlers store the edited record first and only then
 * post a keyboard write, because the task reads the record when it runs.
 */
#include "app/lighting/LightModes.h"

#include <algorithm>
#include <cwchar>

#include "app/base/UIText.h"
#include "app/device/TaskPoster.h"

namespace Quillon {

namespace {

// Light settings are the same for every key profile: one light profile.
constexpr int kLightProfile = 1;
// Notification of the effect list when its selection changed.
constexpr int kSelectionChanged = 2;
// The effect that is nothing but the music level: the wireless modes cannot
// stream it, so it is left out of their list.
constexpr unsigned kMusicOnlyEffect = LightFeature::kMusic;
// Device types of the Q400's protocol family.
constexpr int kFamilyBFirst = 200;
constexpr int kFamilyBLast = 299;
// Largest value of one colour byte; ParseColourField and ColourFromRgb clamp to it.
constexpr int kChannelMax = 255;
// Masks any one byte of a colour, not only red; RgbFromColour uses it after shifting for green and
// blue.
constexpr int kRedMask = 0xFF;
// Area colour indexes live in one nibble of speed, direction or colorindex.
constexpr int kNibbleBits = 4;
constexpr int kNibbleMask = 0xF;
// Indexed by PresetColour, which answers 0 for any index outside the table.
constexpr std::uint32_t kPresetColours[kPresetEntries] = {
    0, 255, 65280, 0xFF0000, 0xFFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0};

// Which LightInfo field holds an area's colour index nibble.
enum class AreaField { Speed, Direction, ColourIndex };
struct AreaSlot {
    AreaField field;
    int shift; // 0 for bits 0-3, 4 for bits 4-7
};
// Areas 1..6 and the nibble each stores its colour index in. Areas 1 and 6
// share bits 4-7 of speed, as the keyboard's light command is laid out.
constexpr AreaSlot kAreaSlots[kLightAreas] = {
    {AreaField::Speed, kNibbleBits},       {AreaField::Direction, 0},
    {AreaField::Direction, kNibbleBits},   {AreaField::ColourIndex, 0},
    {AreaField::ColourIndex, kNibbleBits}, {AreaField::Speed, kNibbleBits},
};

// Returns a reference so callers can both read a nibble and rewrite it in place. ColourIndex
// leaves the switch and falls to the final return, which also covers any value outside the enum.
int& AreaValue(LightInfo& light, AreaField field) {
    switch (field) {
    case AreaField::Speed:
        return light.speed;
    case AreaField::Direction:
        return light.direction;
    case AreaField::ColourIndex:
        break;
    }
    return light.colorindex;
}

bool Has(unsigned features, unsigned bit) {
    return (features & bit) != 0;
}

// The palette entry `colorindex` names, or -1 when it names none.
int PaletteEntry(int colorindex) {
    // An out-of-range index yields -1, which ShowLightMode stores as "no palette button checked".
    return colorindex >= 0 && colorindex < kPaletteEntries ? colorindex : -1;
}

} // namespace

// Keeps references only, so the database, definition and host must outlive this object. m_mode
// starts at 0 until ShowLightMode runs.
LightModes::LightModes(KeyboardDB& database, const KeyboardDef& definition, LightModesHost& host)
    : m_database(database), m_definition(definition), m_host(host) {}

// Both ends are inclusive: device types 200 and 299 count as family B.
bool LightModes::IsFamilyB() const {
    return m_definition.current_device_type >= kFamilyBFirst &&
           m_definition.current_device_type <= kFamilyBLast;
}

void LightModes::CreateDefaultLightRecords() {
    // Any existing record, even a single one, skips creation entirely.
    if (m_database.CountLights(kLightProfile) > 0) {
        return;
    }
    // All records or none: a half-filled list would never be completed,
    // since the records are only created when none exist.
    KeyboardDB::Transaction transaction(m_database);
    for (const LightInfo& entry : m_definition.light_modes) {
        LightInfo light;
        light.profile = kLightProfile;
        light.name = entry.name;
        light.mode = entry.mode;
        light.config_func = entry.config_func;
        light.brightness = m_definition.default_brightness;
        light.speed = m_definition.default_speed;
        light.direction = 0;
        light.colorful = 1;
        light.colorindex = 0;
        light.color_value = kDefaultColour;
        // An AddLight result of 0 counts as failure. Returning here skips both SetActiveLight and
        // Commit, so the transaction stays uncommitted.
        if (m_database.AddLight(light) == 0) {
            return;
        }
    }
    // The default mode becomes active only after every record was added, inside the same
    // transaction.
    m_database.SetActiveLight(kLightProfile, m_definition.default_mode);
    transaction.Commit();
}

LightModeList LightModes::RefreshLightPage() {
    CreateDefaultLightRecords();
    const int connection = m_host.GetConnectionMode();
    // Per the host's contract, 1 and 2 are the wireless modes; 0 (cable) and -1 (none) keep the
    // full list.
    const bool wireless = connection == 1 || connection == 2;
    std::vector<LightInfo> lights;
    m_database.GetLights(kLightProfile, lights);
    const int active = m_database.GetActiveLightMode(kLightProfile);
    LightModeList list;
    for (const LightInfo& light : lights) {
        // Compares the whole feature word with the music bit alone. An effect that combines music
        // with other bits stays listed.
        if (wireless && static_cast<unsigned>(light.config_func) == kMusicOnlyEffect) {
            continue;
        }
        // The record's name holds a decimal UI text id; a name that is not a number parses as 0.
        const int text_id = static_cast<int>(std::wcstol(light.name.c_str(), nullptr, 10));
        // Only the first item of the active mode is selected. `selected` stays -1 when the active
        // mode was filtered out or has no record.
        if (light.mode == active && list.selected < 0) {
            list.selected = static_cast<int>(list.items.size());
        }
        list.items.push_back({LoadUIText(text_id), light.mode});
    }
    return list;
}

void LightModes::ApplyFeatureControls(const LightInfo& light, LightPageView& view) const {
    const unsigned bits = view.features;
    view.show_brightness = Has(bits, LightFeature::kBrightness);
    view.brightness = light.brightness;
    view.show_speed = Has(bits, LightFeature::kSpeed);
    view.speed = light.speed;
    // Left/right wins over top/bottom.
    view.show_left_right = Has(bits, LightFeature::kLeftRight);
    view.show_top_bottom = !view.show_left_right && Has(bits, LightFeature::kTopBottom);
    view.show_direction_label = view.show_left_right || view.show_top_bottom;
    if (view.show_left_right) {
        // Only direction 1 checks Left; any other value, including the default 0, checks Right.
        view.checked_direction =
            light.direction == 1 ? LightDirection::Left : LightDirection::Right;
    } else if (view.show_top_bottom) {
        // Only 2 checks Top; everything else checks Bottom.
        view.checked_direction =
            light.direction == 2 ? LightDirection::Top : LightDirection::Bottom;
    }
    const auto colour = static_cast<std::uint32_t>(light.color_value);
    view.show_swatch = Has(bits, LightFeature::kSwatch);
    view.show_colourful = view.show_swatch;
    if (view.show_swatch) {
        view.swatch = colour;
        view.colourful_checked = light.colorful == 1;
        view.preview_colour = LightPreviewColour{light.colorful == 1, colour};
    }
    view.show_colour_editor = Has(bits, LightFeature::kColourEditor);
    // Set even when the editor is hidden, because ApplyPerKeyMode copies it into painting_colour.
    // A colourful record shows kDefaultColour instead of its stored colour.
    view.editor_colour = light.colorful == 1 ? kDefaultColour : colour;
    const unsigned palettes[kPaletteGroups] = {LightFeature::kPalette1, LightFeature::kPalette2,
                                               LightFeature::kPalette3};
    for (int group = 0; group < kPaletteGroups; ++group) {
        view.show_palette[group] = Has(bits, palettes[group]);
        if (view.show_palette[group]) {
            view.checked_palette[group] = PaletteEntry(light.colorindex);
        }
    }
}

// Runs after ApplyFeatureControls and overrides it. Swatch and colour editor are shown whatever
// the feature bits say, and painting_colour takes the editor colour computed there.
void LightModes::ApplyPerKeyMode(const LightInfo& light, LightPageView& view) const {
    view.per_key = true;
    view.view_mode = LightViewMode::kPaint;
    view.preview_colour = LightPreviewColour{false, 0};
    std::vector<KeyLightInfo> rows;
    // The per-key colours are read from the custom set, not from the record of `mode`.
    m_database.GetKeyLights(kCustomKeyLightMode, rows);
    for (const KeyLightInfo& row : rows) {
        view.key_colours.push_back({row.key_code, static_cast<std::uint32_t>(row.key_rgb)});
    }
    view.show_swatch = true;
    view.swatch = static_cast<std::uint32_t>(light.color_value);
    view.colourful_checked = light.colorful == 1;
    view.show_colour_editor = true;
    view.painting_colour = view.editor_colour;
}

LightPageView LightModes::ShowLightMode(int mode) {
    LightPageView view;
    view.mode = mode;
    // Both fields are written before the lookup. A missing record leaves m_mode set but m_features
    // 0, so IsPerKeyMode is false and every handler fails to read its record.
    m_mode = mode;
    m_features = 0;
    LightInfo light;
    if (!m_database.GetLight(kLightProfile, mode, light)) {
        return view;
    }
    view.found = true;
    view.features = static_cast<unsigned>(light.config_func);
    m_features = view.features;
    // Selecting a mode makes it the active one stored in the database; RefreshLightPage later
    // selects it in the list.
    m_database.SetActiveLight(kLightProfile, mode);
    ApplyFeatureControls(light, view);
    if (Has(view.features, LightFeature::kPerKey)) {
        ApplyPerKeyMode(light, view);
    }
    const bool music = Has(view.features, LightFeature::kMusic);
    if (IsFamilyB()) {
        view.show_music_level = music;
    } else {
        view.show_music_layer = music;
        view.music_display = music;
        if (music) {
            view.view_mode = LightViewMode::kMusic;
        }
    }
    // Applied after the music branch, so a screen effect shows the music view mode on either
    // family.
    view.screen_sampling = Has(view.features, LightFeature::kScreen);
    if (view.screen_sampling) {
        view.view_mode = LightViewMode::kMusic;
    }
    view.show_areas = Has(view.features, LightFeature::kAreas);
    if (view.show_areas) {
        // Each area shows the index its nibble holds, so what the page shows
        // is what the keyboard is sent.
        for (int area = 0; area < kLightAreas; ++area) {
            const AreaSlot slot = kAreaSlots[area];
            // Example: area 0 uses speed's bits 4-7, so speed 0x35 gives (0x35 >> 4) & 0xF = 3.
            const int index = (AreaValue(light, slot.field) >> slot.shift) & kNibbleMask;
            // A nibble can hold up to 15, so larger values show as the last area entry.
            view.checked_area[area] = std::min(index, kAreaEntries - 1);
        }
    }
    return view;
}

std::optional<LightModes::Selection> LightModes::SelectLightMode(int notification, int mode) {
    if (notification != kSelectionChanged) {
        return std::nullopt;
    }
    Selection selection;
    selection.view = ShowLightMode(mode);
    const unsigned bits = selection.view.features;
    // A missing record queues nothing and opens no wait dialog.
    if (!selection.view.found) {
        return selection;
    }
    // Per-key effects skip these early returns even when they carry the music or screen bit, so
    // they always queue a write.
    if (!Has(bits, LightFeature::kPerKey)) {
        if (Has(bits, LightFeature::kMusic)) {
            if (IsFamilyB()) {
                selection.read_music_settings = true;
                selection.view.view_mode = LightViewMode::kMusic;
            }
            return selection;
        }
        if (Has(bits, LightFeature::kScreen)) {
            return selection;
        }
    }
    // Clearing the flag first makes the queued write select the new mode instead of tuning the old
    // one.
    m_host.ClearLightModeSelected();
    m_host.PostTask(kTaskWriteLighting);
    selection.open_wait_dialog = true;
    return selection;
}

bool LightModes::ReadCurrent(LightInfo& light) const {
    return m_database.GetLight(kLightProfile, m_mode, light);
}

bool LightModes::WriteCurrent(const LightInfo& light) {
    return m_database.UpdateLight(kLightProfile, m_mode, light);
}

// With only_when_idle false the write is always posted, and no wait dialog is asked for. The
// dialog opens only when an idle-gated write was actually posted.
void LightModes::QueueLighting(bool only_when_idle, LightChange& change) {
    // While a write is pending, further moves of a slider only update the
    // record: the pending write reads it when it runs.
    if (only_when_idle && !m_host.IsTaskQueueEmpty()) {
        return;
    }
    m_host.PostTask(kTaskWriteLighting);
    change.open_wait_dialog = only_when_idle;
}

LightChange LightModes::SetBrightness(int value) {
    return EditCurrent(true, [value](LightInfo& light) { light.brightness = value; });
}

// Like EditCurrent, but also reports preview_speed; that is set even when the write failed.
LightChange LightModes::SetSpeed(int value) {
    LightChange change;
    LightInfo light;
    if (!ReadCurrent(light)) {
        return change;
    }
    light.speed = value;
    change.stored = WriteCurrent(light);
    change.preview_speed = value;
    QueueLighting(true, change);
    return change;
}

LightChange LightModes::SetDirection(bool left_checked) {
    // The same values for every device type, so that the buttons shown for
    // the record (left for 1) match what was clicked.
    return EditCurrent(
        true, [left_checked](LightInfo& light) { light.direction = left_checked ? 1 : 2; });
}

LightChange LightModes::SelectPalette(int index) {
    if (index < 0 || index >= kPaletteEntries) {
        return {};
    }
    return EditCurrent(true, [index](LightInfo& light) { light.colorindex = index; });
}

// Area writes are posted even while the queue is busy. Example: area 3 uses colorindex bits 0-3,
// so colorindex 0x52 with index 4 becomes (0x52 & ~0xF) | 4 = 0x54.
LightChange LightModes::SelectAreaColour(int area, int index) {
    if (area < 0 || area >= kLightAreas || index < 0 || index >= kAreaEntries) {
        return {};
    }
    return EditCurrent(false, [slot = kAreaSlots[area], index](LightInfo& light) {
        int& value = AreaValue(light, slot.field);
        value = (value & ~(kNibbleMask << slot.shift)) | (index << slot.shift);
    });
}

LightChange LightModes::ApplyLightColor(std::uint32_t colour) {
    LightChange change;
    LightInfo light;
    if (!ReadCurrent(light)) {
        return change;
    }
    change.swatch = colour;
    light.color_value = static_cast<int>(colour);
    change.stored = WriteCurrent(light);
    // In per-key mode the colour only becomes the painting colour; no lighting task is posted and
    // no preview colour is returned.
    if (Has(static_cast<unsigned>(light.config_func), LightFeature::kPerKey)) {
        change.painting_colour = colour;
        return change;
    }
    change.preview_colour = LightPreviewColour{false, colour};
    // Not idle-gated: every colour change posts a write.
    QueueLighting(false, change);
    return change;
}

LightChange LightModes::SetColorful(bool checked, bool from_click) {
    LightChange change;
    LightInfo light;
    if (!ReadCurrent(light)) {
        return change;
    }
    light.colorful = checked ? 1 : 0;
    // Only a click that unchecks resets the colour to kDefaultColour; PickColour's call keeps the
    // colour it just stored.
    if (!checked && from_click) {
        light.color_value = kDefaultColour;
    }
    change.stored = WriteCurrent(light);
    if (!checked) {
        const auto colour = static_cast<std::uint32_t>(light.color_value);
        change.rgb = RgbFromColour(colour);
        // Queues the write itself outside per-key mode; one write carries
        // both changes, since the task reads the record when it runs.
        const LightChange applied = ApplyLightColor(colour);
        change.swatch = applied.swatch;
        change.painting_colour = applied.painting_colour;
        // Outside per-key mode ApplyLightColor has already posted the write, so returning here
        // avoids posting it a second time.
        if (!Has(static_cast<unsigned>(light.config_func), LightFeature::kPerKey)) {
            change.preview_colour = LightPreviewColour{false, colour};
            change.open_wait_dialog = from_click;
            return change;
        }
    }
    // Reached when the box was checked, or when it was unchecked in per-key mode where
    // ApplyLightColor posted nothing.
    if (!Has(static_cast<unsigned>(light.config_func), LightFeature::kPerKey)) {
        change.preview_colour =
            LightPreviewColour{light.colorful == 1, static_cast<std::uint32_t>(light.color_value)};
    }
    m_host.PostTask(kTaskWriteLighting);
    change.open_wait_dialog = from_click;
    return change;
}

LightChange LightModes::PickColour(std::uint32_t colour, bool colourful_checked) {
    if (!colourful_checked) {
        LightChange change = ApplyLightColor(colour);
        change.rgb = RgbFromColour(colour);
        return change;
    }
    // Unchecking the box applies the colour it keeps: store the colour first,
    // so that one write carries both changes.
    LightInfo light;
    if (!ReadCurrent(light)) {
        return {};
    }
    light.color_value = static_cast<int>(colour);
    if (!WriteCurrent(light)) {
        return {};
    }
    // The colour is already stored, and from_click false keeps it. The caller then learns both
    // that the box must be unchecked and which channel values to show.
    LightChange change = SetColorful(false, false);
    change.rgb = RgbFromColour(colour);
    change.colourful_unchecked = true;
    return change;
}

LightChange LightModes::EditColour(const std::array<int, 3>& rgb, bool colourful_checked) {
    const std::uint32_t colour = ColourFromRgb(rgb);
    LightChange change = PickColour(colour, colourful_checked);
    // The fields keep what the user typed; only a clamp rewrites them.
    change.rgb.reset();
    return change;
}

// Runs only while the shown mode is per-key, judged by the feature bits of the last ShowLightMode.
LightChange LightModes::SaveCustomKeyColors(const std::vector<KeyColour>& view_keys) {
    LightChange change;
    if (!IsPerKeyMode()) {
        return change;
    }
    std::vector<KeyLightInfo> rows;
    rows.reserve(view_keys.size());
    for (const KeyColour& key : view_keys) {
        KeyLightInfo row;
        row.profile = kLightProfile;
        row.light_id = kCustomKeyLightMode;
        row.key_code = key.key_code;
        row.key_rgb = static_cast<int>(key.colour);
        rows.push_back(row);
    }
    {
        // Every stored key colour is deleted and the view's set written in its place. Success is
        // judged by Commit, and an early return leaves the transaction uncommitted.
        KeyboardDB::Transaction transaction(m_database);
        if (!m_database.DeleteKeyLights()) {
            return change;
        }
        m_database.SaveKeyLights(rows);
        if (!transaction.Commit()) {
            return change;
        }
    }
    change.stored = true;
    m_host.PostTask(kTaskWriteKeyColours);
    change.open_wait_dialog = true;
    return change;
}

// Example: "300" gives 255 with rewrite true, "-5" gives 0 with rewrite true, and "abc" gives 0
// with rewrite false.
ColourFieldValue LightModes::ParseColourField(const std::wstring& text) {
    // Digits only, at most three, in the page's field; anything else reads as
    // far as it is a number, like the field's own conversion.
    const long parsed = std::wcstol(text.c_str(), nullptr, 10);
    const long clamped = std::clamp(parsed, 0L, static_cast<long>(kChannelMax));
    return {static_cast<int>(clamped), clamped != parsed};
}

// Packs as 0x00BBGGRR with red in the low byte: {255, 128, 0} gives 0x0080FF.
std::uint32_t LightModes::ColourFromRgb(const std::array<int, 3>& rgb) {
    std::uint32_t colour = 0;
    for (int i = 0; i < 3; ++i) {
        // A channel past its byte would spill into the next one.
        colour |= static_cast<std::uint32_t>(std::clamp(rgb[i], 0, kChannelMax)) << (8 * i);
    }
    return colour;
}

// Inverse of ColourFromRgb: 0x0080FF gives {255, 128, 0}. The top byte is ignored.
std::array<int, 3> LightModes::RgbFromColour(std::uint32_t colour) {
    return {static_cast<int>(colour & kRedMask), static_cast<int>((colour >> 8) & kRedMask),
            static_cast<int>((colour >> 16) & kRedMask)};
}

std::uint32_t LightModes::PresetColour(int index) {
    return index >= 0 && index < kPresetEntries ? kPresetColours[index] : 0;
}

} // namespace Quillon

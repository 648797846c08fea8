// The light page's logic: the effect list, what each effect shows, and what
// every control of the page changes in the database and asks of the keyboard.
// No widgets here: each operation returns a value the page applies to its
// controls and keyboard view.
//
// The database is the truth: every handler reads the record of the current
// mode afresh, changes one field and writes it back. Writes to the keyboard
// go through the task runner (task 7 for the light settings, task 8 for the
// per-key colours); the task reads the record when it runs, so a write that is
// still pending sends the newest values.
//
// Ownership: the main window owns one for the whole run. Threads: every
// operation runs on the window thread; GetCurrentMode and GetFeatureBits may
// be read from any thread (the task runner, the audio capture thread).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/device/KeyboardDef.h"
#include "app/device/LightFeatures.h"
#include "app/device/ProtocolHost.h"
#include "app/lighting/LightSettings.h"
#include "app/storage/KeyboardDB.h"

namespace Quillon {

// Keyboard view modes the page switches between.
namespace LightViewMode {
inline constexpr int kPreview = 102;
inline constexpr int kPaint = 103;
inline constexpr int kMusic = 104;
} // namespace LightViewMode

// What the main window supplies: the task queue, the connection and the
// protocol's mode-selected flag.
class LightModesHost {
public:
    virtual ~LightModesHost() = default;
    virtual void PostTask(int code) = 0;
    virtual bool IsTaskQueueEmpty() const = 0;
    // 0 cable, 1 or 2 wireless, -1 none.
    virtual int GetConnectionMode() const = 0;
    // KeyboardProtocol::ClearLightModeSelected: the next light write selects
    // the mode instead of tuning it (family A keyboards).
    virtual void ClearLightModeSelected() = 0;
};

// One entry of the effect list: its text and its mode number (the item data).
struct LightModeItem {
    std::wstring text;
    int mode = 0;
};

struct LightModeList {
    std::vector<LightModeItem> items;
    int selected = -1; // index of the active mode's item, -1 when absent
};

// The keyboard view's effect preview colour (KeyboardCtrl::SetLightModeColor).
struct LightPreviewColour {
    bool colourful = false;
    std::uint32_t colour = 0;
    friend bool operator==(const LightPreviewColour&, const LightPreviewColour&) = default;
};

// Everything ShowLightMode sets on the page for the selected record.
struct LightPageView {
    bool found = false;
    int mode = 0;
    unsigned features = 0;
    int view_mode = LightViewMode::kPreview;

    bool show_brightness = false;
    int brightness = 0;
    bool show_speed = false;
    int speed = 0; // also the preview speed when shown

    bool show_direction_label = false;
    bool show_left_right = false;
    bool show_top_bottom = false;
    LightDirection checked_direction = LightDirection::None; // None when none is shown

    bool show_swatch = false;    // the swatch
    bool show_colourful = false; // the colourful box (effects with the swatch bit only)
    std::uint32_t swatch = 0;
    bool colourful_checked = false;
    std::optional<LightPreviewColour> preview_colour;

    bool show_colour_editor = false;
    std::uint32_t editor_colour = 0; // sliders and fields show its bytes

    std::array<bool, 3> show_palette{};
    // Colour index per shown group; -1 when the record's index names no
    // colour of the group or the group is not shown.
    std::array<int, kPaletteGroups> checked_palette{-1, -1, -1};

    // Per-key colour mode.
    bool per_key = false; // apply button, colour set selector, brightness enabled
    std::vector<KeyColour> key_colours;
    std::uint32_t painting_colour = 0;

    // Music controls: the layers (device types outside 200..299) or the
    // music level.
    bool show_music_layer = false;
    bool show_music_level = false;
    std::optional<bool> music_display; // visualizer display on/off, when decided
    bool screen_sampling = false;

    bool show_areas = false;
    std::array<int, kLightAreas> checked_area{}; // colour index per area (0..6)
};

// The result of a setting handler.
struct LightChange {
    bool stored = false; // the record was found and written
    bool open_wait_dialog = false;
    std::optional<int> preview_speed;
    std::optional<LightPreviewColour> preview_colour;
    std::optional<std::uint32_t> painting_colour;
    std::optional<std::uint32_t> swatch;
    // R, G, B for the three sliders and fields.
    std::optional<std::array<int, 3>> rgb;
    bool colourful_unchecked = false;
};

// A colour field's text, clamped: `rewrite` when the field must show `value`.
struct ColourFieldValue {
    int value = 0;
    bool rewrite = false;
};

class LightModes {
public:
    static constexpr int kDefaultColour = 255; // red, 0x00BBGGRR
    // Colours of palette buttons 2..8 (group 2 starts with black).
    static constexpr std::uint32_t kPaletteColours[7] = {255,      65280,    0xFF0000, 0xFFFF,
                                                         0xFF00FF, 0xFFFF00, 0xFFFFFF};

    LightModes(KeyboardDB& database, const KeyboardDef& definition, LightModesHost& host);
    LightModes(const LightModes&) = delete;
    LightModes& operator=(const LightModes&) = delete;

    // One record per effect of the layout, in list order, then the layout's
    // default mode selected. Does nothing when the light profile has records.
    void CreateDefaultLightRecords();
    // Default records when needed, then the list without the music-only
    // effects in the wireless modes, and the active mode's index.
    LightModeList RefreshLightPage();
    // Makes `mode` the current and active one and says what the page shows.
    LightPageView ShowLightMode(int mode);
    // Handler of the effect list: only notification 2 (selection changed)
    // acts. Queues task 7 unless the effect is a music or screen effect.
    struct Selection {
        LightPageView view;
        bool open_wait_dialog = false;
        // Device types 200..299 with a music effect: the page reads the music
        // level controls (effect, sensitivity, poll interval) again.
        bool read_music_settings = false;
    };
    std::optional<Selection> SelectLightMode(int notification, int mode);

    // ---- setting handlers ----
    LightChange SetBrightness(int value);
    LightChange SetSpeed(int value);
    // Left/right buttons: direction 1 when left is checked, else 2.
    LightChange SetDirection(bool left_checked);
    // A palette button: its colour index (0..7) in any of the groups.
    LightChange SelectPalette(int index);
    // An area button: the colour index (0..6) stored in the area's (0..5)
    // nibble.
    LightChange SelectAreaColour(int area, int index);
    // The colourful box after it changed to `checked`.
    LightChange SetColorful(bool checked, bool from_click);
    // The colour palette and the presets: `colour` picked while the
    // colourful box shows `colourful_checked`.
    LightChange PickColour(std::uint32_t colour, bool colourful_checked);
    // The red, green and blue sliders and fields: the colour the three
    // fields show.
    LightChange EditColour(const std::array<int, 3>& rgb, bool colourful_checked);
    // The colour of swatch, preview and record, without the colourful box.
    LightChange ApplyLightColor(std::uint32_t colour);
    // Keyboard view click in per-key colour mode: stores the view's colours
    // as the custom set in one transaction and queues task 8.
    LightChange SaveCustomKeyColors(const std::vector<KeyColour>& view_keys);

    // ---- helpers of the colour editor ----
    // A colour field's decimal text clamped to 0..255.
    static ColourFieldValue ParseColourField(const std::wstring& text);
    static std::uint32_t ColourFromRgb(const std::array<int, 3>& rgb);
    static std::array<int, 3> RgbFromColour(std::uint32_t colour);
    // The colour a preset shows (0..kPresetEntries - 1).
    static std::uint32_t PresetColour(int index);

    // ---- page state ----
    int GetCurrentMode() const { return m_mode; }
    unsigned GetFeatureBits() const { return m_features; }
    bool IsPerKeyMode() const { return (m_features & LightFeature::kPerKey) != 0; }

private:
    bool IsFamilyB() const;
    bool ReadCurrent(LightInfo& light) const;
    bool WriteCurrent(const LightInfo& light);
    void QueueLighting(bool only_when_idle, LightChange& change);
    // Reads the current mode's record, lets `edit` change it, stores it and
    // queues the lighting; nothing when the record cannot be read.
    template <class Edit> LightChange EditCurrent(bool only_when_idle, Edit edit) {
        LightChange change;
        LightInfo light;
        if (!ReadCurrent(light)) {
            return change;
        }
        edit(light);
        change.stored = WriteCurrent(light);
        QueueLighting(only_when_idle, change);
        return change;
    }
    void ApplyFeatureControls(const LightInfo& light, LightPageView& view) const;
    void ApplyPerKeyMode(const LightInfo& light, LightPageView& view) const;

    KeyboardDB& m_database;
    const KeyboardDef& m_definition;
    LightModesHost& m_host;
    std::atomic<int> m_mode{0};
    std::atomic<unsigned> m_features{0};
};

} // namespace Quillon

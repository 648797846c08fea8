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
#include "app/device/ProtocolHost.h"
#include "app/storage/KeyboardDB.h"

namespace Quillon {

// Control ids of the light page that the logic names.
namespace LightControl {
inline constexpr int kModeList = 71;
inline constexpr int kView = 72;
inline constexpr int kBrightness = 75;
inline constexpr int kSpeed = 77;
inline constexpr int kLeft = 79;
inline constexpr int kRight = 80;
inline constexpr int kTop = 81;
inline constexpr int kBottom = 82;
inline constexpr int kPaletteFirst[3] = {84, 93, 102}; // eight buttons each
inline constexpr int kPaletteButtons = 8;
inline constexpr int kColourSetSelector = 110;
inline constexpr int kApplyButton = 111;
inline constexpr int kSwatch = 112;
inline constexpr int kColourful = 113;
inline constexpr int kColourPalette = 116;
inline constexpr int kRedSlider = 120; // 120..122 red, green, blue
inline constexpr int kRedField = 123;  // 123..125 red, green, blue
inline constexpr int kPresetFirst = 126;
inline constexpr int kPresets = 9;
inline constexpr int kAreaFirst = 158; // six areas of seven buttons, 8 ids apart
inline constexpr int kAreaStride = 8;
inline constexpr int kAreaButtons = 7;
inline constexpr int kAreas = 6;
} // namespace LightControl

// Feature bits of a light record's config_func.
namespace LightFeature {
inline constexpr unsigned kBrightness = 0x1;
inline constexpr unsigned kSpeed = 0x2;
inline constexpr unsigned kLeftRight = 0x4;
inline constexpr unsigned kTopBottom = 0x8;
inline constexpr unsigned kColourEditor = 0x10;
inline constexpr unsigned kSwatch = 0x20;
inline constexpr unsigned kPalette1 = 0x40;
inline constexpr unsigned kPalette2 = 0x80;
inline constexpr unsigned kPerKey = 0x100;
inline constexpr unsigned kMusic = 0x200;
inline constexpr unsigned kScreen = 0x400;
inline constexpr unsigned kAreas = 0x800;
inline constexpr unsigned kPalette3 = 0x1000;
} // namespace LightFeature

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
    int checked_direction = 0; // 79, 80, 81 or 82; 0 when none is shown

    bool show_swatch = false; // swatch 112 and the colourful box 113
    std::uint32_t swatch = 0;
    bool colourful_checked = false;
    std::optional<LightPreviewColour> preview_colour;

    bool show_colour_editor = false;
    std::uint32_t editor_colour = 0; // sliders and fields show its bytes

    std::array<bool, 3> show_palette{};
    std::array<int, 3> checked_palette{}; // button id per shown group

    // Per-key colour mode.
    bool per_key = false; // apply button, colour set selector, brightness enabled
    std::vector<KeyColour> key_colours;
    std::uint32_t painting_colour = 0;

    // Music controls: 135-142 (device types outside 200..299) or 143-156.
    bool show_music_layer = false;
    bool show_music_level = false;
    std::optional<bool> music_display; // visualizer display on/off, when decided
    bool screen_sampling = false;

    bool show_areas = false;
    std::array<int, LightControl::kAreas> checked_area{}; // button id per area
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
        // level controls (144, 146, 148) again.
        bool read_music_settings = false;
    };
    std::optional<Selection> SelectLightMode(int notification, int mode);

    // ---- setting handlers ----
    LightChange SetBrightness(int value);
    LightChange SetSpeed(int value);
    // Left/right buttons: direction 1 when left is checked, else 2.
    LightChange SetDirection(bool left_checked);
    // Palette buttons 84-91, 93-100, 102-109.
    LightChange SelectPalette(int control_id);
    // Area buttons 158-204: the button's index into the area's nibble.
    LightChange SelectAreaColour(int control_id);
    // Colour box 113 after it changed to `checked`.
    LightChange SetColorful(bool checked, bool from_click);
    // Palette 116 and presets 126-134: `colour` picked while the colourful
    // box shows `colourful_checked`.
    LightChange PickColour(std::uint32_t colour, bool colourful_checked);
    // Sliders 120-122 and fields 123-125: the colour the three fields show.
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
    // The colour a preset button shows (0..8).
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

// The music and screen effects' side of the light page for keyboards of
// device types below 200: the key sampling tables, the music layer (its
// database row and the visualizer settings it carries), the layer controls'
// handlers, and the live key colours the task runner's idle step sends.
//
// Ownership: the main window owns one beside the visualizer and the screen
// light. Threads: LoadMusicLayer runs on the task runner (task 5) or the
// window thread, the layer handlers on the window thread, MusicKeyColours and
// ScreenKeyColours on the task runner; the key maps are replaced only by
// LoadMusicLayer, under a lock.
#pragma once

#include <array>
#include <mutex>
#include <vector>

#include "app/device/KeyboardDef.h"
#include "app/device/ProtocolHost.h"
#include "app/lighting/ScreenLight.h"
#include "app/lighting/Visualizer.h"
#include "app/storage/KeyboardDB.h"

namespace Quillon {

// Picture positions of the key matrix's rows and columns.
struct KeyMaps {
    std::array<int, KeyboardDef::kMatrixRows> rows{};
    std::array<int, KeyboardDef::kMatrixColumns> columns{};
    int row_count = 0;
    int column_count = 0;
};

// One item of the layer combos: its data (the layer kind) and its text id.
struct MusicComboItem {
    int data;
    int text;
};

// What the layer controls show after a layer load.
struct MusicLayerControls {
    int foreground = 0;              // foreground combo: item data
    int amplitude = 60;              // amplitude slider
    int background = 0;              // background combo: item data
    int background_brightness = 100; // background brightness slider
    bool display_on = false;
};

class MusicLayers {
public:
    static constexpr MusicComboItem kForegroundItems[] = {
        {9, 106}, {13, 107}, {14, 108}, {17, 109}, {19, 110}, {1, 111},
        {2, 112}, {3, 113},  {4, 114},  {5, 115},  {7, 118}};
    static constexpr MusicComboItem kBackgroundItems[] = {
        {0, 117}, {1, 111}, {2, 112},  {3, 113},  {4, 114},  {7, 118},
        {5, 115}, {9, 106}, {13, 107}, {14, 108}, {17, 109}, {19, 110}};
    // The amplitude slider shows the gain divided by this.
    static constexpr int kAmplitudeStep = 5;

    MusicLayers(KeyboardDB& database, const KeyboardDef& definition, Visualizer& visualizer,
                ScreenLight& screen);

    // Row map[i] = i * (62 / r) + 2 + (62 / r) / 2, column map[i] =
    // i * (255 / c); empty maps when either count is 0.
    static KeyMaps BuildKeyMaps(int rows, int columns);

    // Key maps from the key matrix, the screen light started, a first layer
    // when none exists, and the selected layer's settings in the visualizer.
    // The display is on when the light tab is current with a music effect.
    MusicLayerControls LoadMusicLayer(bool light_tab_current, unsigned feature_bits);

    // Layer control handlers: the visualizer value, then the layer's field.
    void SetForeground(int kind);
    void SetAmplitude(int position);
    void SetBackground(int kind);
    void SetBackgroundBrightness(int position);

    // The idle step's colours: every key of the matrix from the published
    // music picture, or from the screen grid.
    std::vector<KeyColour> MusicKeyColours() const;
    std::vector<KeyColour> ScreenKeyColours() const;

private:
    template <class Edit> void EditLayer(Edit edit);
    template <class ColourAt> std::vector<KeyColour> MatrixColours(ColourAt colour_at) const;

    KeyboardDB& m_database;
    const KeyboardDef& m_definition;
    Visualizer& m_visualizer;
    ScreenLight& m_screen;
    mutable std::mutex m_mapsLock;
    KeyMaps m_maps; // under m_mapsLock
};

} // namespace Quillon

/*
 * Binds the keyboard database, the key definition, the visualizer and the screen light for the
 * music layer. LoadMusicLayer rebuilds the key maps, starts the screen light, and creates and
 * selects a first layer when the database has none. It then copies the selected layer into both
 * the returned controls and the visualizer. Each control handler sets the visualizer value first,
 * then rewrites layer 1 in the database. The key colour readers copy the maps under m_mapsLock and
 * sample each matrix key from the music picture or the screen grid.
 */
#include "app/lighting/MusicLayers.h"

#include <algorithm>

#include "app/base/UIText.h"
#include "app/device/LightFeatures.h"

namespace Quillon {

namespace {

// The first layer's name: text 101 and its number.
constexpr int kLayerNameText = 101;
// EditLayer reads and writes the layer with this id.
constexpr int kMusicLayerId = 1;
// First foreground kind of a new layer: the radial hue on RGB keyboards,
// white on single-colour ones.
constexpr int kRgbForeground = 17;
constexpr int kPlainForeground = 1;
// Picture rows the key rows spread over, and the last picture column.
constexpr int kKeyRowSpan = 62;
constexpr int kFirstKeyRow = 2;
constexpr int kLastPictureColumn = 255;

} // namespace

MusicLayers::MusicLayers(KeyboardDB& database, const KeyboardDef& definition,
                         Visualizer& visualizer, ScreenLight& screen)
    : m_database(database), m_definition(definition), m_visualizer(visualizer), m_screen(screen) {}

// The row and column steps divide by the requested counts, while the loops stop at the matrix
// limits. For 4 rows and 20 columns, the row step is 62 / 4 = 15, and rows 2 + 7.5 + i * 15
// truncate to 9, 24, 39 and 54. The column step is 255 / 20 = 12, giving columns 0, 12, ..., 228.
KeyMaps MusicLayers::BuildKeyMaps(int rows, int columns) {
    KeyMaps maps;
    if (rows <= 0 || columns <= 0) {
        return maps;
    }
    maps.row_count = std::min(rows, KeyboardDef::kMatrixRows);
    maps.column_count = std::min(columns, KeyboardDef::kMatrixColumns);
    const int row_step = kKeyRowSpan / rows;
    for (int i = 0; i < maps.row_count; ++i) {
        maps.rows[i] = static_cast<int>(i * row_step + kFirstKeyRow + row_step * 0.5);
    }
    const int column_step = kLastPictureColumn / columns;
    for (int i = 0; i < maps.column_count; ++i) {
        maps.columns[i] = i * column_step;
    }
    return maps;
}

MusicLayerControls MusicLayers::LoadMusicLayer(bool light_tab_current, unsigned feature_bits) {
    const int rows = m_definition.row_count;
    const int columns = m_definition.column_count;
    {
        // The maps are built under the lock because the key colour readers copy them from the task
        // runner.
        std::lock_guard lock(m_mapsLock);
        m_maps = BuildKeyMaps(rows, columns);
    }
    if (rows > 0 && columns > 0) {
        m_screen.Start(columns, rows);
    }
    if (m_database.CountMusicLayers() == 0) {
        const int foreground = m_definition.rgb_keyboard ? kRgbForeground : kPlainForeground;
        // The layer is selected only when the add returns a non-zero result.
        if (m_database.AddMusicLayer(LoadUIText(kLayerNameText) + L" 1", foreground) != 0) {
            m_database.SelectMusicLayer();
        }
    }
    // The visualizer reads its settings once per frame, so a frame in
    // progress finishes with the old ones; the display is off meanwhile.
    m_visualizer.SetDisplay(false);
    MusicLayerControls controls;
    controls.foreground = kForegroundItems[0].data;
    controls.background = kBackgroundItems[0].data;
    MusicLayerInfo layer;
    const int selected = m_database.GetSelectedMusicLayer();
    if (selected != 0 && m_database.GetMusicLayer(selected, layer)) {
        controls.foreground = layer.foremode;
        // The stored gain is shown in slider steps: a gain of 270 becomes position 54.
        controls.amplitude = layer.fore_amplitude / kAmplitudeStep;
        controls.background = layer.backmode;
        controls.background_brightness = layer.backb_right;
        // Capture starts only when the selected layer could be read.
        m_visualizer.StartCapture();
        m_visualizer.GetSpectrum().gain = layer.fore_amplitude;
        m_visualizer.foreground_type = layer.foremode;
        m_visualizer.background_type = layer.backmode;
        m_visualizer.background_brightness = layer.backb_right;
    }
    controls.display_on = light_tab_current && (feature_bits & LightFeature::kMusic) != 0;
    m_visualizer.SetDisplay(controls.display_on);
    return controls;
}

template <class Edit> void MusicLayers::EditLayer(Edit edit) {
    MusicLayerInfo layer;
    // Nothing is written when layer 1 cannot be read.
    if (m_database.GetMusicLayer(kMusicLayerId, layer)) {
        edit(layer);
        m_database.UpdateMusicLayer(layer);
    }
}

void MusicLayers::SetForeground(int kind) {
    m_visualizer.foreground_type = kind;
    EditLayer([kind](MusicLayerInfo& layer) { layer.foremode = kind; });
}

void MusicLayers::SetAmplitude(int position) {
    const int gain = position * kAmplitudeStep;
    m_visualizer.GetSpectrum().gain = gain;
    EditLayer([gain](MusicLayerInfo& layer) { layer.fore_amplitude = gain; });
}

void MusicLayers::SetBackground(int kind) {
    m_visualizer.background_type = kind;
    EditLayer([kind](MusicLayerInfo& layer) { layer.backmode = kind; });
}

void MusicLayers::SetBackgroundBrightness(int position) {
    m_visualizer.background_brightness = position;
    EditLayer([position](MusicLayerInfo& layer) { layer.backb_right = position; });
}

// The maps are copied under the lock so the colour look-up runs unlocked. Cells holding kNoKey are
// skipped, and keys come out row by row.
template <class ColourAt>
std::vector<KeyColour> MusicLayers::MatrixColours(ColourAt colour_at) const {
    KeyMaps maps;
    {
        std::lock_guard lock(m_mapsLock);
        maps = m_maps;
    }
    std::vector<KeyColour> keys;
    for (int i = 0; i < maps.row_count; ++i) {
        for (int j = 0; j < maps.column_count; ++j) {
            const std::uint8_t code = m_definition.key_matrix[i][j];
            if (code != KeyboardDef::kNoKey) {
                keys.push_back({code, colour_at(maps, i, j)});
            }
        }
    }
    return keys;
}

std::vector<KeyColour> MusicLayers::MusicKeyColours() const {
    std::vector<KeyColour> keys;
    m_visualizer.ReadPublished([&](const MusicPicture& picture) {
        keys = MatrixColours([&](const KeyMaps& maps, int i, int j) {
            return picture[static_cast<std::size_t>(maps.columns[j]) +
                           static_cast<std::size_t>(maps.rows[i]) * kPictureWidth];
        });
    });
    return keys;
}

// The grid is indexed by matrix column and row directly, not through the key maps.
std::vector<KeyColour> MusicLayers::ScreenKeyColours() const {
    return MatrixColours([&](const KeyMaps&, int i, int j) { return m_screen.GetCell(j, i); });
}

} // namespace Quillon

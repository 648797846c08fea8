// The music layer and the live key colours: the key maps, the first layer
// and its settings in the visualizer, and the keys' colours taken from the
// published music picture.
#include <gtest/gtest.h>

#include "app/device/tests/ProtocolRig.h"
#include "app/lighting/MusicLayers.h"

namespace Quillon {
namespace {

// Each case gives the picture index expected for the first and last row and for the second and
// last column of a matrix of that size.
TEST(MusicLayers, KeyMapsSpreadTheMatrixOverThePicture) {
    const struct {
        int rows, columns;
        int row0, row_last, column1, column_last;
    } cases[] = {{6, 18, 7, 57, 14, 238}, {8, 32, 5, 54, 7, 217}, {1, 1, 33, 33, 0, 0}};
    for (const auto& c : cases) {
        const KeyMaps maps = MusicLayers::BuildKeyMaps(c.rows, c.columns);
        EXPECT_EQ(maps.rows[0], c.row0);
        EXPECT_EQ(maps.rows[c.rows - 1], c.row_last);
        // A one-column matrix has no second column, so its column 0 is checked instead.
        EXPECT_EQ(maps.columns[c.columns > 1 ? 1 : 0], c.column1);
        EXPECT_EQ(maps.columns[c.columns - 1], c.column_last);
    }
    EXPECT_EQ(MusicLayers::BuildKeyMaps(0, 18).row_count, 0);
    EXPECT_EQ(MusicLayers::BuildKeyMaps(12, 40).row_count, 8) << "the matrix has 8 rows";
}

struct LayerRig {
    LayerRig() {
        rig.definition.row_count = 2;
        rig.definition.column_count = 2;
        // Every cell is first cleared to kNoKey, so only the two keys on the diagonal are mapped.
        for (auto& row : rig.definition.key_matrix) {
            row.fill(KeyboardDef::kNoKey);
        }
        rig.definition.key_matrix[0][0] = 0x04;
        rig.definition.key_matrix[1][1] = 0x05;
    }
    // LoadMusicLayer starts the screen sampler, so it is stopped before the members are destroyed.
    ~LayerRig() { screen.Stop(); }

    Testing::ProtocolRig rig;
    Visualizer visualizer{nullptr};
    // The factory returns no source, so the sampler runs without anything to grab.
    ScreenLight screen{[] { return std::unique_ptr<ScreenSource>(); }};
    // Declared last: members are built in declaration order, so the rig, visualizer and screen it
    // refers to exist first.
    MusicLayers layers{rig.database, rig.definition, visualizer, screen};
};

TEST(MusicLayers, FirstLoadCreatesTheLayerAndCarriesItIntoTheVisualizer) {
    // The default foreground differs by keyboard kind: 17 for RGB keyboards, 1 otherwise.
    for (bool rgb : {true, false}) {
        LayerRig t;
        t.rig.definition.rgb_keyboard = rgb;
        MusicLayerControls controls = t.layers.LoadMusicLayer(true, 0x200);
        EXPECT_EQ(t.rig.database.CountMusicLayers(), 1);
        EXPECT_EQ(controls.foreground, rgb ? 17 : 1);
        EXPECT_EQ(controls.amplitude, 60);
        EXPECT_EQ(controls.background_brightness, 100);
        EXPECT_TRUE(controls.display_on);
        EXPECT_TRUE(t.visualizer.IsDisplayOn());
        // The gain follows the amplitude: 60 gives 300 here and 40 gives 200 below, both five
        // times the amplitude.
        EXPECT_EQ(t.visualizer.GetSpectrum().gain.load(), 300.0);
        EXPECT_TRUE(t.screen.IsRunning()) << "the screen sampler starts with the key maps";

        t.layers.SetAmplitude(40);
        t.layers.SetBackground(7);
        t.layers.SetBackgroundBrightness(30);
        EXPECT_EQ(t.visualizer.GetSpectrum().gain.load(), 200.0);
        // The second load reads back the stored settings instead of creating a second layer.
        controls = t.layers.LoadMusicLayer(false, 0x200);
        EXPECT_EQ(controls.amplitude, 40);
        EXPECT_EQ(controls.background, 7);
        EXPECT_EQ(controls.background_brightness, 30);
        EXPECT_FALSE(controls.display_on) << "another tab is current";
        EXPECT_EQ(t.rig.database.CountMusicLayers(), 1);
    }
}

TEST(MusicLayers, KeysTakeThePublishedPictureAtTheirPlace) {
    LayerRig t;
    t.layers.LoadMusicLayer(false, 0);
    t.visualizer.foreground_type = 2;
    t.visualizer.background_type = 7;
    t.visualizer.background_brightness = 100;
    // With no sound the whole picture is background 7 at full brightness, so both keys read
    // 0xFE0000 wherever they sit.
    t.visualizer.RenderFrame(); // silence: background everywhere
    const std::vector<KeyColour> keys = t.layers.MusicKeyColours();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key_code, 0x04);
    EXPECT_EQ(keys[1].key_code, 0x05);
    EXPECT_EQ(keys[0].colour, 0xFE0000u);
    EXPECT_EQ(keys[1].colour, 0xFE0000u);
}

} // namespace
} // namespace Quillon

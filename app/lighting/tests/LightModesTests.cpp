// The light page's rules: default records, the effect list of the wireless
// modes, colour editing and clamping, palettes and areas, what is queued, and
// what the simulated Q400 receives when the queued task runs.
#include <gtest/gtest.h>

#include "app/device/TaskPoster.h"
#include "app/device/tests/ProtocolRig.h"
#include "app/lighting/LightModes.h"

namespace Quillon {
namespace {

using Testing::ProtocolRig;

// Records each posted task code instead of running it, and LightRig::RunTasks plays the codes
// back. Until a test clears or runs them, IsTaskQueueEmpty stays false.
class FakeLightHost final : public LightModesHost {
public:
    void PostTask(int code) override { tasks.push_back(code); }
    bool IsTaskQueueEmpty() const override { return tasks.empty(); }
    int GetConnectionMode() const override { return connection_mode; }
    // Counted so the selection test can check that the call happens exactly when a write is
    // queued.
    void ClearLightModeSelected() override { ++cleared; }

    std::vector<int> tasks;
    int connection_mode = 0;
    int cleared = 0;
};

// Effect entries of a layout: mode number and feature bits.
struct Effect {
    int mode;
    unsigned features;
};

// Builds a connected ProtocolRig whose definition has default brightness 3, speed 2 and one light
// entry per effect. It then creates the default records that the tests read back.
struct LightRig {
    explicit LightRig(const std::vector<Effect>& effects, int connection = 0) {
        rig.Connect(connection);
        host.connection_mode = connection;
        KeyboardDef& def = rig.definition;
        def.default_brightness = 3;
        def.default_speed = 2;
        // The last effect is the default mode. With kEightEffects that is mode 8, the only record
        // with status 1 and item 7 of the list.
        def.default_mode = effects.empty() ? 0 : effects.back().mode;
        for (const Effect& effect : effects) {
            LightInfo entry;
            // Names only need to differ: mode 3 is listed as L"103".
            entry.name = std::to_wstring(100 + effect.mode);
            entry.mode = effect.mode;
            entry.config_func = static_cast<int>(effect.features);
            def.light_modes.push_back(entry);
        }
        modes.CreateDefaultLightRecords();
    }

    LightInfo Record(int mode) {
        LightInfo light;
        // A missing record fails the test but still returns a default LightInfo, so the caller
        // runs on.
        EXPECT_TRUE(rig.database.GetLight(1, mode, light));
        return light;
    }
    // Read, edit, write back. Fields the edit leaves alone keep their stored values.
    void Update(int mode, void (*edit)(LightInfo&)) {
        LightInfo light = Record(mode);
        edit(light);
        rig.database.UpdateLight(1, mode, light);
    }

    // Runs the queued device tasks as the task runner would, with the page
    // state of the moment.
    void RunTasks() {
        // The protocol takes its page state from rig.host, so rig.host must carry the page's
        // current mode before the write is built.
        rig.host.light_mode = modes.GetCurrentMode();
        for (int code : host.tasks) {
            if (code == kTaskWriteLighting) {
                rig.protocol.WriteLighting(rig.protocol.CapturePageState());
            } else if (code == kTaskWriteKeyColours) {
                rig.protocol.WriteCustomKeyColours();
            }
        }
        // Cleared so that a second RunTasks does not send the same writes again and
        // IsTaskQueueEmpty reports true for the next change.
        host.tasks.clear();
    }
    // The light settings m c d s b o the simulated keyboard holds.
    std::string KeyboardLight() const {
        const auto light = rig.keyboard->State().light;
        return Testing::Hex({light.begin(), light.end()});
    }

    ProtocolRig rig;
    FakeLightHost host;
    LightModes modes{rig.database, rig.definition, host};
};

// Modes 6, 7 and 8 carry only the per-key bit 0x100 or one of the music bits 0x200 and 0x400 used
// in the selection test; the other modes mix lower control bits.
const std::vector<Effect> kEightEffects = {{1, 0x3},  {2, 0x7},   {3, 0x63},  {4, 0x31},
                                           {5, 0x13}, {6, 0x100}, {7, 0x200}, {8, 0x400}};

// Every record takes colour 255, colourful on and the definition's brightness and speed. Only the
// default mode is selected, both in the records and in the page list.
TEST(LightModes, FreshDatabaseGetsOneRecordPerEffectWithTheDefaultSelected) {
    LightRig t(kEightEffects);
    std::vector<LightInfo> lights;
    ASSERT_EQ(t.rig.database.GetLights(1, lights), 8);
    for (const LightInfo& light : lights) {
        EXPECT_EQ(light.color_value, 255);
        EXPECT_EQ(light.colorful, 1);
        EXPECT_EQ(light.brightness, 3);
        EXPECT_EQ(light.speed, 2);
        EXPECT_EQ(light.status, light.mode == 8 ? 1 : 0);
    }
    // A second call leaves existing records alone.
    t.modes.CreateDefaultLightRecords();
    EXPECT_EQ(t.rig.database.CountLights(1), 8);

    const LightModeList list = t.modes.RefreshLightPage();
    ASSERT_EQ(list.items.size(), 8u);
    EXPECT_EQ(list.selected, 7);
    EXPECT_EQ(list.items[7].mode, 8);
}

// Connections 1 and 2 drop mode 2, whose only bit is 512, but keep mode 3, which adds bit 0x1.
// Connection 0 and the unknown -1 list all three modes.
TEST(LightModes, WirelessListsLeaveOutOnlyTheMusicOnlyEffect) {
    const std::vector<Effect> effects = {{1, 0x3}, {2, 512}, {3, 512 | 0x1}};
    const struct {
        int connection;
        std::vector<int> listed;
    } cases[] = {{0, {1, 2, 3}}, {1, {1, 3}}, {2, {1, 3}}, {-1, {1, 2, 3}}};
    for (const auto& c : cases) {
        // For -1 the rig connects wired, and the next line sets the host, so only
        // GetConnectionMode returns -1.
        LightRig t(effects, c.connection == -1 ? 0 : c.connection);
        t.host.connection_mode = c.connection;
        std::vector<int> listed;
        for (const LightModeItem& item : t.modes.RefreshLightPage().items) {
            listed.push_back(item.mode);
        }
        EXPECT_EQ(listed, c.listed) << "connection " << c.connection;
    }
}

// Plain (0x3) and per-key (0x100) modes queue one lighting write, clear the selection and open the
// wait dialog. The music bits 0x200 and 0x400 switch to the music view and queue nothing. With
// 0x300 the per-key behaviour wins. The active mode is stored in every case.
TEST(LightModes, SelectionQueuesTheWriteExceptForMusicAndScreenEffects) {
    const struct {
        unsigned features;
        bool queued;
        int view_mode;
    } cases[] = {
        {0x3, true, LightViewMode::kPreview},  {0x100, true, LightViewMode::kPaint},
        {0x200, false, LightViewMode::kMusic}, {0x400, false, LightViewMode::kMusic},
        {0x300, true, LightViewMode::kPaint},
    };
    for (const auto& c : cases) {
        for (int connection : {0, 1}) {
            LightRig t({{1, 0x3}, {5, c.features}}, connection);
            t.rig.keyboard->ClearTransfers();
            // Only a first argument of 2 selects. A 1 returns nothing and, as the task check below
            // shows, queues nothing.
            EXPECT_FALSE(t.modes.SelectLightMode(1, 5).has_value()) << "other notifications";
            const auto selection = t.modes.SelectLightMode(2, 5);
            ASSERT_TRUE(selection.has_value());
            EXPECT_EQ(selection->view.view_mode, c.view_mode) << c.features;
            EXPECT_EQ(selection->open_wait_dialog, c.queued) << c.features;
            EXPECT_EQ(t.host.tasks,
                      c.queued ? std::vector<int>{kTaskWriteLighting} : std::vector<int>{});
            EXPECT_EQ(t.host.cleared, c.queued ? 1 : 0);
            EXPECT_EQ(t.rig.database.GetActiveLightMode(1), 5);
            t.RunTasks();
            const auto& state = t.rig.keyboard->State();
            // The wired and wireless counters are summed, so one expectation holds on both
            // connections.
            EXPECT_EQ(state.light_writes_wired + state.light_writes_wireless, c.queued ? 1 : 0)
                << c.features << " on connection " << connection;
        }
    }
    // The Q400 reads the music level controls again for its music effect.
    LightRig t({{7, 0x200}});
    EXPECT_TRUE(t.modes.SelectLightMode(2, 7)->read_music_settings);
    EXPECT_TRUE(t.modes.SelectLightMode(2, 7)->view.show_music_level);
}

TEST(LightModes, FeatureBitsChooseTheControlsShown) {
    // Mode 1 (bits 0x7, 0x20, 0x40) shows brightness, speed and left/right, and its stored
    // direction 1 reads as Left. Mode 2 reads its direction 0 as Bottom.
    LightRig t({{1, 0x7 | 0x20 | 0x40}, {2, 0x8 | 0x10 | 0x80 | 0x1000}, {3, 0x100}});
    t.Update(1, [](LightInfo& l) {
        l.direction = 1;
        l.colorindex = 3;
        l.colorful = 0;
        l.color_value = 0x123456;
    });
    LightPageView view = t.modes.ShowLightMode(1);
    EXPECT_TRUE(view.show_brightness && view.show_speed && view.show_left_right);
    EXPECT_FALSE(view.show_top_bottom || view.show_colour_editor || view.per_key);
    EXPECT_EQ(view.checked_direction, LightDirection::Left);
    EXPECT_EQ(view.checked_palette[0], 3);
    EXPECT_EQ(view.preview_colour, (LightPreviewColour{false, 0x123456}));
    EXPECT_FALSE(view.colourful_checked);

    view = t.modes.ShowLightMode(2);
    EXPECT_EQ(view.checked_direction, LightDirection::Bottom);
    EXPECT_EQ(view.editor_colour, 255u) << "colourful records load red";
    EXPECT_EQ(view.checked_palette[1], 0);
    EXPECT_EQ(view.checked_palette[2], 0);

    // One stored row under kCustomKeyLightMode becomes the single key colour of the per-key view.
    KeyLightInfo key{0, 1, kCustomKeyLightMode, 0x04, 0x00FF00};
    t.rig.database.SaveKeyLights({key});
    view = t.modes.ShowLightMode(3);
    EXPECT_TRUE(view.per_key);
    EXPECT_EQ(view.view_mode, LightViewMode::kPaint);
    EXPECT_EQ(view.preview_colour, (LightPreviewColour{false, 0}));
    ASSERT_EQ(view.key_colours.size(), 1u);
    EXPECT_EQ(view.key_colours[0].colour, 0x00FF00u);
    EXPECT_EQ(view.painting_colour, 255u);
    // GetFeatureBits follows the mode shown last, here mode 3.
    EXPECT_EQ(t.modes.GetFeatureBits(), 0x100u);
}

TEST(LightModes, UncheckingColourfulByAClickMakesTheColourRed) {
    // The record starts green. A click that unchecks colourful replaces the colour with red 255,
    // stores both fields and queues one write.
    LightRig t({{4, 0x31}});
    t.Update(4, [](LightInfo& l) { l.color_value = 0x00FF00; });
    t.modes.ShowLightMode(4);
    const LightChange change = t.modes.SetColorful(false, true);
    EXPECT_EQ(change.rgb, (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(change.swatch, 255u);
    EXPECT_EQ(change.preview_colour, (LightPreviewColour{false, 255}));
    EXPECT_TRUE(change.open_wait_dialog);
    EXPECT_EQ(t.Record(4).colorful, 0);
    EXPECT_EQ(t.Record(4).color_value, 255);
    EXPECT_EQ(t.host.tasks, std::vector<int>{kTaskWriteLighting});
    // Mode 4 is the single colour mode: the keyboard gets red in its bytes.
    t.RunTasks();
    EXPECT_EQ(t.KeyboardLight(), "03 00 ff 00 02 00");

    // Checking it again keeps the colour and previews the colourful effect.
    const LightChange checked = t.modes.SetColorful(true, true);
    EXPECT_EQ(checked.preview_colour, (LightPreviewColour{true, 255}));
    EXPECT_EQ(t.Record(4).colorful, 1);
}

// Out-of-range text is clamped and flagged for rewriting the field. In-range text, and the empty
// field read as 0, are left as typed.
TEST(LightModes, ColourFieldsAreClampedToAByte) {
    const struct {
        std::wstring text;
        int value;
        bool rewrite;
    } cases[] = {{L"300", 255, true}, {L"-5", 0, true}, {L"255", 255, false},
                 {L"42", 42, false},  {L"", 0, false},  {L"999", 255, true}};
    for (const auto& c : cases) {
        const ColourFieldValue field = LightModes::ParseColourField(c.text);
        EXPECT_EQ(field.value, c.value);
        EXPECT_EQ(field.rewrite, c.rewrite);
    }
    // Each channel is clamped before packing, with red in the low byte. 300 becomes 0xFF without
    // carrying into green, -5 becomes 0, and blue 1 lands in bits 16 to 23.
    EXPECT_EQ(LightModes::ColourFromRgb({300, -5, 1}), 0x0100FFu) << "no spill between bytes";
}

TEST(LightModes, EditedColourReachesRecordPreviewAndKeyboard) {
    // The same stored colour gives the same keyboard bytes on the wired and the wireless
    // connection.
    for (int connection : {0, 1}) {
        LightRig t({{4, 0x31}}, connection);
        t.modes.ShowLightMode(4);
        const ColourFieldValue red = LightModes::ParseColourField(L"300");
        // Red 300, clamped to 255, with green 16 and blue 32 packs to 0x2010FF.
        const LightChange change = t.modes.EditColour({red.value, 16, 32}, true);
        EXPECT_TRUE(change.colourful_unchecked);
        EXPECT_EQ(change.preview_colour, (LightPreviewColour{false, 0x2010FF}));
        EXPECT_EQ(t.Record(4).color_value, 0x2010FF);
        EXPECT_EQ(t.Record(4).colorful, 0);
        t.RunTasks();
        EXPECT_EQ(t.KeyboardLight(), "03 00 ff 10 02 20") << "connection " << connection;
    }
}

TEST(LightModes, PresetWhileColourfulUnchecksIt) {
    LightRig t({{5, 0x33}});
    t.modes.ShowLightMode(5);
    // Preset 4 is yellow, {255, 255, 0}, packed as 0xFFFF. Unchecking colourful and setting the
    // colour share one queued write.
    const LightChange change = t.modes.PickColour(LightModes::PresetColour(4), true);
    EXPECT_TRUE(change.colourful_unchecked);
    EXPECT_EQ(change.rgb, (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(change.preview_colour, (LightPreviewColour{false, 0xFFFF}));
    EXPECT_EQ(t.Record(5).colorful, 0);
    EXPECT_EQ(t.Record(5).color_value, 0xFFFF);
    EXPECT_EQ(t.host.tasks, std::vector<int>{kTaskWriteLighting}) << "one write for both";
    // Without the box checked the preset only sets the colour.
    const LightChange plain = t.modes.PickColour(LightModes::PresetColour(1), false);
    EXPECT_FALSE(plain.colourful_unchecked);
    EXPECT_EQ(t.Record(5).color_value, 255);
}

TEST(LightModes, PerKeyColourEditsOnlyPaintAndStoreKeysOnClick) {
    LightRig t({{6, 0x100}});
    t.rig.host.view = {{0x04, 0}, {0x05, 0}};
    t.modes.SelectLightMode(2, 6);
    // Drops the selection's own write, so the checks below see only what picking and saving queue.
    t.host.tasks.clear();
    // In per-key mode a picked colour only becomes the painting colour: there is no preview and no
    // task.
    const LightChange colour = t.modes.PickColour(0x0000FF, false);
    EXPECT_EQ(colour.painting_colour, 0x0000FFu);
    EXPECT_FALSE(colour.preview_colour.has_value());
    EXPECT_TRUE(t.host.tasks.empty());

    // An older custom set with a different key, which the save replaces rather than extends.
    t.rig.database.SaveKeyLights({{0, 1, kCustomKeyLightMode, 0x29, 0x111111}});
    const LightChange saved = t.modes.SaveCustomKeyColors({{0x04, 0x0000FF}, {0x05, 0x00FF00}});
    EXPECT_TRUE(saved.stored && saved.open_wait_dialog);
    EXPECT_EQ(t.host.tasks, std::vector<int>{kTaskWriteKeyColours});
    std::vector<KeyLightInfo> rows;
    ASSERT_EQ(t.rig.database.GetKeyLights(kCustomKeyLightMode, rows), 2) << "old set replaced";
    EXPECT_EQ(rows[1].key_rgb, 0x00FF00);
    t.RunTasks();
    EXPECT_FALSE(t.rig.keyboard->Transfers().empty());

    // After showing mode 0, which has no record, a save is refused.
    t.modes.ShowLightMode(0);
    EXPECT_FALSE(t.modes.SaveCustomKeyColors({{0x04, 1}}).stored) << "only in per-key mode";
}

TEST(LightModes, SlidersQueueOnlyWhenIdleButAlwaysStore) {
    // The first change finds the queue empty and posts the write. The speed and direction changes
    // find it pending, store their values and post nothing.
    LightRig t({{2, 0x7}});
    t.modes.ShowLightMode(2);
    EXPECT_TRUE(t.modes.SetBrightness(4).open_wait_dialog);
    const LightChange speed = t.modes.SetSpeed(1);
    EXPECT_FALSE(speed.open_wait_dialog);
    EXPECT_EQ(speed.preview_speed, 1);
    EXPECT_FALSE(t.modes.SetDirection(true).open_wait_dialog);
    EXPECT_EQ(t.host.tasks, std::vector<int>{kTaskWriteLighting});
    // The one pending write sends the newest values: m c d s b o.
    t.RunTasks();
    EXPECT_EQ(t.KeyboardLight(), "01 00 01 00 03 00");
    // Direction true is stored as Left and false as Right.
    EXPECT_EQ(t.modes.ShowLightMode(2).checked_direction, LightDirection::Left);
    t.modes.SetDirection(false);
    EXPECT_EQ(t.modes.ShowLightMode(2).checked_direction, LightDirection::Right);
}

TEST(LightModes, PaletteAndAreaButtonsStoreTheirIndex) {
    LightRig t({{3, 0x40 | 0x800}});
    t.modes.ShowLightMode(3);
    // Palette indices 0 to 7 are accepted; 8 and -1 store nothing.
    t.modes.SelectPalette(5);
    EXPECT_EQ(t.Record(3).colorindex, 5);
    EXPECT_FALSE(t.modes.SelectPalette(8).stored) << "a group has eight colours";
    EXPECT_FALSE(t.modes.SelectPalette(-1).stored);
    t.host.tasks.clear();

    const struct {
        int area, index; // area 0..5 shows as areas 1..6
        int speed, direction, colorindex;
    } cases[] = {
        // Area 4 colour 3 over colorindex 0x52 keeps the other nibble.
        {3, 3, 0x02, 0x00, 0x53}, {0, 2, 0x22, 0x00, 0x53}, // area 1: bits 4-7 of speed
        {1, 5, 0x22, 0x05, 0x53},                           // area 2: bits 0-3 of direction
        {2, 6, 0x22, 0x65, 0x53},                           // area 3: bits 4-7 of direction
        {4, 1, 0x22, 0x65, 0x13},                           // area 5: bits 4-7 of colorindex
        {5, 6, 0x62, 0x65, 0x13},                           // area 6: bits 4-7 of speed
    };
    // Each case below starts from the fields the previous case stored, not from these values
    // again.
    t.Update(3, [](LightInfo& l) {
        l.speed = 2;
        l.direction = 0;
        l.colorindex = 0x52;
    });
    for (const auto& c : cases) {
        const LightChange change = t.modes.SelectAreaColour(c.area, c.index);
        EXPECT_TRUE(change.stored);
        EXPECT_FALSE(change.open_wait_dialog);
        const LightInfo light = t.Record(3);
        EXPECT_EQ(light.speed, c.speed) << c.area;
        EXPECT_EQ(light.direction, c.direction) << c.area;
        EXPECT_EQ(light.colorindex, c.colorindex) << c.area;
    }
    // Every accepted area change posts a task, six for six cases, though none asks for the wait
    // dialog.
    EXPECT_EQ(t.host.tasks.size(), 6u);
    // Rejected: colour index 7 (6 was accepted above), area 6 and negative values.
    const std::pair<int, int> outside[] = {{1, 7}, {6, 0}, {-1, 0}, {0, -1}};
    for (const auto& [area, index] : outside) {
        EXPECT_FALSE(t.modes.SelectAreaColour(area, index).stored) << area << "/" << index;
    }
    const LightPageView view = t.modes.ShowLightMode(3);
    // The checked areas are read back from the stored nibbles, so area 1 shows 6, the value last
    // written to the high nibble of speed.
    EXPECT_EQ(view.checked_area, (std::array<int, 6>{6, 5, 6, 3, 1, 6}));
}

TEST(LightModes, MissingRecordChangesNothing) {
    // With no effects there are no records: the page is empty, ShowLightMode finds nothing, and
    // edits store and queue nothing.
    LightRig t({});
    EXPECT_TRUE(t.modes.RefreshLightPage().items.empty());
    EXPECT_FALSE(t.modes.ShowLightMode(3).found);
    EXPECT_FALSE(t.modes.SetBrightness(2).stored);
    EXPECT_FALSE(t.modes.ApplyLightColor(5).stored);
    EXPECT_TRUE(t.host.tasks.empty());
}

} // namespace
} // namespace Quillon

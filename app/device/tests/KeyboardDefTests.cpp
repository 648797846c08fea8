/*
 * Drives KeyboardDef's loading of config.xml and of per-model layout files from a temporary
 * folder, checking both the fields left on the definition and the config and layout values
 * returned. Each test writes its files into the fixture's own folder. It then runs the start-up
 * load (config first, then the layout of the start-up device type) or loads one device type's
 * layout directly. Helpers flatten configs and layouts into wide strings so whole lists compare in
 * one assertion. Several tests pin down that elements are searched for in a fixed order, that a
 * later layout keeps what it omits, and that unusable files change nothing.
 */
#include "app/device/KeyboardDef.h"

#include <gtest/gtest.h>

#include <string>

#include "app/device/tests/KeyboardDefLoad.h"
#include "tools/testing/LogCapture.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

using KeyboardDefTesting::LoadAtStartup;
using KeyboardDefTesting::StartupLoad;
using View = KeyboardView;

// Joins the values in decimal with single spaces between them and none at either end, e.g. {1, 2}
// gives "1 2". An empty list gives an empty string.
std::wstring Numbers(std::initializer_list<int> values) {
    std::wstring out;
    for (int v : values)
        out += (out.empty() ? L"" : L" ") + std::to_wstring(v);
    return out;
}

// The device list entries and match rules a config value gives, one line each.
std::vector<std::wstring> Devices(const DeviceConfig& config) {
    // One line per keyboard, its name then its device type, e.g. "Beta 12".
    std::vector<std::wstring> out;
    for (const DeviceConfig::Keyboard& k : config.keyboards)
        out.push_back(k.record.name + L" " + Numbers({k.record.device_type}));
    return out;
}
std::vector<std::wstring> Rules(const DeviceConfig& config) {
    // One line per mode rule of every keyboard, in order: vid, pid, device type and mode in
    // decimal, the product name in brackets, then the interface text.
    std::vector<std::wstring> out;
    for (const DeviceConfig::Keyboard& k : config.keyboards)
        for (const DeviceRecord& m : k.modes)
            out.push_back(Numbers({m.vid, m.pid, m.device_type, m.mode}) + L" [" + m.name + L"] " +
                          m.hid_interface);
    return out;
}

std::vector<std::wstring> Rects(const KeyboardLayout& layout) {
    // Empty when the layout has no picture. Otherwise it gives one line holding the picture area's
    // left, top, right and bottom.
    std::vector<std::wstring> out;
    if (layout.picture) {
        const KeyRect& r = layout.picture->area;
        out.push_back(Numbers({r.left, r.top, r.right, r.bottom}));
    }
    return out;
}

const char* const kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
  <device.info>
    <keyboard name="Alpha" device_type="201" device_info="Alpha">
      <mode value="0" desc="cable" vid="37F1" pid="0x4A01" product_name="Alpha Wired" hid_interface="0003:37F1:4A01"/>
      <mode value="2" desc="bt" vid="37f1" pid="4A03" hid_interface="0005:37F1:4A03"/>
    </keyboard>
    <keyboard name="Alpha Twin" device_type="201" device_info="Twin"/>
    <keyboard name="Beta" device_type="12" device_info="Beta">
      <mode value="1" vid="1234" pid="5678"/>
    </keyboard>
  </device.info>
  <software name="Quillon" version="1.2.3">
    <website url="https://w.example/"/>
    <store url="https://s.example/"/>
    <upgrade url="https://u.example/"/>
    <copyright info="(c) Q &amp; Co"/>
  </software>
</config>
)";

// Code 1E appears twice, as "1E" and "0x1E". One key has a single row_col number, one has no key
// or light index, and the last has no place at all.
const char* const kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<device.info>
  <menu macro="1" light_mode="0"/>
  <function sleep_time="5"/>
  <firmware version="105" file="fw.bin" url="https://f.example/"/>
  <light rgb_keyboard="1" default_mode="3" default_brightness="4" default_speed="2" brightness_max="5" speed_max="6">
    <info name="1400" mode="1" attribute="71"/>
    <info name="1401" mode="2" attribute="512"/>
  </light>
  <Keyboard xpos="10" ypos="20" width="300" height="100" image="alpha.png" row_count="6" col_count="21">
    <KeyItems>
      <key code="1E" name="1" desc="one" key_index="17" light_index="18" icon="x.png" row_col="3,7" rect="10#20#30#40"/>
      <key code="0x1F" name="2" desc="two" key_index="5" light_index="6" row_col="3,17" rect="1#1#1#1"/>
      <key code="0x1E" name="1b" desc="again" key_index="99" light_index="98" row_col="37" rect="0#0#1#1"/>
      <key code="E8" name="media" row_col="7,31"/>
      <key code="0x20" name="no place"/>
    </KeyItems>
  </Keyboard>
</device.info>
)";

// A second layout with only keys: every other element is absent.
const char* const kKeysOnly = R"(<device.info>
  <Keyboard image="twin.png"><KeyItems><key code="4" row_col="0,0"/></KeyItems></Keyboard>
</device.info>)";

class KeyboardDefTest : public testing::Test {
protected:
    void Write(const std::string& relative, const std::string& content) {
        m_dir.WriteFile(relative, content);
    }
    // Counts matrix cells holding anything but kNoKey, i.e. how many keys the layout placed.
    int PlacedKeys() const {
        int placed = 0;
        for (const auto& row : def.key_matrix)
            for (std::uint8_t cell : row)
                placed += cell != KeyboardDef::kNoKey;
        return placed;
    }

    // Runs the start-up load against the fixture's folder. The profile passes through to the
    // layout load.
    StartupLoad Load(int profile = 1) { return LoadAtStartup(def, m_dir.Path(), profile); }
    KeyboardLayout LoadLayout(int device_type) {
        return def.LoadKeyboardLayout(m_dir.Path(), device_type, 1);
    }

    QuillonTesting::TempDir m_dir;
    KeyboardDef def;
};

TEST_F(KeyboardDefTest, ConfigFillsListsRulesAndSoftwareLinks) {
    Write("config.xml", kConfig);
    Write("layouts/Alpha.xml", kLayout);
    const StartupLoad load = Load();

    ASSERT_EQ(def.keyboard_list.size(), 3u);
    EXPECT_EQ(def.keyboard_list[0].name, L"Alpha");
    EXPECT_EQ(def.keyboard_list[0].device_type, 201);
    EXPECT_EQ(def.keyboard_list[0].device_info, L"Alpha");
    // Device-list entries carry no vid; vids live only in the mode rules.
    EXPECT_EQ(def.keyboard_list[0].vid, 0);
    EXPECT_EQ(def.keyboard_list[2].device_type, 12);

    ASSERT_EQ(def.mode_list.size(), 3u);
    const DeviceRecord& wired = def.mode_list[0];
    EXPECT_EQ(wired.name, L"Alpha Wired");
    EXPECT_EQ(wired.device_type, 201);
    EXPECT_EQ(wired.device_info, L"Alpha");
    EXPECT_EQ(wired.mode, 0);
    EXPECT_EQ(wired.vid, 0x37F1);
    EXPECT_EQ(wired.pid, 0x4A01);
    EXPECT_EQ(wired.desc, L"cable");
    EXPECT_EQ(wired.hid_interface, L"0003:37F1:4A01");
    // A freshly read rule is not present until a scan marks it.
    EXPECT_EQ(wired.present, 0);
    // Without product_name the rule matches on vid and pid alone.
    EXPECT_EQ(def.mode_list[1].name, L"");
    EXPECT_EQ(def.mode_list[1].mode, 2);
    EXPECT_EQ(def.mode_list[2].desc, L"");
    EXPECT_EQ(def.mode_list[2].device_type, 12);

    EXPECT_EQ(Devices(load.config),
              (std::vector<std::wstring>{L"Alpha 201", L"Alpha Twin 201", L"Beta 12"}));
    // Hex becomes decimal here: 37F1 is 14321, 4A01 is 18945, 4A03 is 18947, 1234 is 4660 and 5678
    // is 22136. Beta's rule ends in a space followed by an empty interface.
    EXPECT_EQ(Rules(load.config),
              (std::vector<std::wstring>{L"14321 18945 201 0 [Alpha Wired] 0003:37F1:4A01",
                                         L"14321 18947 201 2 [] 0005:37F1:4A03",
                                         L"4660 22136 12 1 [] "}));

    EXPECT_EQ(def.software_version, L"1.2.3");
    EXPECT_EQ(def.website_url, L"https://w.example/");
    EXPECT_EQ(def.store_url, L"https://s.example/");
    EXPECT_EQ(def.upgrade_url, L"https://u.example/");
    // The &amp; in the file arrives as a plain ampersand.
    EXPECT_EQ(def.copyright_info, L"(c) Q & Co");
    EXPECT_EQ(load.config.software_version, L"1.2.3");
    EXPECT_EQ(load.config.copyright_info, L"(c) Q & Co");

    // Then the layout of device type 201, whose model names the database.
    EXPECT_EQ(def.current_device_type, 201);
    EXPECT_EQ(def.keyboard_name, L"Alpha");
    EXPECT_EQ(load.layout.keyboard_name, L"Alpha");
    EXPECT_FALSE(load.layout.keys.empty());
}

TEST_F(KeyboardDefTest, ConfigReadsIntoOneValueWithEachModelsRules) {
    Write("config.xml", kConfig);
    // ReadDeviceConfig returns the value and leaves def untouched, unlike LoadDeviceConfig.
    const DeviceConfig config = ReadDeviceConfig(m_dir.Path());
    ASSERT_EQ(config.keyboards.size(), 3u);
    EXPECT_EQ(config.keyboards[0].record.name, L"Alpha");
    ASSERT_EQ(config.keyboards[0].modes.size(), 2u);
    EXPECT_EQ(config.keyboards[0].modes[0].name, L"Alpha Wired");
    EXPECT_EQ(config.keyboards[0].modes[1].hid_interface, L"0005:37F1:4A03");
    EXPECT_TRUE(config.keyboards[1].modes.empty());
    ASSERT_EQ(config.keyboards[2].modes.size(), 1u);
    EXPECT_EQ(config.keyboards[2].modes[0].device_type, 12);
    EXPECT_EQ(config.software_version, L"1.2.3");
    EXPECT_EQ(config.copyright_info, L"(c) Q & Co");
    // Reading keeps nothing.
    EXPECT_TRUE(def.keyboard_list.empty());
    EXPECT_TRUE(def.software_version.empty());

    // Without the software element its fields stay empty, and without the
    // file everything does.
    Write("config.xml", "<config><device.info/></config>");
    EXPECT_FALSE(ReadDeviceConfig(m_dir.Path()).software_version.has_value());
    const DeviceConfig none = ReadDeviceConfig(m_dir.Path() / "missing");
    EXPECT_TRUE(none.keyboards.empty());
    EXPECT_FALSE(none.website_url.has_value());
}

TEST_F(KeyboardDefTest, FirstKeyboardOfADeviceTypeWins) {
    Write("config.xml", kConfig);
    Write("layouts/Alpha.xml", kLayout);
    Write("layouts/Twin.xml", kKeysOnly);
    const StartupLoad load = Load();
    // Alpha and Alpha Twin both carry type 201. The first one listed wins, so Alpha.xml loads and
    // Twin.xml is never used.
    EXPECT_EQ(def.keyboard_name, L"Alpha");
    ASSERT_TRUE(load.layout.picture.has_value());
    EXPECT_EQ(load.layout.picture->image, L"keyboard\\alpha.png");
}

TEST_F(KeyboardDefTest, MissingOrMalformedConfigLeavesTheDefaults) {
    Write("layouts/Alpha.xml", kLayout);
    // Nothing to show but the database of the empty name.
    const auto expectNothingShown = [](const StartupLoad& load) {
        EXPECT_TRUE(load.config.keyboards.empty());
        EXPECT_FALSE(load.config.software_version.has_value());
        EXPECT_EQ(load.layout.keyboard_name, L"");
        EXPECT_TRUE(load.layout.tabs.empty());
        EXPECT_TRUE(load.layout.views.empty());
        EXPECT_TRUE(load.layout.keys.empty());
    };
    // No config.xml has been written yet, so this first load finds none.
    expectNothingShown(Load());

    // An unclosed keyboard element makes the whole file unusable.
    Write("config.xml", "<config><device.info><keyboard name='A' device_type='201' "
                        "device_info='Alpha'></device.info><software version='9'/></config>");
    KeyboardDef other;
    expectNothingShown(LoadAtStartup(other, m_dir.Path()));
    for (const KeyboardDef* d : {&def, &other}) {
        EXPECT_TRUE(d->keyboard_list.empty());
        EXPECT_TRUE(d->mode_list.empty());
        EXPECT_EQ(d->software_version, L"");
        // 201 is the default current device type, kept even when nothing loads.
        EXPECT_EQ(d->current_device_type, 201);
        EXPECT_EQ(d->keyboard_name, L"");
        EXPECT_EQ(d->page_flags, KeyboardDef::kAllPages);
        EXPECT_TRUE(d->light_modes.empty());
        EXPECT_EQ(d->key_matrix[0][0], 0);
    }
}

// Each way the start-up load can fail leaves a line saying which file and
// what was wrong with it.
TEST_F(KeyboardDefTest, LoadFailuresNameTheFileAndTheFault) {
    const std::string folder = m_dir.Path().string();
    struct Case {
        const char* config;
        const char* layout; // layouts/Alpha.xml, null for none
        std::string line;
    };
    // The cases are a truncated config, a device_info that tries to leave the layouts folder, a
    // missing layout file, a layout with another root, and a config with another root.
    const Case cases[] = {
        {"<config><device.info>", nullptr,
         "input file: XML file " + folder + "/config.xml is not well formed: "},
        {"<config><device.info><keyboard name='A' device_type='201' device_info='../A'/>"
         "</device.info></config>",
         nullptr, "input file: config.xml names no usable layout file for device type 201"},
        {"<config><device.info><keyboard name='A' device_type='201' device_info='Alpha'/>"
         "</device.info></config>",
         nullptr, "input file: cannot read XML file " + folder + "/layouts/Alpha.xml: "},
        {"<config><device.info><keyboard name='A' device_type='201' device_info='Alpha'/>"
         "</device.info></config>",
         "<layout/>", "input file: layout " + folder + "/layouts/Alpha.xml has no device.info"},
        {"<settings/>", nullptr, "input file: " + folder + "/config.xml has no config element"},
    };
    for (const Case& c : cases) {
        // Removes a layout an earlier case may have written, so each case sees only its own files.
        std::filesystem::remove(m_dir.Path() / "layouts/Alpha.xml");
        Write("config.xml", c.config);
        if (c.layout != nullptr)
            Write("layouts/Alpha.xml", c.layout);
        QuillonTesting::LogCapture log;
        // A fresh definition per case keeps state from earlier cases out of the log.
        KeyboardDef fresh;
        LoadAtStartup(fresh, m_dir.Path());
        EXPECT_TRUE(log.Has(c.line)) << c.line << "\nlogged:\n" << log.Text();
    }
}

TEST_F(KeyboardDefTest, ConfigElementsOutOfOrderAreNotFound) {
    Write("config.xml", R"(<config>
  <software version="2.0"><copyright info="c"/><website url="w"/><store url="s"/></software>
  <device.info><keyboard name="K" device_type="201" device_info="K"/></device.info>
</config>)");
    // device.info is searched for before software, so the keyboard is found while a software
    // element placed first is not.
    const StartupLoad load = Load();
    EXPECT_EQ(def.keyboard_list.size(), 1u);
    EXPECT_EQ(def.software_version, L""); // software came before device.info
    EXPECT_FALSE(load.config.software_version.has_value());

    Write("config.xml", R"(<config><software version="2.0">
  <copyright info="c"/><website url="w"/><store url="s"/><upgrade url="u"/></software></config>)");
    KeyboardDef other;
    LoadAtStartup(other, m_dir.Path());
    EXPECT_EQ(other.software_version, L"2.0");
    EXPECT_EQ(other.website_url, L"w");
    EXPECT_EQ(other.store_url, L"s");
    EXPECT_EQ(other.upgrade_url, L"u");
    EXPECT_EQ(other.copyright_info, L""); // copyright came before website
}

TEST_F(KeyboardDefTest, LayoutFillsPagesLightModesTablesAndViews) {
    Write("config.xml", kConfig);
    Write("layouts/Alpha.xml", kLayout);
    // Profile 3 passes into each light mode's profile field.
    const KeyboardLayout layout = Load(3).layout;

    // With macro 1 and light_mode 0 the flags are 0x43, and the tabs list page 3 as hidden.
    EXPECT_EQ(def.page_flags, 0x43u);
    EXPECT_EQ(layout.tabs,
              (std::vector<KeyboardLayout::Tab>{{1, true}, {2, true}, {3, false}, {7, true}}));
    EXPECT_EQ(def.firmware_version, L"105");
    EXPECT_EQ(def.firmware_file, L"fw.bin");
    EXPECT_EQ(def.firmware_url, L"https://f.example/");
    EXPECT_EQ(layout.firmware_update_visible, true);

    EXPECT_TRUE(def.rgb_keyboard);
    EXPECT_EQ(def.default_mode, 3);
    EXPECT_EQ(def.default_brightness, 4);
    EXPECT_EQ(def.default_speed, 2);
    // The limits come from brightness_max and speed_max.
    EXPECT_EQ(layout.light_limits, (KeyboardLayout::LightLimits{5, 6}));
    ASSERT_EQ(def.light_modes.size(), 2u);
    const LightInfo& first = def.light_modes[0];
    // light_id counts from 0 in file order. Brightness and speed come from the light defaults and
    // config_func from attribute; the other fields get fixed values.
    EXPECT_EQ(first.light_id, 0);
    EXPECT_EQ(first.profile, 3);
    EXPECT_EQ(first.name, L"1400");
    EXPECT_EQ(first.mode, 1);
    EXPECT_EQ(first.brightness, 4);
    EXPECT_EQ(first.speed, 2);
    EXPECT_EQ(first.direction, 0);
    EXPECT_EQ(first.colorful, 1);
    EXPECT_EQ(first.colorindex, 0);
    EXPECT_EQ(first.color_value, 255);
    EXPECT_EQ(first.config_func, 71);
    EXPECT_EQ(first.reserved, 0);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(def.light_modes[1].config_func, 512);

    // Only the views of enabled pages: light_mode 0 leaves the light view alone.
    EXPECT_EQ(layout.views, (std::vector<View>{View::Keys, View::Tab7}));
    // Right and bottom add width and height to x and y: 10 + 300 = 310 and 20 + 100 = 120.
    EXPECT_EQ(Rects(layout), std::vector<std::wstring>{L"10 20 310 120"});
    EXPECT_EQ(layout.picture->width, 300);
    EXPECT_EQ(layout.picture->height, 100);
    EXPECT_EQ(def.row_count, 6);
    EXPECT_EQ(def.column_count, 21);
}

TEST_F(KeyboardDefTest, KeysFillTablesMatrixAndViews) {
    Write("config.xml", kConfig);
    Write("layouts/Alpha.xml", kLayout);
    const KeyboardLayout layout = Load().layout;

    // "1E" and "0x1E" are the same key code; the later key replaces the earlier.
    EXPECT_EQ(def.key_index_table,
              (std::map<int, int>{{0x1E, 99}, {0x1F, 5}, {0xE8, 0}, {0x20, 0}}));
    // Keys with no key_index or light_index get 0 in both tables.
    EXPECT_EQ(def.light_index_table,
              (std::map<int, int>{{0x1E, 98}, {0x1F, 6}, {0xE8, 0}, {0x20, 0}}));
    // row_col "3,7" puts 0x1E at row 3, column 7. The later key with the same code has no valid
    // place, so this placement stands.
    EXPECT_EQ(def.key_matrix[3][7], 0x1E);
    EXPECT_EQ(def.key_matrix[3][17], 0x1F);
    EXPECT_EQ(def.key_matrix[7][31], 0xE8);
    EXPECT_EQ(PlacedKeys(), 3); // "37" is column 37, outside; no row_col places nothing

    // Every key reaches the views of enabled pages, placed or not; the
    // icon attribute is not kept.
    const std::vector<KeyboardLayout::Key>& keys = layout.keys;
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(layout.views, (std::vector<View>{View::Keys, View::Tab7}));
    EXPECT_EQ(keys[0].name, L"1");
    EXPECT_EQ(keys[0].desc, L"one");
    EXPECT_EQ(keys[0].code, 0x1E);
    // The rect text is left#top#width#height, so 10#20#30#40 gives right 10 + 30 = 40 and bottom
    // 20 + 40 = 60.
    EXPECT_EQ(keys[0].rect, (KeyRect{10, 20, 40, 60}));
    EXPECT_EQ(keys[2].name, L"1b");
    // The key with no rect keeps a default-constructed KeyRect.
    EXPECT_EQ(keys[4].rect, (KeyRect{}));
}

TEST_F(KeyboardDefTest, ReloadKeepsAbsentSectionsAndClearsKeys) {
    Write("config.xml", kConfig);
    Write("layouts/Alpha.xml", kLayout);
    Write("layouts/Beta.xml", kKeysOnly);
    Load();

    // Beta.xml holds only keys, and the earlier Alpha load set the values this load has to keep.
    const KeyboardLayout layout = LoadLayout(12);
    EXPECT_EQ(def.current_device_type, 12);
    EXPECT_EQ(def.keyboard_name, L"Beta");
    EXPECT_EQ(layout.keyboard_name, L"Beta");
    // No menu, firmware or light element: those keep the previous values,
    // except the firmware URL, which every load clears first.
    EXPECT_EQ(def.page_flags, 0x43u);
    EXPECT_EQ(def.firmware_version, L"105");
    EXPECT_EQ(def.firmware_url, L"");
    EXPECT_TRUE(def.rgb_keyboard);
    EXPECT_EQ(def.light_modes.size(), 2u);
    EXPECT_TRUE(layout.tabs.empty());
    EXPECT_FALSE(layout.firmware_update_visible.has_value());
    EXPECT_FALSE(layout.light_limits.has_value());
    // The key tables hold only the new layout's keys.
    EXPECT_EQ(def.key_index_table, (std::map<int, int>{{4, 0}}));
    EXPECT_EQ(def.key_matrix[0][0], 4);
    EXPECT_EQ(def.key_matrix[3][7], KeyboardDef::kNoKey);
    EXPECT_EQ(PlacedKeys(), 1);
    EXPECT_EQ(layout.keys.size(), 1u);
    // The views follow the kept flags 0x43, so they match Alpha's.
    EXPECT_EQ(layout.views, (std::vector<View>{View::Keys, View::Tab7}));
}

TEST_F(KeyboardDefTest, FreshLayoutWithoutMenuShowsEveryView) {
    Write("config.xml", R"(<config><device.info>
  <keyboard name="K" device_type="201" device_info="K"/></device.info></config>)");
    Write("layouts/K.xml", kKeysOnly);
    const KeyboardLayout layout = Load().layout;
    // No layout has set page flags, so kAllPages stays and all three views appear.
    EXPECT_EQ(def.page_flags, KeyboardDef::kAllPages);
    EXPECT_EQ(layout.views, (std::vector<View>{View::Keys, View::Light, View::Tab7}));
    EXPECT_EQ(layout.keys.size(), 1u);
}

TEST_F(KeyboardDefTest, LayoutElementsAreFoundInDocumentOrderOnly) {
    Write("config.xml", R"(<config><device.info>
  <keyboard name="K" device_type="201" device_info="K"/></device.info></config>)");
    // firmware before menu, Keyboard before light: neither firmware nor the
    // keys are read.
    Write("layouts/K.xml", R"(<device.info>
  <firmware version="1" file="f"/>
  <menu macro="0" light_mode="1"/>
  <Keyboard image="k.png"><KeyItems><key code="4" row_col="0,0"/></KeyItems></Keyboard>
  <light rgb_keyboard="0" default_speed="7"><info name="n" mode="9"/></light>
</device.info>)");
    const KeyboardLayout layout = Load().layout;
    // menu is read (macro 0 with light_mode 1 gives 0x45), and so is light after Keyboard.
    // firmware before menu and Keyboard before light are both skipped.
    EXPECT_EQ(def.page_flags, 0x45u);
    EXPECT_EQ(def.firmware_version, L"");
    EXPECT_FALSE(layout.firmware_update_visible.has_value());
    EXPECT_EQ(def.default_speed, 7);
    ASSERT_EQ(def.light_modes.size(), 1u);
    EXPECT_EQ(def.light_modes[0].mode, 9);
    EXPECT_TRUE(def.key_index_table.empty());
    EXPECT_EQ(PlacedKeys(), 0);
    EXPECT_TRUE(layout.keys.empty());
    EXPECT_FALSE(layout.picture.has_value());
}

TEST_F(KeyboardDefTest, UnusableLayoutChangesNothing) {
    Write("config.xml", kConfig);
    Write("layouts/Alpha.xml", kLayout);
    Load();
    // A copy of Alpha's tables, compared after each failed load.
    const auto tables = def.key_index_table;

    struct Case {
        const char* label;
        const char* layout; // nullptr: no file
    };
    const Case cases[] = {
        {"missing file", nullptr},
        {"malformed", "<device.info><menu macro='1'><Keyboard></device.info>"},
        {"other root", "<layout><menu macro='0' light_mode='0'/></layout>"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's file, so the missing-file case really has none.
        std::filesystem::remove(m_dir.Path() / "layouts/Beta.xml");
        if (c.layout)
            Write("layouts/Beta.xml", c.layout);
        const KeyboardLayout layout = LoadLayout(12);
        // Only the database is reopened, under the model's name.
        EXPECT_EQ(layout.keyboard_name, L"Beta") << c.label;
        EXPECT_TRUE(layout.tabs.empty() && layout.views.empty() && layout.keys.empty() &&
                    !layout.picture && !layout.light_limits && !layout.firmware_update_visible)
            << c.label;
        EXPECT_EQ(def.key_index_table, tables) << c.label;
        EXPECT_EQ(def.page_flags, 0x43u) << c.label;
    }

    // An unknown device type opens the database of the empty name.
    const KeyboardLayout unknown = LoadLayout(999);
    // Switching to an unknown type still records it as current.
    EXPECT_EQ(def.current_device_type, 999);
    EXPECT_EQ(def.keyboard_name, L"");
    EXPECT_EQ(unknown.keyboard_name, L"");
    EXPECT_TRUE(unknown.views.empty());
}

TEST_F(KeyboardDefTest, LayoutNameOutsideAsciiLoads) {
    Write("config.xml", "<config><device.info><keyboard name=\"K\" device_type=\"201\" "
                        "device_info=\"Tastatur-\xC3\xBC\"/></device.info></config>");
    // device_info holds UTF-8 bytes. Its single key reaching the table shows that the file of that
    // name was found.
    Write("layouts/Tastatur-\xC3\xBC.xml", kKeysOnly);
    Load();
    EXPECT_EQ(def.key_index_table, (std::map<int, int>{{4, 0}}));
}

TEST_F(KeyboardDefTest, LayoutNameCannotLeaveTheLayoutsFolder) {
    Write("config.xml", R"(<config><device.info>
  <keyboard name="K" device_type="201" device_info="../evil"/></device.info></config>)");
    Write("evil.xml", kLayout);
    // A device_info that climbs out of layouts is refused even though evil.xml exists one level
    // up. The name is kept, but no keys load and the flags stay at kAllPages.
    const KeyboardLayout layout = Load().layout;
    EXPECT_EQ(def.keyboard_name, L"K");
    EXPECT_TRUE(layout.keys.empty());
    EXPECT_EQ(def.page_flags, KeyboardDef::kAllPages);
}

} // namespace
} // namespace Quillon

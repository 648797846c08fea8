// The keyboard definition: what config.xml and the current model's layout
// file say about the keyboards the program knows. It is the data half of the
// main window, which owns it for the whole run. The lists and tables are
// written on the window thread by LoadDeviceConfig and LoadKeyboardLayout;
// the task runner reads them while the window is disabled for a task, and
// the device scans set the present field of mode records.
//
// The loaders touch nothing but their files and this object: what the window
// shows of a file comes back as one value (DeviceConfig, KeyboardLayout) for
// the window to apply.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/device/DeviceRecord.h"
#include "app/storage/Records.h"

namespace Quillon {

class XmlDocument;

// A key's rectangle in the keyboard picture's coordinates.
struct KeyRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const KeyRect&, const KeyRect&) = default;
};

// What config.xml says, as one value the window can apply: the device list
// (one entry per keyboard model) with the HID match rules of each model's
// connection modes, and the software's version and links. A field whose
// element is absent stays empty.
struct DeviceConfig {
    struct Keyboard {
        DeviceRecord record;             // the device list entry
        std::vector<DeviceRecord> modes; // its match rules, in file order
    };
    std::vector<Keyboard> keyboards;
    std::optional<std::wstring> software_version;
    std::optional<std::wstring> website_url;
    std::optional<std::wstring> store_url;
    std::optional<std::wstring> upgrade_url;
    std::optional<std::wstring> copyright_info;
};

// Reads `program_folder`/config.xml. A missing or malformed file gives an
// empty value. Any thread; touches nothing but the file.
DeviceConfig ReadDeviceConfig(const std::filesystem::path& program_folder);

// The keyboard views, by the page that shows them. The page flag bit of each
// decides whether a layout load touches it.
enum class KeyboardView {
    Keys,  // key assignment page, page bit 0
    Light, // light page, page bit 2
    Tab7,  // page of main tab 7, page bit 6
};

// What one layout load gives the window to show, as one value: the model's
// database name, the main tabs, the firmware update control, the light
// sliders' maxima and the keyboard views. A part whose element is absent
// stays empty and leaves the window as it is.
struct KeyboardLayout {
    struct Tab {
        int tab = 0; // main tab 1, 2, 3 or 7
        bool visible = false;
        friend bool operator==(const Tab&, const Tab&) = default;
    };
    struct LightLimits {
        int brightness_max = 0;
        int speed_max = 0;
        friend bool operator==(const LightLimits&, const LightLimits&) = default;
    };
    // The keyboard picture every view in `views` shows.
    struct Picture {
        KeyRect area;       // the view's rectangle
        std::wstring image; // relative to the skin folder, for example "keyboard\q400.png"
        int width = 0;
        int height = 0;
    };
    struct Key {
        std::wstring name;
        std::wstring desc;
        int code = 0;
        KeyRect rect;
        // Its cell in the key matrix (row_col); -1 when it has none.
        int row = -1;
        int column = -1;
    };

    // Names the model's database; empty when config.xml lists no model of
    // the device type. The window reopens the database under it.
    std::wstring keyboard_name;
    std::vector<Tab> tabs; // by the menu element, in tab order
    std::optional<bool> firmware_update_visible;
    std::optional<LightLimits> light_limits;
    // The views of enabled pages, in view order; empty when the file did not
    // load. Each is cleared, then shows `picture` (when the file has one) and
    // `keys`, all without an icon.
    std::vector<KeyboardView> views;
    std::optional<Picture> picture;
    std::vector<Key> keys;
};

class KeyboardDef {
public:
    // The key matrix: 8 rows of 32 columns. A cell holds the low 8 bits of the
    // code of the key placed there, or kNoKey.
    static constexpr int kMatrixRows = 8;
    static constexpr int kMatrixColumns = 32;
    static constexpr std::uint8_t kNoKey = 0xFF;
    using KeyMatrix = std::array<std::array<std::uint8_t, kMatrixColumns>, kMatrixRows>;

    // Page flag bits. Each names a main tab; bits 0, 2 and 6 also name the
    // keyboard view on that page.
    static constexpr unsigned kPageKeys = 0x01;  // key assignment page, tab 1
    static constexpr unsigned kPageMacro = 0x02; // macro page, tab 2
    static constexpr unsigned kPageLight = 0x04; // light page, tab 3
    static constexpr unsigned kPageTab7 = 0x40;  // tab 7 and the third view
    // Every page, until a layout's menu element says otherwise.
    static constexpr unsigned kAllPages = 0x7F;
    // What a menu element starts from before its macro and light_mode bits.
    static constexpr unsigned kMenuBasePages = kPageKeys | kPageTab7;

    // The device type loaded at start-up: the Q400 family B keyboard.
    static constexpr int kStartupDeviceType = 201;

    // Reads `program_folder`/config.xml and keeps the keyboard and mode
    // lists, the software version and links; returns the file's value for
    // the window (device list, match rules, version and copyright labels).
    // The window then loads the layout of kStartupDeviceType. A missing or
    // malformed file leaves both lists empty; nothing is reported.
    DeviceConfig LoadDeviceConfig(const std::filesystem::path& program_folder);

    // Reads the layout file of the first keyboard record of `device_type`
    // and keeps the pages, firmware, light modes (of key profile `profile`)
    // and key tables; returns what the window shows of it. Fields of absent
    // elements keep their previous values; the key tables and views are
    // cleared whenever the file loads.
    KeyboardLayout LoadKeyboardLayout(const std::filesystem::path& program_folder, int device_type,
                                      int profile);

    // config.xml
    std::vector<DeviceRecord> keyboard_list; // one record per keyboard element
    std::vector<DeviceRecord> mode_list;     // one record per mode element
    std::wstring software_version;
    std::wstring website_url;
    std::wstring store_url;
    std::wstring upgrade_url;
    std::wstring copyright_info; // notice text shown on the configuration page

    // The current model, set by LoadKeyboardLayout.
    int current_device_type = 0;
    std::wstring keyboard_name; // names the model's database

    // Layout file.
    unsigned page_flags = kAllPages;
    std::wstring firmware_version;
    std::wstring firmware_file;
    std::wstring firmware_url;
    bool rgb_keyboard = false;
    int default_mode = 0;
    int default_brightness = 0;
    int default_speed = 0;
    int brightness_max = 0; // as given to the light page's sliders
    int speed_max = 0;
    std::vector<LightInfo> light_modes;   // one per info element, in file order
    std::map<int, int> key_index_table;   // key code -> key_index
    std::map<int, int> light_index_table; // key code -> light_index
    KeyMatrix key_matrix{};               // all 0 until a layout loads
    int row_count = 0;
    int column_count = 0;

private:
    // Keeps what `config` gives.
    void KeepDeviceConfig(const DeviceConfig& config);
    void ReadPages(XmlDocument& doc, KeyboardLayout& layout);
    void ReadLight(XmlDocument& doc, int profile, KeyboardLayout& layout);
    void ReadKeyboard(XmlDocument& doc, KeyboardLayout& layout);
    void ReadKey(XmlDocument& doc, KeyboardLayout& layout);
};

} // namespace Quillon

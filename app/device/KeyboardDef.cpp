// The loaders of the keyboard definition: config.xml (the models and their
// connection modes, the software's version and links) and the layout file of
// one model (pages, firmware, light modes, the keyboard picture and keys).
//
// Each element is found in document order: a find continues after the
// current position and a failed find leaves the position where it was, so
// the files must list their elements in the order read here; any of them may
// be absent.
#include "app/device/KeyboardDef.h"

#include <algorithm>

#include "app/device/KeyboardDefText.h"
#include "app/xml/XmlDocument.h"
#include "common/Log.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

// Each keyboard view with the page bit that enables it.
struct ViewBit {
    KeyboardView view;
    unsigned bit;
};
constexpr ViewBit kViews[] = {
    {KeyboardView::Keys, KeyboardDef::kPageKeys},
    {KeyboardView::Light, KeyboardDef::kPageLight},
    {KeyboardView::Tab7, KeyboardDef::kPageTab7},
};

// Main tabs shown or hidden by the layout's menu, with their page bits.
struct TabBit {
    int tab;
    unsigned bit;
};
constexpr TabBit kTabs[] = {
    {1, KeyboardDef::kPageKeys},
    {2, KeyboardDef::kPageMacro},
    {3, KeyboardDef::kPageLight},
    {7, KeyboardDef::kPageTab7},
};

// A fresh light record for one info element of a layout.
constexpr int kDefaultColorful = 1;
constexpr int kDefaultColorValue = 255; // red, 0x00BBGGRR

constexpr wchar_t kConfigFile[] = L"config.xml";
constexpr wchar_t kLayoutFolder[] = L"layouts";
constexpr wchar_t kKeyboardImageFolder[] = L"keyboard\\";

int Decimal(const XmlDocument& doc, const wchar_t* name) {
    return ParseDecimal(doc.GetAttribute(name));
}

// A layout name comes from config.xml and names a file inside the layouts
// folder; anything that could lead elsewhere is no layout at all.
bool IsPlainFileName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(L"/\\") == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos;
}

} // namespace

namespace {

void ReadKeyboards(XmlDocument& doc, DeviceConfig& config) {
    while (doc.FindElement(L"keyboard")) {
        DeviceConfig::Keyboard keyboard;
        DeviceRecord& record = keyboard.record;
        record.name = doc.GetAttribute(L"name");
        record.device_type = Decimal(doc, L"device_type");
        record.device_info = doc.GetAttribute(L"device_info");

        doc.EnterElement();
        // Each mode starts from the keyboard's record and overwrites the
        // mode fields, including the name, which becomes the mode's product
        // name.
        DeviceRecord mode = record;
        while (doc.FindElement(L"mode")) {
            mode.mode = Decimal(doc, L"value");
            mode.desc = doc.GetAttribute(L"desc");
            mode.vid = ParseHexadecimal(doc.GetAttribute(L"vid"));
            mode.pid = ParseHexadecimal(doc.GetAttribute(L"pid"));
            mode.name = doc.GetAttribute(L"product_name");
            mode.hid_interface = doc.GetAttribute(L"hid_interface");
            keyboard.modes.push_back(mode);
        }
        doc.LeaveElement();
        config.keyboards.push_back(std::move(keyboard));
    }
}

void ReadSoftware(XmlDocument& doc, DeviceConfig& config) {
    if (!doc.FindElement(L"software"))
        return;
    config.software_version = doc.GetAttribute(L"version");
    doc.EnterElement();
    if (doc.FindElement(L"website"))
        config.website_url = doc.GetAttribute(L"url");
    if (doc.FindElement(L"store"))
        config.store_url = doc.GetAttribute(L"url");
    if (doc.FindElement(L"upgrade"))
        config.upgrade_url = doc.GetAttribute(L"url");
    if (doc.FindElement(L"copyright"))
        config.copyright_info = doc.GetAttribute(L"info");
}

} // namespace

DeviceConfig ReadDeviceConfig(const std::filesystem::path& program_folder) {
    DeviceConfig config;
    XmlDocument doc;
    if (!doc.Load(program_folder / kConfigFile))
        return config;
    if (!doc.FindElement(L"config")) {
        Common::LogInputFault((program_folder / kConfigFile).string() + " has no config element");
    } else if (doc.EnterElement()) {
        if (doc.FindElement(L"device.info") && doc.EnterElement()) {
            ReadKeyboards(doc, config);
            doc.LeaveElement();
        }
        ReadSoftware(doc, config);
    }
    return config;
}

DeviceConfig KeyboardDef::LoadDeviceConfig(const std::filesystem::path& program_folder) {
    DeviceConfig config = ReadDeviceConfig(program_folder);
    KeepDeviceConfig(config);
    return config;
}

void KeyboardDef::KeepDeviceConfig(const DeviceConfig& config) {
    keyboard_list.clear();
    mode_list.clear();
    for (const DeviceConfig::Keyboard& keyboard : config.keyboards) {
        keyboard_list.push_back(keyboard.record);
        mode_list.insert(mode_list.end(), keyboard.modes.begin(), keyboard.modes.end());
    }
    // Absent elements keep what an earlier load gave.
    if (config.software_version)
        software_version = *config.software_version;
    if (config.website_url)
        website_url = *config.website_url;
    if (config.store_url)
        store_url = *config.store_url;
    if (config.upgrade_url)
        upgrade_url = *config.upgrade_url;
    if (config.copyright_info)
        copyright_info = *config.copyright_info;
}

KeyboardLayout KeyboardDef::LoadKeyboardLayout(const std::filesystem::path& program_folder,
                                               int device_type, int profile) {
    KeyboardLayout layout;
    firmware_url.clear();
    std::wstring layoutName;
    auto record = std::find_if(keyboard_list.begin(), keyboard_list.end(),
                               [&](const DeviceRecord& r) { return r.device_type == device_type; });
    if (record != keyboard_list.end()) {
        layoutName = record->device_info;
        layout.keyboard_name = record->name;
    }
    current_device_type = device_type;
    keyboard_name = layout.keyboard_name;

    // The file name goes through UTF-8 by hand: a path built from a wide
    // string throws on any character outside ASCII.
    XmlDocument doc;
    if (!IsPlainFileName(layoutName)) {
        Common::LogInputFault("config.xml names no usable layout file for device type " +
                              std::to_string(device_type) + " (\"" +
                              Common::WideToUtf8(layoutName) + "\")");
        return layout;
    }
    // A file that cannot be read or parsed is logged by the XML reader.
    const std::filesystem::path file =
        program_folder / kLayoutFolder / Common::WideToUtf8(layoutName + L".xml");
    if (!doc.Load(file))
        return layout;
    if (!doc.FindElement(L"device.info") || !doc.EnterElement()) {
        Common::LogInputFault("layout " + file.string() + " has no device.info element");
        return layout;
    }

    ReadPages(doc, layout);
    // The function element's sleep_time means nothing to this program; the
    // find only keeps the reading position in step with the file.
    doc.FindElement(L"function");
    if (doc.FindElement(L"firmware")) {
        firmware_version = doc.GetAttribute(L"version");
        firmware_file = doc.GetAttribute(L"file");
        firmware_url = doc.GetAttribute(L"url");
        layout.firmware_update_visible = !firmware_version.empty() && !firmware_file.empty();
    }
    ReadLight(doc, profile, layout);
    ReadKeyboard(doc, layout);
    return layout;
}

void KeyboardDef::ReadPages(XmlDocument& doc, KeyboardLayout& layout) {
    if (!doc.FindElement(L"menu"))
        return;
    page_flags = kMenuBasePages;
    if (Decimal(doc, L"macro") == 1)
        page_flags |= kPageMacro;
    if (Decimal(doc, L"light_mode") == 1)
        page_flags |= kPageLight;
    for (const TabBit& t : kTabs)
        layout.tabs.push_back({t.tab, (page_flags & t.bit) != 0});
}

void KeyboardDef::ReadLight(XmlDocument& doc, int profile, KeyboardLayout& layout) {
    if (!doc.FindElement(L"light"))
        return;
    rgb_keyboard = Decimal(doc, L"rgb_keyboard") == 1;
    default_mode = Decimal(doc, L"default_mode");
    default_brightness = Decimal(doc, L"default_brightness");
    default_speed = Decimal(doc, L"default_speed");
    brightness_max = Decimal(doc, L"brightness_max");
    speed_max = Decimal(doc, L"speed_max");
    layout.light_limits = KeyboardLayout::LightLimits{brightness_max, speed_max};

    light_modes.clear();
    doc.EnterElement();
    while (doc.FindElement(L"info")) {
        LightInfo light;
        light.profile = profile;
        light.name = doc.GetAttribute(L"name");
        light.mode = Decimal(doc, L"mode");
        light.brightness = default_brightness;
        light.speed = default_speed;
        light.colorful = kDefaultColorful;
        light.color_value = kDefaultColorValue;
        light.config_func = Decimal(doc, L"attribute");
        light_modes.push_back(light);
    }
    doc.LeaveElement();
}

void KeyboardDef::ReadKeyboard(XmlDocument& doc, KeyboardLayout& layout) {
    // The key tables and views start empty whenever a layout file loads.
    key_index_table.clear();
    light_index_table.clear();
    for (auto& row : key_matrix)
        row.fill(kNoKey);
    for (const ViewBit& v : kViews)
        if (page_flags & v.bit)
            layout.views.push_back(v.view);

    if (!doc.FindElement(L"Keyboard"))
        return;
    KeyboardLayout::Picture picture;
    const int x = Decimal(doc, L"xpos");
    const int y = Decimal(doc, L"ypos");
    picture.width = Decimal(doc, L"width");
    picture.height = Decimal(doc, L"height");
    picture.image = kKeyboardImageFolder + doc.GetAttribute(L"image");
    picture.area = MakeKeyRect(x, y, picture.width, picture.height);
    row_count = Decimal(doc, L"row_count");
    column_count = Decimal(doc, L"col_count");
    layout.picture = std::move(picture);

    if (!doc.EnterElement() || !doc.FindElement(L"KeyItems") || !doc.EnterElement())
        return;
    while (doc.FindElement(L"key"))
        ReadKey(doc, layout);
}

void KeyboardDef::ReadKey(XmlDocument& doc, KeyboardLayout& layout) {
    KeyboardLayout::Key key;
    key.code = ParseHexadecimal(doc.GetAttribute(L"code"));
    key.name = doc.GetAttribute(L"name");
    key.desc = doc.GetAttribute(L"desc");
    // A later key with the same code replaces the earlier entries.
    key_index_table[key.code] = Decimal(doc, L"key_index");
    light_index_table[key.code] = Decimal(doc, L"light_index");
    KeyPlace place = ParseRowCol(doc.GetAttribute(L"row_col"));
    if (place.row >= 0 && place.row < kMatrixRows && place.column >= 0 &&
        place.column < kMatrixColumns) {
        key_matrix[static_cast<std::size_t>(place.row)][static_cast<std::size_t>(place.column)] =
            static_cast<std::uint8_t>(key.code & 0xFF);
        key.row = place.row;
        key.column = place.column;
    }
    key.rect = ParseKeyRect(doc.GetAttribute(L"rect"));
    // Keys are shown without their icon attribute.
    layout.keys.push_back(std::move(key));
}

} // namespace Quillon

/*
 * Runs the keyboard definition's start-up load and echoes each step to a stream. Each mode from
 * config.xml is registered as a match rule and printed, then the start-up layout is loaded, the
 * model's database is reopened under the data folder, and the key view's picture and key count are
 * reported. The database step must follow the layout load because the model name comes from the
 * layout.
 */
#include "sim/driver/ConsoleLoad.h"

#include <algorithm>
#include <iomanip>

#include "common/Utf.h"

namespace Quillon {

namespace {

void PrintRule(std::ostream& out, const DeviceRecord& mode) {
    // Flags are saved and restored so the hex and upper-case switches do not leak into later
    // numbers; setw is set before each value because it lasts for only one output, so vid 0x37F1
    // and pid 0x4A03 print as 37F1:4A03.
    const auto flags = out.flags();
    out << "match rule: mode " << mode.mode << ", " << std::hex << std::uppercase
        << std::setfill('0') << std::setw(4) << mode.vid << ':' << std::setw(4) << mode.pid;
    out.flags(flags);
    out << " (" << Common::WideToUtf8(mode.hid_interface) << ")\n";
}

void ApplyDeviceConfig(std::ostream& out, const DeviceConfig& config, HidDeviceManager& manager) {
    for (const DeviceConfig::Keyboard& keyboard : config.keyboards) {
        out << "keyboard model: " << Common::WideToUtf8(keyboard.record.name) << ", device type "
            << keyboard.record.device_type << '\n';
        for (const DeviceRecord& mode : keyboard.modes) {
            manager.AddRule(mode.vid, mode.pid, mode.name, mode.device_type, mode.mode,
                            mode.hid_interface);
            PrintRule(out, mode);
        }
    }
    if (config.software_version) {
        out << "software: Ver: " << Common::WideToUtf8(*config.software_version) << '\n';
    }
}

void OpenDatabase(std::ostream& out, const std::filesystem::path& data_folder,
                  const std::wstring& keyboard_name, KeyboardDB& database) {
    // Closing first means an empty model name leaves no database from an earlier load open.
    database.Close();
    // config.xml names no model for a device type it does not list; there is
    // no database to open then.
    if (keyboard_name.empty()) {
        return;
    }
    const bool opened = database.OpenForKeyboard(data_folder, keyboard_name);
    // The path is printed even when opening fails, so the output shows where it looked.
    out << "database: " << KeyboardDB::DatabasePath(data_folder, keyboard_name).string()
        << (opened ? "" : " (could not be opened)") << '\n';
}

} // namespace

ConsoleLoadResult LoadDefinitionToConsole(std::ostream& out,
                                          const std::filesystem::path& program_folder,
                                          const std::filesystem::path& data_folder,
                                          KeyboardDef& definition, HidDeviceManager& manager,
                                          KeyboardDB& database) {
    ApplyDeviceConfig(out, definition.LoadDeviceConfig(program_folder), manager);
    const KeyboardLayout layout =
        definition.LoadKeyboardLayout(program_folder, KeyboardDef::kStartupDeviceType, 1);
    OpenDatabase(out, data_folder, layout.keyboard_name, database);

    ConsoleLoadResult result;
    // Without a Keys view, key_items stays 0 and no picture is printed, even if the layout lists
    // keys.
    const bool key_view = std::find(layout.views.begin(), layout.views.end(), KeyboardView::Keys) !=
                          layout.views.end();
    if (key_view && layout.picture) {
        out << "keyboard picture: " << Common::WideToUtf8(layout.picture->image) << '\n';
    }
    if (key_view) {
        result.key_items = static_cast<int>(layout.keys.size());
    }
    return result;
}

} // namespace Quillon

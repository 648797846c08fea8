/*
 * Drives one scripted session of the device code against a keyboard model and prints each step.
 * RunSimDriver refuses to run unless QUILLON_SIMULATE names a simulation. It builds the simulated
 * services without a control pipe and hands them to RunDriver. RunDriver readies a data folder,
 * loads and checks the definition, and wires one console window into the connection and protocol.
 * It then connects, runs the commands and replugs. Each later step is combined as step && good, so
 * every step runs even after an earlier one failed.
 */
#include "sim/driver/SimDriver.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/device/DeviceConnection.h"
#include "app/device/KeyboardProtocol.h"
#include "sim/SimServices.h"
#include "sim/driver/ConsoleLoad.h"
#include "sim/driver/ConsoleWindow.h"
#include "sim/driver/SimDriverCommands.h"

namespace Quillon {

namespace {

// A private data folder for the driver's database, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillon-sim-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so pattern holds the created folder's path; on
        // failure m_path stays empty and RunDriver reports that there is no data folder.
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) {
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The definition is usable when config.xml gave the modes, the layout its
// keys and light modes, and the model's database opened.
bool CheckDefinition(std::ostream& out, const KeyboardDef& definition,
                     const ConsoleLoadResult& loaded, const KeyboardDB& database,
                     const std::filesystem::path& program_folder) {
    // The counts are printed before the check, so a failed load still shows which tables came out
    // empty.
    out << "layout: " << definition.key_index_table.size() << " keys, " << loaded.key_items
        << " on the key view, " << definition.light_modes.size() << " light modes\n";
    if (definition.mode_list.empty() || definition.key_index_table.empty() ||
        definition.light_modes.empty() || !database.IsOpened()) {
        out << "the keyboard definition did not load from " << program_folder.string() << '\n';
        return false;
    }
    return true;
}

// Hands the queued device changes to the handler and runs the scans they
// asked for, as the window and the task runner would.
void SettleDeviceChanges(ConsoleWindow& window, DeviceConnection& connection) {
    std::vector<std::pair<int, std::wstring>> changes;
    {
        std::lock_guard lock(window.m_lock);
        // Changes are taken out under the lock and handled after it is released, because posting a
        // task takes the same lock. Tasks queued before this call are dropped, so the second swap
        // collects only those posted while these changes were handled.
        changes.swap(window.changes);
        window.tasks.clear();
    }
    for (const auto& [event, path] : changes) {
        connection.OnDeviceChange(event, path);
    }
    std::vector<int> tasks;
    {
        std::lock_guard lock(window.m_lock);
        tasks.swap(window.tasks);
    }
    for (int code : tasks) {
        // Only arrival and removal tasks trigger work, each one a full rescan; other codes are
        // discarded.
        if (code == kTaskDeviceArrived || code == kTaskDeviceRemoved) {
            connection.ScanDevices();
            connection.UpdateConnectionState();
        }
    }
    // The window keeps the mode so that CapturePageState reports the current one.
    window.connection_mode = connection.GetConnectionMode();
}

// The first scan and the firmware version; false without a connection.
bool Connect(std::ostream& out, HidDeviceManager& manager, DeviceConnection& connection,
             ConsoleWindow& window) {
    connection.ScanDevices();
    connection.UpdateConnectionState();
    window.connection_mode = connection.GetConnectionMode();
    out << "connection mode " << window.connection_mode << '\n';
    std::uint16_t version = 0;
    if (!manager.QueryFirmwareVersion(version)) {
        return false;
    }
    // The high byte is the major part and the low byte the minor part: 0x0103 prints as 1.3.
    out << "firmware version " << (version >> 8) << '.' << (version & 0xFF) << '\n';
    return connection.IsGateOpen();
}

// Unplugs and replugs in the same mode, then resets the keyboard.
bool ReplugAndReset(std::ostream& out, DriverBackends& backends, ConsoleWindow& window,
                    DeviceConnection& connection, KeyboardProtocol& protocol) {
    SimKeyboard& keyboard = *backends.keyboard;
    // Mode and interface count are read while the keyboard is attached; the count is how many
    // device changes settle waits for after each unplug and plug.
    const int mode = keyboard.AttachedMode();
    const std::size_t interfaces = keyboard.Interfaces().size();
    keyboard.Detach();
    if (backends.settle) {
        backends.settle(window, interfaces);
    }
    SettleDeviceChanges(window, connection);
    out << "after unplugging: connection mode " << connection.GetConnectionMode() << '\n';
    keyboard.Attach(mode);
    if (backends.settle) {
        backends.settle(window, interfaces);
    }
    SettleDeviceChanges(window, connection);
    out << "after plugging in: connection mode " << connection.GetConnectionMode() << '\n';
    const bool replugged = connection.GetConnectionMode() == mode;
    protocol.FactoryReset();
    // Passes only if the connection came back in the same mode and the keyboard recorded exactly
    // one factory reset.
    return replugged && keyboard.State().factory_resets == 1;
}

bool RunCommands(DriverContext& context, SimKeyboard& keyboard) {
    // Each command is called before && good, so a failure never skips the later commands.
    bool good = RunLightCommands(context);
    good = RunKeyColourCommand(context) && good;
    good = RunRemapCommand(context) && good;
    // The music level is only printed, never compared with an expected value.
    context.protocol.SendMusicLevel(std::vector<std::int16_t>(16, 8000));
    context.out << "music level " << keyboard.State().music_level << '\n';
    return good;
}

} // namespace

int RunSimDriver(std::ostream& out, const SimDriverOptions& options) {
    const char* simulate = std::getenv("QUILLON_SIMULATE");
    // An empty value counts as unset.
    if (simulate == nullptr || *simulate == '\0') {
        out << "QUILLON_SIMULATE is not set; this driver only talks to the simulated keyboard\n";
        return 2;
    }
    const char* log_file = std::getenv("QUILLON_SIM_LOG");
    // No control pipe is made, so no pipe thread plugs or unplugs the keyboard during the run.
    SimServices services = CreateSimServices({simulate, log_file != nullptr ? log_file : "", {}});
    return RunDriver(out, options,
                     {std::move(services.backend),
                      std::move(services.monitor),
                      std::move(services.keyboard),
                      {}});
}

int RunDriver(std::ostream& out, const SimDriverOptions& options, DriverBackends backends) {
    std::optional<ScratchFolder> scratch;
    if (options.data_folder.empty()) {
        scratch.emplace();
    }
    // A scratch folder whose creation failed yields an empty path, which the check below catches.
    const std::filesystem::path data_folder = scratch ? scratch->Path() : options.data_folder;
    // Without a folder the database would land in the working directory.
    std::error_code error;
    if (!data_folder.empty()) {
        std::filesystem::create_directories(data_folder / "db", error);
    }
    if (data_folder.empty() || error) {
        out << "no data folder for the keyboard's database\n";
        return 1;
    }

    HidDeviceManager manager(std::move(backends.backend));
    KeyboardDB database;
    KeyboardDef definition;
    const ConsoleLoadResult loaded = LoadDefinitionToConsole(
        out, options.program_folder, data_folder, definition, manager, database);
    if (!CheckDefinition(out, definition, loaded, database, options.program_folder)) {
        return 1;
    }

    ConsoleWindow window(out);
    // The window serves both as the connection host and as its task poster.
    DeviceConnection connection(manager, definition, window, window);
    KeyboardProtocol protocol(manager, database, definition, window);
    backends.monitor->Start(window);
    bool good = Connect(out, manager, connection, window);
    DriverContext context{out, definition, database, protocol, window, *backends.keyboard};
    good = RunCommands(context, *backends.keyboard) && good;
    good = ReplugAndReset(out, backends, window, connection, protocol) && good;
    // Stopped here because the monitor, held by backends, outlives window, the local it posts
    // changes to.
    backends.monitor->Stop();
    out << (good ? "done\n" : "the simulated keyboard did not answer as expected\n");
    return good ? 0 : 1;
}

} // namespace Quillon

// The update work of the task runner: task 12 (software version check),
// 13 (firmware version check), 14 (software download and install), 15
// (firmware tool download and start) and 16 (start of the firmware tool
// that ships with the program).
//
// Server layout: a GET of <base> + "version" answers the newest version;
// <base> + "//" + "Keyboard-Software-<version>.zip" (software) or
// "FirmwareUpdateTool-<version>.zip" (firmware) holds the Linux executable
// "Keyboard-Software-<version>" or "FirmwareUpdateTool-<version>". An
// archive is fetched only over https, into the download folder, and only
// the executable this extraction wrote from it is started; the program
// then ends.
//
// Ownership: the main window owns it. Threads: the tasks run on the task
// runner's thread; StopTransfer and the getters may be called from any
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "app/device/Clock.h"
#include "app/update/HttpTransfer.h"

namespace Quillon {

class KeyboardDef;

// Where updates come from and go to.
struct UpdateSources {
    std::wstring upgrade_url;      // config.xml "upgrade" url
    std::wstring software_version; // installed version, config.xml "software" version
    std::wstring firmware_url;     // layout file firmware url
    std::wstring firmware_file;    // layout file firmware file (a tool in program folder/firmware/)
    std::wstring program_folder;   // ends with "/"
    std::wstring download_folder;  // ends with "/"
};

// The sources of the current keyboard definition and the program's folders.
UpdateSources UpdateSourcesFrom(const KeyboardDef& definition);

// The firmware tool shipped in the program folder that the layout names
// (task 16 starts it), or empty when there is none.
std::wstring ShippedFirmwareTool(const UpdateSources& sources);

// The main window's side of the update tasks. Every call comes from the
// task runner's thread.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;

    virtual UpdateSources GetUpdateSources() const = 0;
    // Shows that an update is available on the configuration page's software
    // (250) or firmware (251) update button: UpgradeButton::SetUpgradeStatus(1),
    // which the button's click handler reads.
    virtual void MarkSoftwareUpdate() = 0;
    virtual void MarkFirmwareUpdate() = 0;
    // The keyboard's firmware version; false when it cannot be read.
    virtual bool QueryFirmwareVersion(std::uint16_t& version) = 0;
    // Appends a task code to the task runner's queue.
    virtual void QueueTask(int code) = 0;
    // Closes every keyboard interface, so the firmware tool can open them.
    virtual void CloseKeyboard() = 0;
    // Connects the keyboard again: device scan and connection state update.
    virtual void ReconnectKeyboard() = 0;
    // Progress of a download (message 1690, wParam 0, lParam = value, to
    // the main window); nothing by default.
    virtual void PostDownloadProgress(int /*value*/) {}
    // Ends the program at once with exit code 0, without the exit sequence:
    // the started installer or tool takes over. _exit(0) by default.
    virtual void EndProgram();
};

class UpdateTasks {
public:
    // Pause before the keyboard is connected again after the firmware tool
    // failed to start.
    static constexpr int kToolRetryDelayMs = 2000;

    UpdateTasks(UpdateHost& host, HttpClient& client, Clock& clock = SystemClock());

    void CheckSoftwareVersion();   // task 12
    void CheckFirmwareVersion();   // task 13
    void DownloadSoftwareUpdate(); // task 14
    void DownloadFirmwareUpdate(); // task 15
    void StartFirmwareTool();      // task 16

    // Any thread: stops a running check or download at once (for shutdown).
    void StopTransfer() { m_transfer.Stop(); }

    // The versions the server answered last; empty before any answer.
    std::wstring GetServerSoftwareVersion() const;
    std::wstring GetServerFirmwareVersion() const;
    // True once a software version check ended without an answer (no
    // network, no server, no version in what it said), until one gets one.
    bool DidSoftwareCheckFail() const;

    // File names of the server's archives and the programs inside them.
    static std::wstring SoftwareArchiveName(const std::wstring& version);
    static std::wstring SoftwareInstallerName(const std::wstring& version);
    static std::wstring FirmwareArchiveName(const std::wstring& version);
    static std::wstring FirmwareToolName(const std::wstring& version);

private:
    // Fetches base + "version"; the version it names, or empty.
    std::wstring FetchVersion(const std::wstring& base);
    // Downloads base + "//" + archive into the download folder, extracts it
    // and starts `program` from it. True when the program started (and the
    // host was told to end the program).
    bool DownloadAndStart(const UpdateSources& sources, const std::wstring& base,
                          const std::wstring& archive, const std::wstring& program);

    UpdateHost& m_host;
    Clock& m_clock;
    HttpTransfer m_transfer;
    mutable std::mutex m_lock;
    std::wstring m_serverSoftwareVersion; // under m_lock
    std::wstring m_serverFirmwareVersion; // under m_lock
    bool m_softwareCheckFailed = false;   // under m_lock
};

} // namespace Quillon

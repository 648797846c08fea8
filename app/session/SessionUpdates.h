// The update work beside the main window: the HTTP client made once, the
// window's half of the update host (where updates come from, the upgrade
// marks on the configuration page's update buttons, the download progress
// message) and the update tasks the task runner's hooks call.
//
// Ownership: MainWorkers owns it; it is made after the connection and the
// task runner it refers to. Threads: the tasks run on the task runner's
// thread; Stop comes from the window thread.
#pragma once

#include "app/update/DeviceUpdateHost.h"
#include "app/update/HttpClient.h"
#include "app/update/UpdateTasks.h"

#include <atomic>
#include <memory>

namespace Quillon {

class KeyboardDlg;
struct MainWorkers;

class MainUpdateHost final : public DeviceUpdateHost {
public:
    MainUpdateHost(KeyboardDlg& dlg, MainWorkers& workers);

    // The addresses and installed version of the loaded keyboard definition.
    UpdateSources GetUpdateSources() const override;
    // Badge on the software (250) or firmware (251) update button, set on
    // the window thread.
    void MarkSoftwareUpdate() override;
    void MarkFirmwareUpdate() override;
    // Message 1690 to the main window, wParam 0, lParam = the value.
    void PostDownloadProgress(int value) override;

private:
    KeyboardDlg& m_dlg;
    MainWorkers& m_workers;
};

class UpdateWorkers {
public:
    UpdateWorkers(KeyboardDlg& dlg, MainWorkers& workers);
    UpdateWorkers(const UpdateWorkers&) = delete;
    UpdateWorkers& operator=(const UpdateWorkers&) = delete;

    // Tasks 12 to 16; each does nothing once Stop was called. Task 15
    // without a server firmware version queues task 16 (the firmware tool
    // of the program folder) instead of fetching.
    void CheckSoftwareVersion();
    void CheckFirmwareVersion();
    void DownloadSoftwareUpdate();
    void DownloadFirmwareUpdate();
    void StartFirmwareTool();

    // Whether the server answered a version so far, and whether the last
    // software check got no answer: the update buttons say which.
    bool HasServerSoftwareVersion() const { return !m_tasks.GetServerSoftwareVersion().empty(); }
    bool HasServerFirmwareVersion() const { return !m_tasks.GetServerFirmwareVersion().empty(); }
    bool DidSoftwareCheckFail() const { return m_tasks.DidSoftwareCheckFail(); }

    // Ends a running transfer at once and keeps later update tasks from
    // starting one, so the task runner can stop without waiting for the
    // network.
    void Stop();

private:
    template <typename Task> void Run(Task task);

    std::unique_ptr<HttpClient> m_client;
    MainUpdateHost m_host;
    UpdateTasks m_tasks;
    std::atomic<bool> m_stopped{false};
};

} // namespace Quillon

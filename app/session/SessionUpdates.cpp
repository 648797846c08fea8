#include "app/ui/UpdateWorkers.h"

#include "app/device/HidDeviceManager.h"
#include "app/device/TaskPoster.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainWorkers.h"
#include "app/update/CurlHttpClient.h"
#include "toolkit/device/UpgradeButton.h"

namespace Quillon {

namespace {

constexpr unsigned kSoftwareUpdateId = 250;
constexpr unsigned kFirmwareUpdateId = 251;
// The upgrade button's status while it offers an update.
constexpr int kUpdateAvailable = 1;

// Marks the button on the window thread; the window outlives the work it
// has posted to itself.
void MarkButton(KeyboardDlg& dlg, unsigned id) {
    dlg.PostToUi([&dlg, id] {
        if (auto* button = dynamic_cast<VellumUI::UpgradeButton*>(dlg.GetControl(id))) {
            button->SetUpgradeStatus(kUpdateAvailable);
        }
    });
}

} // namespace

MainUpdateHost::MainUpdateHost(KeyboardDlg& dlg, MainWorkers& workers)
    : DeviceUpdateHost(HidDeviceManager::Instance(), workers.connection, workers.runner),
      m_dlg(dlg), m_workers(workers) {}

UpdateSources MainUpdateHost::GetUpdateSources() const {
    return UpdateSourcesFrom(m_workers.definition);
}

void MainUpdateHost::MarkSoftwareUpdate() {
    MarkButton(m_dlg, kSoftwareUpdateId);
}

void MainUpdateHost::MarkFirmwareUpdate() {
    MarkButton(m_dlg, kFirmwareUpdateId);
}

void MainUpdateHost::PostDownloadProgress(int value) {
    m_dlg.PostMessage(KeyboardDlg::kMsgTrayCallback, 0, value);
}

UpdateWorkers::UpdateWorkers(KeyboardDlg& dlg, MainWorkers& workers)
    : m_client(CreateHttpClient()), m_host(dlg, workers), m_tasks(m_host, *m_client) {}

template <typename Task> void UpdateWorkers::Run(Task task) {
    if (!m_stopped.load()) {
        task();
    }
}

void UpdateWorkers::CheckSoftwareVersion() {
    Run([this] { m_tasks.CheckSoftwareVersion(); });
}

void UpdateWorkers::CheckFirmwareVersion() {
    Run([this] { m_tasks.CheckFirmwareVersion(); });
}

// An archive is named after the version the server answered; before any
// answer there is nothing to fetch.
void UpdateWorkers::DownloadSoftwareUpdate() {
    Run([this] {
        if (!m_tasks.GetServerSoftwareVersion().empty()) {
            m_tasks.DownloadSoftwareUpdate();
        }
    });
}

// Without a firmware version from the server (offline, or no answer yet)
// there is no archive to fetch; the firmware tool that ships in the program
// folder is offered instead: task 16 starts it when the layout names one
// that is there, and does nothing otherwise.
void UpdateWorkers::DownloadFirmwareUpdate() {
    Run([this] {
        if (!m_tasks.GetServerFirmwareVersion().empty()) {
            m_tasks.DownloadFirmwareUpdate();
        } else {
            m_host.QueueTask(kTaskFirmwareTool);
        }
    });
}

void UpdateWorkers::StartFirmwareTool() {
    Run([this] { m_tasks.StartFirmwareTool(); });
}

void UpdateWorkers::Stop() {
    m_stopped.store(true);
    m_tasks.StopTransfer();
}

} // namespace Quillon

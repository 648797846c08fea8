#include "app/session/SessionUpdates.h"

#include "app/device/HidDeviceManager.h"
#include "app/device/TaskPoster.h"
#include "app/session/KeyboardSession.h"
#include "app/update/CurlHttpClient.h"

namespace Quillon {

SessionUpdateHost::SessionUpdateHost(KeyboardSession& session)
    : DeviceUpdateHost(HidDeviceManager::Instance(), session.GetConnection(), session.GetRunner()),
      m_session(session) {}

UpdateSources SessionUpdateHost::GetUpdateSources() const {
    return UpdateSourcesFrom(m_session.GetDefinition());
}

void SessionUpdateHost::MarkSoftwareUpdate() {
    m_session.TellUpdateAvailable(SessionListener::Update::Software);
}

void SessionUpdateHost::MarkFirmwareUpdate() {
    m_session.TellUpdateAvailable(SessionListener::Update::Firmware);
}

void SessionUpdateHost::PostDownloadProgress(int value) {
    m_session.TellDownloadProgress(value);
}

SessionUpdates::SessionUpdates(KeyboardSession& session)
    : m_client(CreateHttpClient()), m_host(session), m_tasks(m_host, *m_client) {}

template <typename Task> void SessionUpdates::Run(Task task) {
    if (!m_stopped.load()) {
        task();
    }
}

void SessionUpdates::CheckSoftwareVersion() {
    Run([this] { m_tasks.CheckSoftwareVersion(); });
}

void SessionUpdates::CheckFirmwareVersion() {
    Run([this] { m_tasks.CheckFirmwareVersion(); });
}

// An archive is named after the version the server answered; before any
// answer there is nothing to fetch.
void SessionUpdates::DownloadSoftwareUpdate() {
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
void SessionUpdates::DownloadFirmwareUpdate() {
    Run([this] {
        if (!m_tasks.GetServerFirmwareVersion().empty()) {
            m_tasks.DownloadFirmwareUpdate();
        } else {
            m_host.QueueTask(kTaskFirmwareTool);
        }
    });
}

void SessionUpdates::StartFirmwareTool() {
    Run([this] { m_tasks.StartFirmwareTool(); });
}

void SessionUpdates::Stop() {
    m_stopped.store(true);
    m_tasks.StopTransfer();
}

} // namespace Quillon

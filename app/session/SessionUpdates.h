// The update work of a keyboard session: the HTTP client made once, the
// session's half of the update host (where updates come from; an offered
// update and the download progress reach the session's listeners) and the
// update tasks the task runner's hooks call.
//
// Ownership: the session owns it; it is made after the connection and the
// task runner it refers to. Threads: the tasks run on the task runner's
// thread; Stop comes from the UI thread.
#pragma once

#include "app/update/DeviceUpdateHost.h"
#include "app/update/HttpClient.h"
#include "app/update/UpdateTasks.h"

#include <atomic>
#include <memory>

namespace Quillon {

class KeyboardSession;

class SessionUpdateHost final : public DeviceUpdateHost {
public:
    explicit SessionUpdateHost(KeyboardSession& session);

    // The addresses and installed version of the loaded keyboard definition.
    UpdateSources GetUpdateSources() const override;
    // The listeners hear of an offered update and of the progress.
    void MarkSoftwareUpdate() override;
    void MarkFirmwareUpdate() override;
    void PostDownloadProgress(int value) override;

private:
    KeyboardSession& m_session;
};

class SessionUpdates {
public:
    explicit SessionUpdates(KeyboardSession& session);
    SessionUpdates(const SessionUpdates&) = delete;
    SessionUpdates& operator=(const SessionUpdates&) = delete;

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
    SessionUpdateHost m_host;
    UpdateTasks m_tasks;
    std::atomic<bool> m_stopped{false};
};

} // namespace Quillon

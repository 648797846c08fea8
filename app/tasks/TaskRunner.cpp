/*
 * Runs queued device tasks and macros on its base class's worker thread, one task per pass.
 * PostTask and PostMacro append under their own mutexes and then call Wake. IsIdle reads both
 * queues and the host's light state, so the base class can block the thread when there is nothing
 * to do. Each RunPass peeks the front task and runs its first step; only when the connection gate
 * is open does it disable the window, run the second step and enable the window again, and then it
 * pops the task. With the queue empty the pass streams live key colours, then plays one queued
 * macro unless it already returned at the gate or with no device open. Until SetDevice is called,
 * passes do nothing.
 */
#include "app/tasks/TaskRunner.h"

#include "app/device/DeviceFamily.h"

namespace Quillon {

// Host, definition and clock are held as references, so each must outlive the runner.
TaskRunner::TaskRunner(TaskRunnerHost& host, const KeyboardDef& definition, Clock& clock)
    : m_host(host), m_definition(definition), m_clock(clock) {}

TaskRunner::~TaskRunner() {
    // The passes use this object's members: the thread must end first.
    StopAndJoin();
}

// Until this is called, RunPass returns at once and IsIdle reports idle, so posted tasks just wait
// in the queue.
void TaskRunner::SetDevice(DeviceConnection& connection, KeyboardProtocol& protocol) {
    m_connection = &connection;
    m_protocol = &protocol;
}

namespace {

// The four codes whose second step writes to the keyboard; only these capture the page state when
// they are queued.
bool WritesToTheDevice(int code) {
    return code == kTaskWriteKeys || code == kTaskWriteLighting || code == kTaskWriteKeyColours ||
           code == kTaskFactoryReset;
}

} // namespace

void TaskRunner::PostTask(int code) {
    Queued task{code, {}};
    if (m_protocol != nullptr && WritesToTheDevice(code)) {
        // The capture runs on the posting thread at queue time, so a page change after posting
        // does not change what is written. With no protocol set yet, a write is queued with a
        // default state.
        task.state = m_protocol->CapturePageState();
    }
    {
        std::lock_guard lock(m_taskLock);
        m_tasks.push_back(task);
    }
    // Wake comes after the task is in the queue, so the IsIdle check that the wake triggers
    // already sees it.
    Wake();
}

void TaskRunner::PostMacro(int macro_id) {
    {
        std::lock_guard lock(m_macroLock);
        m_macros.push_back(macro_id);
    }
    // The macro is queued before Wake for the same reason as in PostTask.
    Wake();
}

// Each mutex is released before the next one is taken, so the two are never held together. The
// host is asked only when both queues are empty.
bool TaskRunner::IsIdle() const {
    {
        std::lock_guard lock(m_taskLock);
        if (!m_tasks.empty()) {
            return false;
        }
    }
    {
        std::lock_guard lock(m_macroLock);
        if (!m_macros.empty()) {
            return false;
        }
    }
    // With no device wired or none open there is nothing to stream, so the runner counts as idle
    // even if the light page is showing.
    return m_connection == nullptr || m_protocol == nullptr || !m_connection->IsDeviceOpen() ||
           !IsStreamingLiveColours(m_host.GetLiveColourState());
}

std::vector<int> TaskRunner::GetPendingTasks() const {
    std::lock_guard lock(m_taskLock);
    std::vector<int> codes;
    for (const Queued& task : m_tasks) {
        codes.push_back(task.code);
    }
    return codes;
}

// Copies the front task under the lock, so the task runs without the lock held while staying
// visible to GetPendingTasks.
bool TaskRunner::FrontTask(Queued& task) const {
    std::lock_guard lock(m_taskLock);
    if (m_tasks.empty()) {
        return false;
    }
    task = m_tasks.front();
    return true;
}

// Only RunPass removes tasks, and posting only appends at the back, so this removes the task
// FrontTask returned in the same pass.
void TaskRunner::PopTask() {
    std::lock_guard lock(m_taskLock);
    if (!m_tasks.empty()) {
        m_tasks.pop_front();
    }
}

// Reading and removing happen in one locked step, so each macro is played once.
bool TaskRunner::PopMacro(int& macro_id) {
    std::lock_guard lock(m_macroLock);
    if (m_macros.empty()) {
        return false;
    }
    macro_id = m_macros.front();
    m_macros.pop_front();
    return true;
}

void TaskRunner::RunPass() {
    // The steady clock's sleeps are already fine-grained on Linux: there is
    // no timer resolution to raise around a pass.
    if (m_connection == nullptr || m_protocol == nullptr) {
        return; // not wired to the device yet: tasks wait in the queue
    }
    Queued task;
    if (FrontTask(task)) {
        // The task stays queued while it runs.
        RunFirstStep(task.code);
        // The gate is still closed after the first step, for example when a scan found no
        // keyboard. The task is dropped without its second step, and this pass streams no colours
        // and plays no macro.
        if (!m_connection->IsGateOpen()) {
            PopTask();
            return;
        }
        m_host.EnableMainWindow(false);
        RunSecondStep(task);
        // The window is enabled again even for the second-step cases that return early, such as
        // page refresh and the update tasks.
        m_host.EnableMainWindow(true);
        PopTask();
    }
    // Also after a task that emptied the queue: the live colours keep
    // flowing in the same pass.
    if (!FrontTask(task)) {
        if (!m_connection->IsDeviceOpen()) {
            return;
        }
        UpdateLiveColours();
    }
    int macro_id = 0;
    // A pass plays at most one macro.
    if (PopMacro(macro_id)) {
        m_host.PlayMacro(macro_id);
    }
}

void TaskRunner::RunFirstStep(int code) {
    switch (code) {
    case kTaskFirstConnection:
        // Only the first kTaskFirstConnection scans and starts the visualizer. Later ones skip
        // this step but still pass through the gate and its disable/enable wrapper.
        if (m_firstConnectionDone) {
            return;
        }
        m_firstConnectionDone = true;
        m_connection->ScanDevices();
        m_connection->UpdateConnectionState();
        m_host.StartMusicVisualizer();
        break;
    case kTaskDeviceArrived:
    case kTaskDeviceRemoved:
        m_connection->ScanDevices();
        m_connection->UpdateConnectionState();
        break;
    // The software version check runs before the gate, so it works with no keyboard connected.
    case kTaskSoftwareVersion:
        m_host.RunUpdateTask(code);
        break;
    default:
        break;
    }
}

void TaskRunner::RunSecondStep(const Queued& task) {
    // The write cases keep `wrote` true, the default case clears it, and the cases that return
    // skip the dialog and the delay entirely.
    bool wrote = true;
    switch (task.code) {
    case kTaskRefreshPages:
        m_host.RefreshPages(m_definition.page_flags);
        return;
    case kTaskWriteKeys:
        m_protocol->WriteKeyAssignments(task.state);
        break;
    case kTaskWriteLighting:
        m_protocol->WriteLighting(task.state);
        break;
    case kTaskWriteKeyColours:
        m_protocol->WriteCustomKeyColours();
        break;
    case kTaskFactoryReset:
        m_protocol->FactoryReset(task.state);
        break;
    case kTaskFirmwareVersion:
    case kTaskSoftwareUpdate:
    case kTaskFirmwareDownload:
    case kTaskFirmwareTool:
        m_host.RunUpdateTask(task.code);
        return;
    default:
        wrote = false; // the other codes only pass through the gate
        break;
    }
    if (wrote) {
        m_host.CloseBusyDialog();
        // The window is still disabled during this sleep, which goes through the injected clock so
        // tests can record it, for example as 100.
        m_clock.SleepMs(kAfterWriteDelayMs);
    }
}

// All four must hold: a visible window, the light page shown, a device type whose family has key
// colour frames, and the mode's music or screen bit set.
bool TaskRunner::IsStreamingLiveColours(const LiveColourState& light) const {
    return light.window_visible && light.light_page_shown &&
           HasKeyColourFrames(m_definition.current_device_type) &&
           (light.mode_flags & (LightFeature::kMusic | LightFeature::kScreen)) != 0;
}

void TaskRunner::UpdateLiveColours() {
    const LiveColourState light = m_host.GetLiveColourState();
    if (!IsStreamingLiveColours(light)) {
        return;
    }
    // The screen bit picks the screen colour grid; otherwise the music colour table is used.
    m_host.UpdateLiveKeyColours((light.mode_flags & LightFeature::kScreen) != 0);
    // Sent only on cable and when some key is lit.
    m_protocol->StreamKeyColours(m_connection->GetConnectionMode());
}

} // namespace Quillon

#include "app/ui/LightWorkers.h"

#include "app/storage/KeyboardDB.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainWindowState.h"
#include "app/ui/MainWorkers.h"

#include <span>

namespace Quillon {

LightWorkers::LightWorkers(KeyboardDlg& dlg, MainWorkers& workers,
                           std::shared_ptr<AudioService> audio)
    : modes(KeyboardDB::Instance(), workers.definition, *this),
      level(audio, [this](std::span<const std::int16_t> block) { OnMusicLevelBlock(block); }),
      visualizer(audio), screen([] { return CreateX11ScreenSource(); }),
      layers(KeyboardDB::Instance(), workers.definition, visualizer, screen), m_dlg(dlg),
      m_workers(workers) {
    // The music picture and the screen grid only feed the keys of the light
    // page while it is shown: meanwhile neither is computed.
    auto is_seen = [this] {
        const LiveColourState state = m_workers.hosts.GetLiveColourState();
        return state.light_page_shown && state.window_visible;
    };
    visualizer.SetViewerCheck(is_seen);
    screen.SetViewerCheck(is_seen);
}

LightWorkers::~LightWorkers() {
    Stop();
}

void LightWorkers::PostTask(int code) {
    m_held.push_back(code);
}

// The runner keeps a task queued while it runs, also after it has read the
// light record: a front task alone may already be past that read, so a new
// setting then needs a write of its own. Only a task waiting behind it is
// sure to read the newest record.
bool LightWorkers::IsTaskQueueEmpty() const {
    return m_held.empty() && m_workers.runner.GetPendingTasks().size() <= 1;
}

int LightWorkers::GetConnectionMode() const {
    return m_workers.connection.GetConnectionMode();
}

void LightWorkers::ClearLightModeSelected() {
    m_workers.protocol.ClearLightModeSelected();
}

void LightWorkers::FlushTasks(bool wait) {
    if (m_held.empty()) {
        return;
    }
    std::vector<int> tasks;
    tasks.swap(m_held);
    // The writes take the page state along as it is when they are queued:
    // the mode the page logic has just made current.
    MainWindowState& state = m_dlg.GetState();
    state.lightMode = modes.GetCurrentMode();
    state.lightModeFlags = modes.GetFeatureBits();
    // A task dropped at the connection gate never closes the dialog, so it
    // is only shown while a keyboard is connected.
    if (wait && state.connected) {
        m_dlg.QueueTasksAndWait(tasks);
        return;
    }
    for (int code : tasks) {
        m_workers.runner.PostTask(code);
    }
}

void LightWorkers::OnMusicLevelBlock(std::span<const std::int16_t> block) {
    // The music effect stays selected while another tab is shown; the
    // keyboard then hears nothing of the music.
    if (m_dlg.GetState().lightPageShown) {
        m_workers.protocol.SendMusicLevel(block);
    }
}

void LightWorkers::StartAudioCapture() {
    level.Start();
}

void LightWorkers::StopAudioCapture() {
    level.Stop();
}

void LightWorkers::StartMusicVisualizer() {
    visualizer.StartVisualizer();
}

void LightWorkers::Stop() {
    level.Stop();
    screen.Stop();
    visualizer.Stop();
}

} // namespace Quillon

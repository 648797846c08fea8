#include "app/session/SessionLight.h"

#include "app/session/KeyboardSession.h"
#include "app/storage/KeyboardDB.h"

#include <span>

namespace Quillon {

SessionLight::SessionLight(KeyboardSession& session, std::shared_ptr<AudioService> audio)
    : modes(KeyboardDB::Instance(), session.GetDefinition(), *this),
      level(audio, [this](std::span<const std::int16_t> block) { OnMusicLevelBlock(block); }),
      visualizer(audio), screen([] { return CreateX11ScreenSource(); }),
      layers(KeyboardDB::Instance(), session.GetDefinition(), visualizer, screen),
      m_session(session) {
    // The music picture and the screen grid only feed the keys of the light
    // page while it is shown: meanwhile neither is computed.
    auto is_seen = [this] {
        const LiveColourState state = m_session.GetLiveColourState();
        return state.light_page_shown && state.window_visible;
    };
    visualizer.SetViewerCheck(is_seen);
    screen.SetViewerCheck(is_seen);
}

SessionLight::~SessionLight() {
    Stop();
}

void SessionLight::PostTask(int code) {
    m_held.push_back(code);
}

// The runner keeps a task queued while it runs, also after it has read the
// light record: a front task alone may already be past that read, so a new
// setting then needs a write of its own. Only a task waiting behind it is
// sure to read the newest record.
bool SessionLight::IsTaskQueueEmpty() const {
    return m_held.empty() && m_session.GetRunner().GetPendingTasks().size() <= 1;
}

int SessionLight::GetConnectionMode() const {
    return m_session.GetConnection().GetConnectionMode();
}

void SessionLight::ClearLightModeSelected() {
    m_session.GetProtocol().ClearLightModeSelected();
}

std::vector<int> SessionLight::TakeHeldTasks() {
    std::vector<int> tasks;
    tasks.swap(m_held);
    return tasks;
}

void SessionLight::FlushTasks() {
    for (int code : TakeHeldTasks()) {
        m_session.PostTask(code);
    }
}

void SessionLight::OnMusicLevelBlock(std::span<const std::int16_t> block) {
    // The music effect stays selected while another tab is shown; the
    // keyboard then hears nothing of the music.
    if (m_session.IsLightPageShown()) {
        m_session.GetProtocol().SendMusicLevel(block);
    }
}

void SessionLight::StartAudioCapture() {
    level.Start();
}

void SessionLight::StopAudioCapture() {
    level.Stop();
}

void SessionLight::StartMusicVisualizer() {
    visualizer.StartVisualizer();
}

void SessionLight::Stop() {
    level.Stop();
    screen.Stop();
    visualizer.Stop();
}

} // namespace Quillon

// The light work of a keyboard session: the light page's logic with its side
// of the task queue, the audio service, the music level capture (family B
// keyboards), the spectrum visualizer and the screen light with the music
// layers (family A keyboards). Owned by the session, made after the
// connection and the protocol, stopped before them.
//
// Device writes the logic asks for are held until its user takes them
// (TakeHeldTasks), so the window can open its busy dialog before a task that
// finishes at once looks for it.
//
// Threads: the LightModesHost calls and TakeHeldTasks on the UI thread; the
// capture, render and screen threads are the libraries' own.
#pragma once

#include "app/lighting/AudioCapture.h"
#include "app/lighting/LightModes.h"
#include "app/lighting/MusicLayers.h"
#include "app/lighting/MusicLevel.h"
#include "app/lighting/ScreenLight.h"
#include "app/lighting/Visualizer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Quillon {

class KeyboardSession;

class SessionLight final : public LightModesHost {
public:
    SessionLight(KeyboardSession& session, std::shared_ptr<AudioService> audio);
    ~SessionLight() override;
    SessionLight(const SessionLight&) = delete;
    SessionLight& operator=(const SessionLight&) = delete;

    // LightModesHost (UI thread).
    void PostTask(int code) override;
    bool IsTaskQueueEmpty() const override;
    int GetConnectionMode() const override;
    void ClearLightModeSelected() override;

    // The device writes held since the last call, in order. UI thread.
    std::vector<int> TakeHeldTasks();
    // Queues the held writes without waiting for them. UI thread.
    void FlushTasks();

    // A block of the level capture: a music level report while the light
    // page is current (the protocol adds the music effect's own condition).
    // Capture thread.
    void OnMusicLevelBlock(std::span<const std::int16_t> block);

    // The level capture runs for the whole run; without a sound server it
    // stays off quietly.
    void StartAudioCapture();
    void StopAudioCapture();
    // Task 1: the spectrum visualizer's render thread (once).
    void StartMusicVisualizer();
    // Ends every thread of the light work. Safe to call twice.
    void Stop();

    LightModes modes;
    MusicLevelCapture level;
    Visualizer visualizer;
    ScreenLight screen;
    MusicLayers layers;

private:
    KeyboardSession& m_session;
    std::vector<int> m_held;
};

} // namespace Quillon

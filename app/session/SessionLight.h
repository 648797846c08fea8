// What the light page runs beside the window: the light page's logic with
// its side of the task queue, the audio service, the music level capture
// (family B keyboards), the spectrum visualizer and the screen light with
// the music layers (family A keyboards). Owned by MainWorkers, made after
// the connection and the protocol, stopped before them.
//
// Device writes the page logic asks for are held until the page has opened
// its busy dialog, so a task that finishes at once still finds the dialog to
// close.
//
// Threads: the LightModesHost calls and FlushTasks on the window thread;
// the capture, render and screen threads are the libraries' own.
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

class KeyboardDlg;
struct MainWorkers;

class LightWorkers final : public LightModesHost {
public:
    LightWorkers(KeyboardDlg& dlg, MainWorkers& workers, std::shared_ptr<AudioService> audio);
    ~LightWorkers() override;
    LightWorkers(const LightWorkers&) = delete;
    LightWorkers& operator=(const LightWorkers&) = delete;

    // LightModesHost (window thread).
    void PostTask(int code) override;
    bool IsTaskQueueEmpty() const override;
    int GetConnectionMode() const override;
    void ClearLightModeSelected() override;

    // Queues the device writes held since the last call; with `wait`, shows
    // the busy dialog until the task runner closes it. Window thread.
    void FlushTasks(bool wait);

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
    KeyboardDlg& m_dlg;
    MainWorkers& m_workers;
    std::vector<int> m_held;
};

} // namespace Quillon

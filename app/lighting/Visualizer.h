// The spectrum path of the music effects (keyboards of device types below
// 200): a render thread that, about every 15 ms while the display is on,
// takes the float sound captured since its last pass, updates the spectrum,
// paints the foreground and background layers and composes the output
// picture. Two output pictures alternate: the render thread writes one while
// the other is published, and the task runner's idle step samples the
// published one for the keys.
//
// Ownership: the main window owns it; StartVisualizer starts it once and the
// destructor stops and joins the render thread. Threads: settings are atomics
// any thread may set; a frame reads them once at its start, so a change never
// mixes into a frame in progress. The capture stream is used by the render
// thread only: StartCapture asks it to open a new one before its next frame.
// Default output changes are followed inside the audio back end.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/lighting/AudioCapture.h"
#include "app/lighting/LightWorker.h"
#include "app/lighting/MusicBands.h"
#include "app/lighting/MusicPicture.h"

namespace Quillon {

class Visualizer {
public:
    static constexpr int kFrameMs = 15;
    static constexpr int kIdleMs = 500;
    static constexpr double kStartGain = 270.0;

    // `audio` may be null: the pictures then show silence.
    explicit Visualizer(std::shared_ptr<AudioService> audio);
    ~Visualizer();
    Visualizer(const Visualizer&) = delete;
    Visualizer& operator=(const Visualizer&) = delete;

    // Opens capture, sets the starting settings and starts the render thread
    // with the display off. Only the first call acts.
    void StartVisualizer();
    // Stops and joins the render thread.
    void Stop();
    // A new capture stream before the next frame (after a layer load).
    void StartCapture();
    void SetDisplay(bool on);
    // Asked before each frame: while it answers false (the light page is not
    // shown, the window is hidden) the render thread idles as if the display
    // were off, looking again every idle period or at the next SetDisplay.
    // Called on the render thread.
    void SetViewerCheck(std::function<bool()> is_seen);
    bool IsDisplayOn() const { return m_worker.IsOn(); }
    bool IsRunning() const { return m_worker.IsRunning(); }

    // One frame: capture, spectrum, layers, composition, swap, hue. The
    // render thread calls it; tests and benchmarks call it directly on a
    // visualizer that was not started.
    void RenderFrame();

    // Calls `reader` with the published picture; the render thread does not
    // swap meanwhile. Any thread.
    void ReadPublished(const std::function<void(const MusicPicture&)>& reader) const;

    Spectrum& GetSpectrum() { return *m_spectrum; }
    double GetHue() const { return m_hue; }

    // Layer settings (the music layer's values once one is loaded).
    std::atomic<int> foreground_type{LayerKind::kRainbow};
    std::atomic<int> background_type{LayerKind::kBlack};
    std::atomic<int> background_brightness{100};
    std::atomic<double> hue_speed{500.0};

private:
    void DrainCapture();

    std::shared_ptr<AudioService> m_audio;
    std::unique_ptr<Spectrum> m_spectrum;
    LayerPainter m_painter;
    std::unique_ptr<MusicPicture> m_foreground;
    std::unique_ptr<MusicPicture> m_background;
    std::unique_ptr<MusicPicture> m_outputs[2];
    int m_published = 0; // under m_pictureLock
    mutable std::mutex m_pictureLock;

    // Render thread only.
    std::unique_ptr<AudioStream> m_stream;
    std::vector<float> m_block;
    std::atomic<bool> m_reopen{false};
    std::atomic<double> m_hue{0.0};

    bool m_started = false; // window thread
    // Last: its thread ends before the fields it uses go.
    LightWorker m_worker{std::chrono::milliseconds(kIdleMs)};
};

} // namespace Quillon

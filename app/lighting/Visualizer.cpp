/*
 * Runs the music visualizer's frames. StartVisualizer resets the spectrum and layer settings once
 * and hands RenderFrame to a LightWorker that repeats it about every kFrameMs, with a second
 * callback that drops the capture stream. Each frame reads the float sound captured since the last
 * one, updates the spectrum, paints the layers with one hue and composes into the output picture
 * that is not published. The frame then flips m_published under m_pictureLock, the lock
 * ReadPublished also holds.
 */
#include "app/lighting/Visualizer.h"

#include <chrono>

namespace Quillon {

namespace {

constexpr double kFullTurn = 360.0;
// One second of stereo float sound at 48 kHz: what a frame can receive
// without the block growing.
constexpr std::size_t kBlockReserve = 96000;

} // namespace

Visualizer::Visualizer(std::shared_ptr<AudioService> audio)
    : m_audio(std::move(audio)), m_spectrum(std::make_unique<Spectrum>()),
      m_foreground(std::make_unique<MusicPicture>()),
      m_background(std::make_unique<MusicPicture>()), m_outputs{std::make_unique<MusicPicture>(),
                                                                std::make_unique<MusicPicture>()} {
    // Blank pictures, so ReadPublished before the first frame hands out black.
    m_foreground->fill(0);
    m_background->fill(0);
    m_outputs[0]->fill(0);
    m_outputs[1]->fill(0);
    m_block.reserve(kBlockReserve);
}

Visualizer::~Visualizer() {
    Stop();
}

void Visualizer::StartVisualizer() {
    if (m_started) {
        return;
    }
    m_started = true;
    Spectrum& spectrum = *m_spectrum;
    spectrum.gain = kStartGain;
    spectrum.window = Spectrum::kHann;
    spectrum.decay = 80;
    spectrum.smoothing = Spectrum::kMovingAverage;
    spectrum.smoothing_width = 8;
    spectrum.display_factor = 1.0;
    spectrum.Clear();
    m_hue = 0.0;
    hue_speed = 500.0;
    foreground_type = LayerKind::kRainbow;
    background_type = LayerKind::kBlack;
    background_brightness = 100;
    // Makes the first frame open the stream on the render thread, the only thread that uses it.
    m_reopen = true;
    m_worker.SetOn(false);
    m_worker.Start(
        [this] {
            RenderFrame();
            // The next deadline counts from the end of this frame, so a frame taking 5 ms gives a
            // period of about 20 ms.
            return LightWorker::Clock::now() + std::chrono::milliseconds(kFrameMs);
        },
        [this] { m_stream.reset(); });
}

void Visualizer::Stop() {
    m_worker.Stop();
}

void Visualizer::StartCapture() {
    m_reopen = true;
}

void Visualizer::SetDisplay(bool on) {
    m_worker.SetOn(on);
}

void Visualizer::SetViewerCheck(std::function<bool()> is_seen) {
    m_worker.SetViewerCheck(std::move(is_seen));
}

void Visualizer::DrainCapture() {
    // exchange clears the request in one step; a StartCapture arriving after it sets the flag
    // again, and the next frame reopens once more.
    if (m_reopen.exchange(false)) {
        m_stream.reset();
        if (m_audio != nullptr) {
            m_stream = m_audio->OpenStream(SampleFormat::Float32);
        }
    }
    // Cleared every frame, so without a stream the spectrum gets an empty block.
    m_block.clear();
    if (m_stream != nullptr && !m_stream->Read(m_block)) {
        // The server went away: no draining until capture is started anew.
        m_stream.reset();
    }
}

void Visualizer::RenderFrame() {
    // The settings of this frame.
    const int foreground = foreground_type;
    const int background = background_type;
    const int brightness = background_brightness;

    DrainCapture();
    m_spectrum->Update(m_block);

    double hue = m_hue;
    // Wraps the hue: a stored 362 starts this frame at 0, a stored -3 at 360.
    if (hue >= kFullTurn) {
        hue = 0.0;
    } else if (hue < 0.0) {
        hue = kFullTurn;
    }
    m_painter.Paint(*m_background, background, brightness, hue);
    m_painter.Paint(*m_foreground, foreground, 100, hue);

    int write = 0;
    {
        std::lock_guard lock(m_pictureLock);
        write = 1 - m_published;
    }
    LayerPainter::Compose(*m_outputs[write], *m_foreground, *m_background,
                          m_spectrum->GetDisplayed());
    {
        std::lock_guard lock(m_pictureLock);
        m_published = write;
    }
    // With hue_speed 500, the hue advances 5 degrees per frame.
    m_hue = hue + hue_speed / 100.0;
}

void Visualizer::ReadPublished(const std::function<void(const MusicPicture&)>& reader) const {
    std::lock_guard lock(m_pictureLock);
    reader(*m_outputs[m_published]);
}

} // namespace Quillon

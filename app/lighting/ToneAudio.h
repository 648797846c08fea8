// The tone back end of the audio capture: a sine of a set frequency and
// amplitude, stereo, at 48 kHz. Each read hands out a fixed number of frames,
// so what a reader sees does not depend on timing. Amplitude 0 is silence.
// Provides: both sample formats, amplitude and frequency changes at any time.
// Leaves out: device changes (there is one source). The service outlives
// the streams it opens.
#pragma once

#include <atomic>

#include "app/lighting/AudioCapture.h"

namespace Quillon {

class ToneAudioService final : public AudioService {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    // `frames_per_read`: frames each read returns (15 ms of sound by default).
    ToneAudioService(double frequency, double amplitude, int frames_per_read = 720);

    std::unique_ptr<AudioStream> OpenStream(SampleFormat format) override;

    // Amplitude 0..1 of full scale; frequency in Hz. Any thread.
    void SetAmplitude(double amplitude) { m_amplitude = amplitude; }
    void SetFrequency(double frequency) { m_frequency = frequency; }
    double GetAmplitude() const { return m_amplitude; }
    double GetFrequency() const { return m_frequency; }
    int GetFramesPerRead() const { return m_framesPerRead; }

private:
    std::atomic<double> m_frequency;
    std::atomic<double> m_amplitude;
    const int m_framesPerRead;
};

} // namespace Quillon

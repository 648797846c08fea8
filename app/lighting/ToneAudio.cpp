/*
 * Produces a sine tone as an audio service. Each Read generates the service's frames-per-read
 * count of frames, reading the frequency and amplitude from the service on each call, and writes
 * the same value to every channel. Each stream keeps its own phase, so streams opened at different
 * times need not be in step. A Read in the format the stream was not opened with returns false and
 * an empty block.
 */
#include "app/lighting/ToneAudio.h"

#include <cmath>
#include <numbers>

namespace Quillon {

namespace {

constexpr double kInt16Scale = 32767.0;

class ToneStream final : public AudioStream {
public:
    ToneStream(const ToneAudioService& service, SampleFormat format)
        : m_service(service), m_format(format) {}

    bool Read(std::vector<std::int16_t>& block) override {
        block.clear();
        if (m_format != SampleFormat::Int16) {
            return false;
        }
        Generate([&](double value) {
            // A value of 0.5 gives lround(16383.5) = 16384.
            block.push_back(static_cast<std::int16_t>(std::lround(value * kInt16Scale)));
        });
        return true;
    }
    bool Read(std::vector<float>& block) override {
        block.clear();
        if (m_format != SampleFormat::Float32) {
            return false;
        }
        Generate([&](double value) { block.push_back(static_cast<float>(value)); });
        return true;
    }
    int GetChannels() const override { return ToneAudioService::kChannels; }
    int GetRate() const override { return ToneAudioService::kRate; }

private:
    template <class Emit> void Generate(Emit emit) {
        const double amplitude = m_service.GetAmplitude();
        // The phase advance per frame in radians; a frequency of one hundredth of the rate
        // advances by 2π/100, giving one period every 100 frames.
        const double step =
            2.0 * std::numbers::pi * m_service.GetFrequency() / ToneAudioService::kRate;
        for (int frame = 0; frame < m_service.GetFramesPerRead(); ++frame) {
            const double value = amplitude * std::sin(m_phase);
            for (int channel = 0; channel < ToneAudioService::kChannels; ++channel) {
                emit(value);
            }
            // Wrapping keeps the phase in [0, 2π), so it does not grow without bound over long
            // runs.
            m_phase = std::fmod(m_phase + step, 2.0 * std::numbers::pi);
        }
    }

    // The stream only refers to the service, which must outlive every stream it opened.
    const ToneAudioService& m_service;
    const SampleFormat m_format;
    double m_phase = 0.0;
};

} // namespace

ToneAudioService::ToneAudioService(double frequency, double amplitude, int frames_per_read)
    : m_frequency(frequency), m_amplitude(amplitude), m_framesPerRead(frames_per_read) {}

std::unique_ptr<AudioStream> ToneAudioService::OpenStream(SampleFormat format) {
    return std::make_unique<ToneStream>(*this, format);
}

} // namespace Quillon

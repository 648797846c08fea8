// Sound capture for the music effects: what the computer plays, taken from
// the default output's monitor, never from a microphone. Two back ends
// implement it, chosen at run time: PulseAudio (also PipeWire's pulse server)
// and a tone source that generates a sine for tests and the simulator.
//
// A stream collects interleaved samples on the back end's own thread; its
// reader takes whatever arrived since the previous read. The level path reads
// signed 16-bit samples, the spectrum path 32-bit floats in -1..1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillon {

enum class SampleFormat { Int16, Float32 };

class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Replaces `block` with the samples captured since the last read (empty
    // when none arrived). False once the stream has ended for good (the
    // sound server went away); `block` is then empty. A stream of the other
    // sample format answers false.
    virtual bool Read(std::vector<std::int16_t>& block) = 0;
    virtual bool Read(std::vector<float>& block) = 0;
    virtual int GetChannels() const = 0;
    virtual int GetRate() const = 0;
};

class AudioService {
public:
    virtual ~AudioService() = default;
    // A stream on the default output's monitor that follows the default
    // output when the user changes it; null when capture is impossible.
    // Any thread.
    virtual std::unique_ptr<AudioStream> OpenStream(SampleFormat format) = 0;
};

// The PulseAudio back end on `server` (empty: the user's default server), or
// null when no sound server answers. It never starts a server itself.
std::shared_ptr<AudioService> CreatePulseAudioService(const std::string& server = {});

} // namespace Quillon

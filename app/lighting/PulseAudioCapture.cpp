// The PulseAudio back end of the audio capture.
// Provides: recording streams on "@DEFAULT_MONITOR@" (the monitor of the
// default output) in signed 16-bit or float samples, stereo at 48 kHz; a
// server-change subscription that moves every stream to the new default
// output's monitor; a quiet end of every stream when the server goes away.
// Leaves out: microphones and other sources; starting a server.
//
// All PulseAudio calls run under the threaded main loop's lock; its own
// thread runs the callbacks. Samples pass to readers through a small buffer
// per stream under its own mutex, bounded so that a reader that stops reading
// costs no memory.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/lighting/AudioCapture.h"

namespace Quillon {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr const char* kMonitorSource = "@DEFAULT_MONITOR@";
constexpr const char* kClientName = "Quillon";
// Fragment size asked of the server: 10 ms of sound, so that the 15 ms render
// pass and the 33 ms level pass find fresh data.
constexpr pa_usec_t kFragmentUsec = 10000;
// At most one second of sound waits for a reader; older sound is dropped.
constexpr std::size_t kMaxBufferedSeconds = 1;

class PulseCore;

class PulseStream final : public AudioStream {
public:
    PulseStream(std::shared_ptr<PulseCore> core, SampleFormat format);
    ~PulseStream() override;

    bool Read(std::vector<std::int16_t>& block) override {
        return ReadAs(block, SampleFormat::Int16);
    }
    bool Read(std::vector<float>& block) override { return ReadAs(block, SampleFormat::Float32); }
    int GetChannels() const override { return kChannels; }
    int GetRate() const override { return kRate; }

    // Main loop thread, loop locked.
    bool Connect(pa_context* context);
    void Disconnect();

private:
    template <class Sample> bool ReadAs(std::vector<Sample>& block, SampleFormat format);
    static void OnRead(pa_stream* stream, std::size_t bytes, void* self);
    static void OnState(pa_stream* stream, void* self);
    std::size_t MaxBufferedBytes() const;

    std::shared_ptr<PulseCore> m_core;
    const SampleFormat m_format;
    pa_stream* m_stream = nullptr; // loop locked

    std::mutex m_lock;
    std::vector<std::uint8_t> m_pending;
    bool m_ended = false;
};

// The connection to the server: main loop, context and the streams on it.
class PulseCore {
public:
    PulseCore() = default;
    PulseCore(const PulseCore&) = delete;
    PulseCore& operator=(const PulseCore&) = delete;
    ~PulseCore() {
        if (m_loop == nullptr) {
            return;
        }
        pa_threaded_mainloop_stop(m_loop);
        if (m_context != nullptr) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_threaded_mainloop_free(m_loop);
    }

    bool Connect(const std::string& server) {
        m_loop = pa_threaded_mainloop_new();
        if (m_loop == nullptr) {
            return false;
        }
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), kClientName);
        if (m_context == nullptr) {
            return false;
        }
        pa_context_set_state_callback(m_context, &PulseCore::OnContextState, this);
        pa_context_set_subscribe_callback(m_context, &PulseCore::OnEvent, this);
        if (pa_context_connect(m_context, server.empty() ? nullptr : server.c_str(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return false;
        }
        pa_threaded_mainloop_lock(m_loop);
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_unlock(m_loop);
            return false;
        }
        // The state callback signals each change; a refused connection ends
        // in FAILED at once, so this wait is bounded by the server's answer.
        pa_context_state_t state;
        while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY &&
               PA_CONTEXT_IS_GOOD(state)) {
            pa_threaded_mainloop_wait(m_loop);
        }
        const bool ready = state == PA_CONTEXT_READY;
        if (ready) {
            pa_operation_unref(
                pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
            pa_operation_unref(
                pa_context_get_server_info(m_context, &PulseCore::OnServerInfo, this));
        }
        pa_threaded_mainloop_unlock(m_loop);
        return ready;
    }

    // Adds `stream` to the context (any thread).
    bool Attach(PulseStream* stream) {
        pa_threaded_mainloop_lock(m_loop);
        const bool connected = stream->Connect(m_context);
        if (connected) {
            m_streams.push_back(stream);
        }
        pa_threaded_mainloop_unlock(m_loop);
        return connected;
    }
    void Detach(PulseStream* stream) {
        pa_threaded_mainloop_lock(m_loop);
        std::erase(m_streams, stream);
        stream->Disconnect();
        pa_threaded_mainloop_unlock(m_loop);
    }

private:
    static void OnContextState(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PulseCore*>(self)->m_loop, 0);
    }
    static void OnEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t,
                        void* self) {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) {
            pa_operation_unref(pa_context_get_server_info(context, &PulseCore::OnServerInfo, self));
        }
    }
    // The default output changed: "@DEFAULT_MONITOR@" is resolved when a
    // stream connects, so every stream connects anew.
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self) {
        auto* core = static_cast<PulseCore*>(self);
        if (info == nullptr || info->default_sink_name == nullptr) {
            return;
        }
        const std::string sink = info->default_sink_name;
        const bool first = core->m_defaultSink.empty();
        if (sink == core->m_defaultSink) {
            return;
        }
        core->m_defaultSink = sink;
        if (first) {
            return;
        }
        for (PulseStream* stream : core->m_streams) {
            stream->Disconnect();
            stream->Connect(context);
        }
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::vector<PulseStream*> m_streams; // loop locked
    std::string m_defaultSink;           // loop locked
};

PulseStream::PulseStream(std::shared_ptr<PulseCore> core, SampleFormat format)
    : m_core(std::move(core)), m_format(format) {}

PulseStream::~PulseStream() {
    m_core->Detach(this);
}

std::size_t PulseStream::MaxBufferedBytes() const {
    const std::size_t sample =
        m_format == SampleFormat::Int16 ? sizeof(std::int16_t) : sizeof(float);
    return kMaxBufferedSeconds * kRate * kChannels * sample;
}

bool PulseStream::Connect(pa_context* context) {
    pa_sample_spec sampleSpec{};
    sampleSpec.format = m_format == SampleFormat::Int16 ? PA_SAMPLE_S16NE : PA_SAMPLE_FLOAT32NE;
    sampleSpec.rate = kRate;
    sampleSpec.channels = kChannels;
    m_stream = pa_stream_new(context, "music", &sampleSpec, nullptr);
    if (m_stream == nullptr) {
        return false;
    }
    pa_stream_set_read_callback(m_stream, &PulseStream::OnRead, this);
    pa_stream_set_state_callback(m_stream, &PulseStream::OnState, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUsec, &sampleSpec));
    if (pa_stream_connect_record(m_stream, kMonitorSource, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
        Disconnect();
        return false;
    }
    return true;
}

void PulseStream::Disconnect() {
    if (m_stream == nullptr) {
        return;
    }
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseStream::OnRead(pa_stream* stream, std::size_t, void* self) {
    auto* me = static_cast<PulseStream*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0) {
        if (bytes == 0) {
            break; // nothing buffered after all
        }
        {
            std::lock_guard lock(me->m_lock);
            auto& pending = me->m_pending;
            const std::size_t at = pending.size();
            pending.resize(at + bytes);
            if (data != nullptr) {
                std::memcpy(pending.data() + at, data, bytes);
            } else {
                // A hole in the stream is silence.
                std::fill(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end(), 0);
            }
            const std::size_t limit = me->MaxBufferedBytes();
            if (pending.size() > limit) {
                // Whole frames only, so that channels stay in step.
                const std::size_t frame = pa_frame_size(pa_stream_get_sample_spec(stream));
                std::size_t drop = pending.size() - limit;
                drop += (frame - drop % frame) % frame;
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(drop));
            }
        }
        pa_stream_drop(stream);
    }
}

void PulseStream::OnState(pa_stream* stream, void* self) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        auto* me = static_cast<PulseStream*>(self);
        std::lock_guard lock(me->m_lock);
        me->m_ended = true;
    }
}

template <class Sample> bool PulseStream::ReadAs(std::vector<Sample>& block, SampleFormat format) {
    block.clear();
    std::lock_guard lock(m_lock);
    if (format != m_format || m_ended) {
        return false;
    }
    const std::size_t count = m_pending.size() / sizeof(Sample);
    if (count == 0) {
        return true;
    }
    block.resize(count);
    std::memcpy(block.data(), m_pending.data(), count * sizeof(Sample));
    m_pending.erase(m_pending.begin(),
                    m_pending.begin() + static_cast<std::ptrdiff_t>(count * sizeof(Sample)));
    return true;
}

class PulseAudioService final : public AudioService {
public:
    explicit PulseAudioService(std::shared_ptr<PulseCore> core) : m_core(std::move(core)) {}

    std::unique_ptr<AudioStream> OpenStream(SampleFormat format) override {
        auto stream = std::make_unique<PulseStream>(m_core, format);
        if (!m_core->Attach(stream.get())) {
            return nullptr;
        }
        return stream;
    }

private:
    std::shared_ptr<PulseCore> m_core;
};

} // namespace

std::shared_ptr<AudioService> CreatePulseAudioService(const std::string& server) {
    auto core = std::make_shared<PulseCore>();
    if (!core->Connect(server)) {
        return nullptr;
    }
    return std::make_shared<PulseAudioService>(std::move(core));
}

} // namespace Quillon

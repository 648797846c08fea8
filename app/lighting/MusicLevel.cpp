/*
 * Owns a capture thread that opens one 16-bit stream, reads a block, hands it to the handler, then
 * waits out the poll interval or until Stop. A null stream or a failed read ends the thread, which
 * clears m_running, so a later Start joins that thread and launches a new one.
 */
#include "app/lighting/MusicLevel.h"

#include <chrono>
#include <vector>

namespace Quillon {

MusicLevelCapture::MusicLevelCapture(std::shared_ptr<AudioService> audio, BlockHandler handler)
    : m_audio(std::move(audio)), m_handler(std::move(handler)) {}

MusicLevelCapture::~MusicLevelCapture() {
    Stop();
}

bool MusicLevelCapture::Start() {
    if (m_audio == nullptr) {
        return false;
    }
    if (m_thread.joinable()) {
        if (m_running) {
            return true;
        }
        m_thread.join(); // ended on its own: the server went away
    }
    {
        std::lock_guard lock(m_lock);
        m_stop = false;
    }
    m_running = true;
    m_thread = std::thread(&MusicLevelCapture::Run, this);
    return true;
}

void MusicLevelCapture::Stop() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void MusicLevelCapture::SetPollInterval(int ms) {
    if (ms > 0) {
        m_pollMs = ms;
    }
}

void MusicLevelCapture::Run() {
    std::unique_ptr<AudioStream> stream = m_audio->OpenStream(SampleFormat::Int16);
    std::vector<std::int16_t> block;
    std::unique_lock lock(m_lock);
    while (stream != nullptr && !m_stop) {
        lock.unlock();
        const bool alive = stream->Read(block);
        if (alive) {
            m_handler(block);
        }
        lock.lock();
        // A failed read ends the loop without a handler call for that block.
        if (!alive) {
            break;
        }
        // The interval is reread on each pass, so SetPollInterval needs no restart.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_pollMs.load()),
                        [this] { return m_stop; });
    }
    lock.unlock();
    stream.reset();
    m_running = false;
}

} // namespace Quillon

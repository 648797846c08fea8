// The level path of the music effects: a capture thread that, once per poll
// interval, hands the 16-bit sound captured since its previous pass to a
// block handler (the keyboard protocol's SendMusicLevel, which sends a music
// level report while the light page shows a music effect). An empty block
// means no sound arrived.
//
// Ownership: the main window owns it and stops it at shutdown. Threads: Start,
// Stop and SetPollInterval from the window thread; the handler runs on the
// capture thread. Without a sound server the thread ends quietly.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "app/lighting/AudioCapture.h"

namespace Quillon {

class MusicLevelCapture {
public:
    using BlockHandler = std::function<void(std::span<const std::int16_t>)>;
    // Poll intervals the page offers (combo 148), in milliseconds.
    static constexpr int kPollIntervals[] = {33, 66, 99};
    static constexpr int kDefaultPollMs = 33;

    MusicLevelCapture(std::shared_ptr<AudioService> audio, BlockHandler handler);
    ~MusicLevelCapture();
    MusicLevelCapture(const MusicLevelCapture&) = delete;
    MusicLevelCapture& operator=(const MusicLevelCapture&) = delete;

    // Starts the capture thread unless it runs; false without a sound service.
    bool Start();
    // Asks the thread to end and joins it; returns within one handler call.
    void Stop();
    bool IsRunning() const { return m_running; }
    // Takes effect from the next pass; 0 is ignored.
    void SetPollInterval(int ms);
    int GetPollInterval() const { return m_pollMs; }

private:
    void Run();

    std::shared_ptr<AudioService> m_audio;
    BlockHandler m_handler;
    std::atomic<int> m_pollMs{kDefaultPollMs};
    std::atomic<bool> m_running{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false; // under m_lock
    std::thread m_thread;
};

} // namespace Quillon

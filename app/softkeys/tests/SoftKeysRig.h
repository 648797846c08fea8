// Shared pieces of the software key tests: a device that keeps raw frames,
// and a wait for the asynchronous monitor's output on a recording device.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/VirtualDevice.h"

namespace SoftKeysTesting {

using namespace Quillon;

// Keeps every frame written, untranslated.
class FrameLog final : public VirtualDevice {
public:
    bool Open() override { return m_available; }
    void Close() override {}
    bool IsOpen() const override { return m_available; }
    bool WriteFrame(const Frame& frame) override {
        frames.push_back(frame);
        return true;
    }
    bool WriteEvents(const InputEvents&) override { return true; }

    bool m_available = true;
    std::vector<Frame> frames;
};

// Collects the batches a recording device emits, for threads to wait on.
class EventWaiter {
public:
    explicit EventWaiter(RecordingDevice& device) {
        device.SetObserver([this](const InputEvents& batch) {
            std::lock_guard lock(m_lock);
            m_events.insert(m_events.end(), batch.begin(), batch.end());
            m_changed.notify_all();
        });
    }

    // Waits until the events end with `tail` (or two seconds pass); returns
    // and forgets everything gathered.
    InputEvents WaitForTail(const InputEvents& tail) {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(2), [&] {
            return m_events.size() >= tail.size() &&
                   std::equal(tail.begin(), tail.end(), m_events.end() - tail.size());
        });
        InputEvents taken;
        taken.swap(m_events);
        return taken;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    InputEvents m_events;
};

inline InputEvents Press(int code) {
    return {KeyEvent(code, true), SynReport()};
}
inline InputEvents Release(int code) {
    return {KeyEvent(code, false), SynReport()};
}
inline InputEvents Join(std::initializer_list<InputEvents> parts) {
    InputEvents all;
    for (const InputEvents& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace SoftKeysTesting

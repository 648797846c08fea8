// A virtual input device that keeps what is written to it: the events of
// every frame (through the same translation the uinput device uses) and every
// passed-on batch. Used by tests, the benchmark and the simulated program.
// Provides: availability switch (a missing device), the event log, a
// callback per emitted batch. Leaves out: nothing reaches the system.
#pragma once

#include <functional>
#include <mutex>

#include "app/softkeys/VirtualDevice.h"

namespace Quillon {

class RecordingDevice final : public EventDevice {
public:
    // Called on the writing thread, under the device lock, with each batch.
    using Observer = std::function<void(const InputEvents&)>;

    // false makes Open fail, as when the kernel has no uinput.
    void SetAvailable(bool available);
    void SetObserver(Observer observer);

    // Every event emitted so far, oldest first, and its removal.
    InputEvents Events() const;
    InputEvents TakeEvents();

protected:
    bool DoOpen() override;
    void DoClose() override {}
    bool Emit(const InputEvents& events) override;

private:
    mutable std::mutex m_logLock;
    bool m_available = true;
    Observer m_observer;
    InputEvents m_events;
};

} // namespace Quillon

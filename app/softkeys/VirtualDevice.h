// The virtual input device the program writes through: the frames of VHidev
// and, for the key filter, the events it passes on unchanged. Back ends:
// UinputDevice (a uinput device made with libevdev) and RecordingDevice
// (keeps everything written, for tests and the simulator).
//
// Threads: any. Writes are serialised inside the device, so VHidev's frames
// (monitor thread, task runner) and the key filter's pass-through (its reader
// thread) never interleave within one batch of events.
#pragma once

#include <mutex>

#include "app/softkeys/InputEvent.h"
#include "app/softkeys/VirtualFrame.h"

namespace Quillon {

class VirtualDevice {
public:
    virtual ~VirtualDevice() = default;

    // Makes the device available; true when it is (also when it already
    // was, so calling it before every event costs nothing).
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Writes the events of the change `frame` makes to the report state.
    virtual bool WriteFrame(const Frame& frame) = 0;
    // Writes events as they are (the key filter's pass-through), ending with
    // the caller's SYN_REPORT.
    virtual bool WriteEvents(const InputEvents& events) = 0;
};

// The shared part of the back ends: the frame → event translation and the
// lock around each write. A back end only emits finished event batches.
class EventDevice : public VirtualDevice {
public:
    bool Open() final;
    void Close() final;
    bool IsOpen() const final;
    bool WriteFrame(const Frame& frame) final;
    bool WriteEvents(const InputEvents& events) final;

protected:
    // Called under the device lock.
    virtual bool DoOpen() = 0;
    virtual void DoClose() = 0;
    virtual bool Emit(const InputEvents& events) = 0;

private:
    mutable std::mutex m_lock;
    bool m_open = false;
    FrameDiff m_diff;
};

} // namespace Quillon

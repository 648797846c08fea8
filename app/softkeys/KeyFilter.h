// The key filter: it withholds the keys of its intercept table from the
// system and reports their presses and releases; every other event of the
// keyboard reaches the system unchanged. Back ends: EvdevKeyFilter (an
// exclusive grab of the keyboard's event devices, passing the rest on through
// the virtual device) and SimKeyFilter (keys injected by tests and the
// simulator).
//
// A recording mode serves macro recording: every key event goes to the
// recorder and nothing else sees it, whatever the table holds.
//
// Threads: the control calls come from the window thread or the task runner;
// WaitKeyEvent from the monitor thread; CancelWait from whoever stops the
// monitor; the recorder is called on the filter's reading thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "app/softkeys/FilterSafety.h"
#include "app/softkeys/InterceptTable.h"

namespace Quillon {

// One key event seen while recording.
struct RecordedKey {
    int key_code = 0;   // HID usage, or the media key code 232..249; 0 = unknown key
    int evdev_code = 0; // the evdev key code as read
    bool pressed = false;
    std::int64_t time_us = 0; // monotonic time of the event
};
using KeyRecorder = std::function<void(const RecordedKey&)>;
// Told once, on the filter's own thread, that it gave the keyboard back by
// itself (FilterSafety.h).
using ReleaseHandler = std::function<void(KeyboardRelease)>;

class KeyFilter {
public:
    virtual ~KeyFilter() = default;

    // Opens the filter; false when it is not available (then every control
    // call fails and no key is withheld).
    virtual bool Open() = 0;
    // Releases the keyboard: no key is withheld afterwards.
    virtual void Close() = 0;
    // Replaces the intercept table (see InterceptTable.h).
    virtual bool SetInterceptTable(const std::uint8_t* table, std::size_t length) = 0;
    // Finds the keyboard's input anew (after each table load; the keyboard
    // may have been plugged in since the last one).
    virtual bool AttachDevices() = 0;
    // Starts withholding the table's keys on the attached input.
    virtual bool Activate() = 0;

    // Blocks until a withheld key is pressed or released, or until
    // CancelWait. Events are kept in order until they are taken.
    virtual bool WaitKeyEvent(KeyEventRecord& record) = 0;
    // Ends the current wait, or the next one when none is pending.
    virtual void CancelWait() = 0;

    // Recording mode: `recorder` receives every key event and the system and
    // the monitor see none. An empty recorder ends the mode.
    virtual bool SetRecorder(KeyRecorder recorder) = 0;

    // After the panic chord or a stall the filter has let the keyboard go,
    // released what it held, and stays off: Activate and recording fail
    // until the user turns it on again (Resume) or the program starts
    // again. Set the handler before Activate.
    virtual void SetReleaseHandler(ReleaseHandler handler) = 0;
    virtual bool IsReleased() const = 0;
    // The user turns the filter on again after a release: the table stays
    // as it was and the next Activate takes the keyboard. False while a
    // stalled reader has not come back (the keyboard then stays free).
    virtual bool Resume() = 0;
};

// The part the back ends share: the table, the event queue and the recorder.
// A back end hands each key event it reads to OfferKey and passes the event
// on to the system only when OfferKey returns false.
class KeyFilterBase : public KeyFilter {
public:
    // Events kept for the monitor at most; older ones go first when it
    // falls this far behind.
    static constexpr std::size_t kMaxQueuedEvents = 1024;

    bool SetInterceptTable(const std::uint8_t* table, std::size_t length) override;
    bool WaitKeyEvent(KeyEventRecord& record) override;
    void CancelWait() override;
    bool SetRecorder(KeyRecorder recorder) override;
    void SetReleaseHandler(ReleaseHandler handler) override;
    bool IsReleased() const override { return m_released.load(); }

    bool IsIntercepted(int key_code) const;
    bool IsRecording() const;

protected:
    // True when the event is withheld (queued for the monitor, or given to
    // the recorder).
    bool OfferKey(int key_code, int evdev_code, bool pressed, std::int64_t time_us);
    // Drops the events the monitor has not taken (the filter closed).
    void ClearQueue();
    // Marks the filter released and tells the handler; false (nothing done)
    // when it already was.
    bool MarkReleased(KeyboardRelease why);
    // Ends a release (Resume); the back end has stopped what it ran.
    void ClearReleased() { m_released = false; }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    InterceptSet m_table;
    std::deque<KeyEventRecord> m_queue;
    bool m_cancel = false;
    KeyRecorder m_recorder;
    // Its own lock: a stall may be the main lock held forever.
    std::mutex m_handlerLock;
    ReleaseHandler m_releaseHandler;
    std::atomic<bool> m_released{false};
};

} // namespace Quillon

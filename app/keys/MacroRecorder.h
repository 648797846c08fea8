// Recording macro steps from key events. A key source (the evdev reader in
// its record-everything mode, or the program window's own key events when
// that reader is not available) turns each event into a MacroKeyEvent
// shaped like a low-level keyboard hook's record and hands it to the
// recorder, which folds auto-repeat, ignores media keys, names the key and
// appends a step with the delay of the chosen mode.
//
// The recorder belongs to the macro page and runs on the UI thread: a source
// that reads on another thread posts its events there. The evdev reader's
// record mode hands over the evdev code, the pressed flag and a monotonic
// time: MacroKeyEventFromEvdev(code, pressed) and Record(event, time in ms).
// The window fallback calls OnMacroKey, which stamps events with the wall
// clock. One recording uses one of the two time scales. The step list it
// appends to is the page's (MacroList::EditSteps) and must outlive a
// recording.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/storage/Records.h"

namespace Quillon {

// Window messages of key events, as the hook reports them.
inline constexpr int kMsgKeyDown = 256;
inline constexpr int kMsgKeyUp = 257;
inline constexpr int kMsgSysKeyDown = 260;
inline constexpr int kMsgSysKeyUp = 261;
// Hook record flags: extended key, and released.
inline constexpr unsigned kKeyFlagExtended = 0x01;
inline constexpr unsigned kKeyFlagReleased = 0x80;
// Longest delay a recording measures; longer pauses (and a clock set back)
// give this.
inline constexpr int kMaxRecordedDelayMs = 31000;

struct MacroKeyEvent {
    int message = 0;     // kMsgKeyDown, kMsgKeyUp, kMsgSysKeyDown or kMsgSysKeyUp
    int virtual_key = 0; // Windows virtual-key code
    int scan_code = 0;   // set-1 scan code without the E0 prefix
    unsigned flags = 0;  // kKeyFlagExtended, kKeyFlagReleased
};

// Takes the events of a key source. Returns true when the event is to be
// swallowed (kept from other programs).
class MacroKeySink {
public:
    virtual ~MacroKeySink() = default;
    virtual bool OnMacroKey(const MacroKeyEvent& event) = 0;
};

// An evdev key event (code from linux/input-event-codes.h, value 0 release,
// 1 press, 2 auto-repeat) as a hook record; false for keys without a
// virtual-key code.
bool MacroKeyEventFromEvdev(int evdevCode, int value, MacroKeyEvent& event);
// A key message of the program's window: wParam is the virtual-key code,
// lParam's key data the scan code (0 when the platform cannot tell) and the
// extended flag. With them the keypad is told from the navigation keys and
// the right-hand modifiers from the left-hand ones.
bool MacroKeyEventFromWindow(int message, int virtualKey, int scanCode, bool extended,
                             MacroKeyEvent& event);

// The name a recorded step shows for a virtual-key code.
std::wstring MacroKeyName(int virtualKey);
// Media and browser keys (166..183) are never recorded.
bool IsMediaVirtualKey(int virtualKey);

// Wall-clock milliseconds, the recorder's time scale.
std::int64_t WallClockMs();

class MacroRecorder final : public MacroKeySink {
public:
    // What a recorded event changed in the step list, for the page to mirror.
    struct Outcome {
        int delay_row = -1;    // row whose delay was set (UpdateDelayTime), -1 none
        bool appended = false; // a row was appended at the end
    };

    // Starts appending to `steps` (rows already there stay). `delayMode` and
    // `fixedDelay` as MacroList's settings.
    void Start(std::vector<MacroRecordInfo>& steps, int macroId, int delayMode, int fixedDelay);
    void Stop();
    bool IsRecording() const { return m_steps != nullptr; }

    // The hook's answer, with the event time in wall-clock milliseconds.
    // Every key event is swallowed while recording.
    Outcome Record(const MacroKeyEvent& event, std::int64_t nowMs);
    // MacroKeySink: Record at WallClockMs(), then tells the change handler.
    bool OnMacroKey(const MacroKeyEvent& event) override;
    // Called after each event a key source delivered that changed the list.
    void SetOnChange(std::function<void(const Outcome&)> handler) {
        m_onChange = std::move(handler);
    }

private:
    void Append(bool pressed, int code, std::int64_t nowMs, Outcome& outcome);

    std::vector<MacroRecordInfo>* m_steps = nullptr; // not owned; set while recording
    int m_macroId = 0;
    int m_delayMode = 1;
    int m_fixedDelay = 10;
    std::int64_t m_lastEventMs = 0; // 0: no event yet
    std::set<int> m_held;           // codes currently down
    std::function<void(const Outcome&)> m_onChange;
};

} // namespace Quillon

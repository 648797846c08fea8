// What playing a macro means: the steps turned into key presses and releases
// with a pause after each, repeated play_times times with every key released
// before the first repetition and after each one. The output is an interface
// the virtual input device implements; tests record it.
//
// PlayMacro runs on the task runner; it reads the database through its lock
// and blocks the calling thread for the pauses (MacroOutput::Pause).
#pragma once

#include <vector>

#include "app/storage/KeyboardDB.h"

namespace Quillon {

// Every step waits at least this long after it.
inline constexpr int kMinStepDelayMs = 5;
// Longest delay an edited step may have; stored delays beyond it (from a
// file) are played as this.
inline constexpr int kMaxStepDelayMs = 99999;
// play_times is kept within these limits.
inline constexpr int kMinPlayTimes = 1;
inline constexpr int kMaxPlayTimes = 99;

class MacroOutput {
public:
    virtual ~MacroOutput() = default;
    // Keyboard usage (HID usage page 7) down or up.
    virtual void SendKey(int usage, bool pressed) = 0;
    // One of the keyboard's media and browser codes 232..249 down or up.
    virtual void SendConsumerKey(int code, bool pressed) = 0;
    virtual void ReleaseAll() = 0;
    virtual void Pause(int ms) = 0;
};

// One planned event of a repetition.
struct MacroPlaybackEvent {
    int code = 0;          // HID usage, or media code for consumer events
    bool consumer = false; // a media code 232..249
    bool pressed = false;
    int delay_ms = 0; // pause after the event
};

// The events of one repetition of `steps` (record_index order). Steps whose
// virtual-key code has no key still wait their delay.
std::vector<MacroPlaybackEvent> PlanMacroRepetition(const std::vector<MacroRecordInfo>& steps);

// Plays macro `macroId`. Nothing happens for a missing macro or play_times
// below 1; play_times above 99 play 99 times.
void PlayMacro(KeyboardDB& database, int macroId, MacroOutput& output);

// Types a text the way a kind-10 assignment does: the text goes on the
// clipboard, Ctrl+V is pressed (V held for 100 ms), and the clipboard is
// emptied again. An empty text does nothing.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    virtual bool SetText(const std::wstring& text) = 0;
};
void PasteText(const std::wstring& text, ClipboardPort& clipboard, MacroOutput& output);

} // namespace Quillon

/*
 * Turns stored macro steps into HID key events played through a MacroOutput, and types text by
 * pasting it. PlanMacroRepetition maps each step to a key code, marks codes 232..249 for the
 * consumer report and clamps the delay. PlayMacro replans each repetition from freshly read steps
 * and sends every event followed by its pause, with ReleaseAll before the first repetition and
 * after each one. PasteText puts the text on a ClipboardPort and presses Control+V through the
 * same output.
 */
#include "app/keys/MacroPlayback.h"

#include <algorithm>

#include "app/device/KeyCodes.h"

namespace Quillon {

namespace {

// A step of type 2 plays as a press; every other type plays as a release.
constexpr int kStepPressed = 2;
// The keyboard's media and browser codes go to the consumer report.
constexpr int kFirstConsumerCode = 232;
constexpr int kLastConsumerCode = 249;
// HID usages of the paste shortcut's keys: Left Control and V.
constexpr int kUsageLeftControl = 0xE0;
constexpr int kUsageV = 0x19;
// How long V is held while pasting.
constexpr int kPasteHoldMs = 100;

} // namespace

std::vector<MacroPlaybackEvent> PlanMacroRepetition(const std::vector<MacroRecordInfo>& steps) {
    std::vector<MacroPlaybackEvent> events;
    events.reserve(steps.size());
    for (const MacroRecordInfo& step : steps) {
        MacroPlaybackEvent event;
        event.code = KeyCodeFromVirtualKey(step.value);
        // Example: code 240 goes to SendConsumerKey, code 231 to SendKey.
        event.consumer = event.code >= kFirstConsumerCode && event.code <= kLastConsumerCode;
        event.pressed = step.type == kStepPressed;
        // Example: a stored delay of 0 still pauses 5 ms, and 150000 pauses 99999 ms.
        event.delay_ms = std::clamp(step.delay_time, kMinStepDelayMs, kMaxStepDelayMs);
        events.push_back(event);
    }
    return events;
}

void PlayMacro(KeyboardDB& database, int macroId, MacroOutput& output) {
    MacroInfo macro;
    if (!database.GetMacro(macroId, macro) || macro.play_times < kMinPlayTimes) {
        return;
    }
    const int times = std::min(macro.play_times, kMaxPlayTimes);
    output.ReleaseAll();
    for (int repetition = 0; repetition < times; ++repetition) {
        // Read again each time: the steps may have been edited meanwhile.
        std::vector<MacroRecordInfo> steps;
        database.GetMacroRecords(macroId, steps);
        for (const MacroPlaybackEvent& event : PlanMacroRepetition(steps)) {
            if (event.consumer) {
                output.SendConsumerKey(event.code, event.pressed);
            } else if (event.code != 0) {
                output.SendKey(event.code, event.pressed);
            }
            output.Pause(event.delay_ms);
        }
        output.ReleaseAll();
    }
}

void PasteText(const std::wstring& text, ClipboardPort& clipboard, MacroOutput& output) {
    if (text.empty() || !clipboard.SetText(text)) {
        return;
    }
    output.SendKey(kUsageLeftControl, true);
    output.SendKey(kUsageV, true);
    output.Pause(kPasteHoldMs);
    output.SendKey(kUsageV, false);
    output.SendKey(kUsageLeftControl, false);
    // The clipboard is emptied once both keys are up; the result of this call is not checked.
    clipboard.SetText(L"");
}

} // namespace Quillon

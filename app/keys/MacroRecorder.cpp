/*
 * Converts key events from an evdev reader or the program window into hook-style MacroKeyEvent
 * records, and records them as macro steps. Both converters fill in the message, virtual key, scan
 * code and flags; the window converter also turns a generic Shift, Control or Alt into its
 * right-hand code. MacroRecorder::Record maps keypad scan codes to keypad codes, drops media keys,
 * stores generic modifiers as left-hand codes and folds auto-repeat through the set of held codes.
 * Append then adds the step and writes the measured or fixed delay onto the step before it, the
 * pause played after that step. Start must precede recording, and Stop ends it.
 */
#include "app/keys/MacroRecorder.h"

#include <array>
#include <chrono>

#include "app/keys/MacroList.h"

namespace Quillon {

namespace {

// Keypad keys as a non-extended scan code reports them whatever the NumLock
// state: scan code → the keypad's own virtual-key code.
constexpr std::array<std::pair<int, int>, 11> kKeypadScans = {{
    {71, 103},
    {72, 104},
    {73, 105},
    {75, 100},
    {76, 101},
    {77, 102},
    {79, 97},
    {80, 98},
    {81, 99},
    {82, 96},
    {83, 110},
}};
// Extended scan code 28 is the keypad's Enter.
constexpr int kKeypadEnterScan = 28;
// Also the code that kKeyNames names as the keypad's Enter.
constexpr int kKeypadEnterCode = 108;

// The generic modifier codes are stored as their left-hand codes.
constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;
constexpr int kVkLeftShift = 160;
constexpr int kVkLeftControl = 162;
constexpr int kVkLeftMenu = 164;
constexpr int kVkRightShift = 161;
constexpr int kVkRightControl = 163;
constexpr int kVkRightMenu = 165;
// Right Shift is not an extended key: its own scan code tells it.
constexpr int kRightShiftScan = 54;
// Inclusive range of media and browser virtual-key codes that IsMediaVirtualKey tests.
constexpr int kFirstMediaVk = 166;
constexpr int kLastMediaVk = 183;

// One row of the evdev table: the evdev code that is looked up, plus the virtual-key code, scan
// code and extended flag the hook record gets.
struct EvdevKey {
    int evdev;
    int vk;
    int scan;      // set-1 scan code
    bool extended; // the E0-prefixed keys
};

// evdev key codes (linux/input-event-codes.h) of a PC keyboard. For the
// non-extended keys below 89 the evdev code is the set-1 scan code.
constexpr EvdevKey kEvdevKeys[] = {
    {1, 27, 1, false},      {2, '1', 2, false},     {3, '2', 3, false},     {4, '3', 4, false},
    {5, '4', 5, false},     {6, '5', 6, false},     {7, '6', 7, false},     {8, '7', 8, false},
    {9, '8', 9, false},     {10, '9', 10, false},   {11, '0', 11, false},   {12, 189, 12, false},
    {13, 187, 13, false},   {14, 8, 14, false},     {15, 9, 15, false},     {16, 'Q', 16, false},
    {17, 'W', 17, false},   {18, 'E', 18, false},   {19, 'R', 19, false},   {20, 'T', 20, false},
    {21, 'Y', 21, false},   {22, 'U', 22, false},   {23, 'I', 23, false},   {24, 'O', 24, false},
    {25, 'P', 25, false},   {26, 219, 26, false},   {27, 221, 27, false},   {28, 13, 28, false},
    {29, 162, 29, false},   {30, 'A', 30, false},   {31, 'S', 31, false},   {32, 'D', 32, false},
    {33, 'F', 33, false},   {34, 'G', 34, false},   {35, 'H', 35, false},   {36, 'J', 36, false},
    {37, 'K', 37, false},   {38, 'L', 38, false},   {39, 186, 39, false},   {40, 222, 40, false},
    {41, 192, 41, false},   {42, 160, 42, false},   {43, 220, 43, false},   {44, 'Z', 44, false},
    {45, 'X', 45, false},   {46, 'C', 46, false},   {47, 'V', 47, false},   {48, 'B', 48, false},
    {49, 'N', 49, false},   {50, 'M', 50, false},   {51, 188, 51, false},   {52, 190, 52, false},
    {53, 191, 53, false},   {54, 161, 54, false},   {55, 106, 55, false},   {56, 164, 56, false},
    {57, 32, 57, false},    {58, 20, 58, false},    {59, 112, 59, false},   {60, 113, 60, false},
    {61, 114, 61, false},   {62, 115, 62, false},   {63, 116, 63, false},   {64, 117, 64, false},
    {65, 118, 65, false},   {66, 119, 66, false},   {67, 120, 67, false},   {68, 121, 68, false},
    {69, 144, 69, false},   {70, 145, 70, false},   {71, 103, 71, false},   {72, 104, 72, false},
    {73, 105, 73, false},   {74, 109, 74, false},   {75, 100, 75, false},   {76, 101, 76, false},
    {77, 102, 77, false},   {78, 107, 78, false},   {79, 97, 79, false},    {80, 98, 80, false},
    {81, 99, 81, false},    {82, 96, 82, false},    {83, 110, 83, false},   {86, 226, 86, false},
    {87, 122, 87, false},   {88, 123, 88, false},   {96, 13, 28, true},     {97, 163, 29, true},
    {98, 111, 53, true},    {99, 44, 55, true},     {100, 165, 56, true},   {102, 36, 71, true},
    {103, 38, 72, true},    {104, 33, 73, true},    {105, 37, 75, true},    {106, 39, 77, true},
    {107, 35, 79, true},    {108, 40, 80, true},    {109, 34, 81, true},    {110, 45, 82, true},
    {111, 46, 83, true},    {113, 173, 32, true},   {114, 174, 46, true},   {115, 175, 48, true},
    {119, 19, 69, false},   {125, 91, 91, true},    {126, 92, 92, true},    {127, 93, 93, true},
    {128, 169, 104, true},  {140, 183, 33, true},   {155, 180, 108, true},  {156, 171, 102, true},
    {157, 182, 107, true},  {158, 166, 106, true},  {159, 167, 105, true},  {163, 176, 25, true},
    {164, 179, 34, true},   {165, 177, 16, true},   {166, 178, 36, true},   {172, 172, 50, true},
    {173, 168, 103, true},  {183, 124, 100, false}, {184, 125, 101, false}, {185, 126, 102, false},
    {186, 127, 103, false}, {187, 128, 104, false}, {188, 129, 105, false}, {189, 130, 106, false},
    {190, 131, 107, false}, {191, 132, 108, false}, {192, 133, 109, false}, {193, 134, 110, false},
    {194, 135, 118, false}, {217, 170, 101, true},  {226, 181, 109, true},
};

// Key names: the fixed names of the modifiers and media keys, and the others
// as the desktop's key name lookup gives them on a US layout. Letters,
// digits, keypad digits and F-keys are made from their codes.
constexpr std::array<std::pair<int, const wchar_t*>, 69> kKeyNames = {{
    {16, L"Shift"},
    {160, L"Shift"},
    {161, L"RShift"},
    {17, L"Ctrl"},
    {162, L"Ctrl"},
    {163, L"RCtrl"},
    {18, L"Alt"},
    {164, L"Alt"},
    {165, L"RAlt"},
    {19, L"Pause"},
    {44, L"Print Screen"},
    {91, L"Windows"},
    {92, L"RWindows"},
    {93, L"Application"},
    {144, L"Num Lock"},
    {166, L"Web-Backward"},
    {167, L"Web-Forward"},
    {168, L"Web-Refresh"},
    {169, L"Web-Stop"},
    {170, L"Web-Search"},
    {171, L"Web-Favorites"},
    {172, L"Web-Home"},
    {173, L"Vol Mute"},
    {174, L"Vol Down"},
    {175, L"Vol Up"},
    {176, L"Next Track"},
    {177, L"Prev Track"},
    {178, L"Stop"},
    {179, L"Play/Pause"},
    {180, L"EMail"},
    {181, L"Multimedia"},
    {182, L"My Computer"},
    {183, L"Calculator"},
    {8, L"Backspace"},
    {9, L"Tab"},
    {13, L"Enter"},
    {20, L"Caps Lock"},
    {27, L"Esc"},
    {32, L"Space"},
    {33, L"Page Up"},
    {34, L"Page Down"},
    {35, L"End"},
    {36, L"Home"},
    {37, L"Left"},
    {38, L"Up"},
    {39, L"Right"},
    {40, L"Down"},
    {45, L"Insert"},
    {46, L"Delete"},
    {106, L"Num *"},
    {107, L"Num +"},
    {108, L"Num Enter"},
    {109, L"Num -"},
    {110, L"Num Del"},
    {111, L"Num /"},
    {145, L"Scroll Lock"},
    {186, L";"},
    {187, L"="},
    {188, L","},
    {189, L"-"},
    {190, L"."},
    {191, L"/"},
    {192, L"`"},
    {219, L"["},
    {220, L"\\"},
    {221, L"]"},
    {222, L"'"},
    {226, L"\\"},
    {12, L"Num 5"},
}};

// Both the plain and the system key-down messages count as presses.
bool IsPress(int message) {
    return message == kMsgKeyDown || message == kMsgSysKeyDown;
}

bool IsRelease(int message) {
    return message == kMsgKeyUp || message == kMsgSysKeyUp;
}

} // namespace

// Linear search of kEvdevKeys; the first matching row wins. Only value 0 is a release. Values 1
// and 2 both give kMsgKeyDown, so an auto-repeat arrives as another press, which Record drops
// because the key is already held. Example: evdev 97 with value 1 gives kMsgKeyDown, virtual key
// 163, scan 29 and flags 0x01. An unknown code leaves `event` untouched.
bool MacroKeyEventFromEvdev(int evdevCode, int value, MacroKeyEvent& event) {
    for (const EvdevKey& key : kEvdevKeys) {
        if (key.evdev != evdevCode) {
            continue;
        }
        const bool released = value == 0;
        event.message = released ? kMsgKeyUp : kMsgKeyDown;
        event.virtual_key = key.vk;
        event.scan_code = key.scan;
        event.flags = (key.extended ? kKeyFlagExtended : 0u) | (released ? kKeyFlagReleased : 0u);
        return true;
    }
    return false;
}

bool MacroKeyEventFromWindow(int message, int virtualKey, int scanCode, bool extended,
                             MacroKeyEvent& event) {
    // Any message other than the four key messages, and any code of 0 or less, is refused and
    // leaves `event` untouched.
    if ((!IsPress(message) && !IsRelease(message)) || virtualKey <= 0) {
        return false;
    }
    // A window's key message names the generic modifier; its scan code and
    // extended flag tell the right-hand key (without them the generic code
    // stands for the left one).
    if (virtualKey == kVkShift && scanCode == kRightShiftScan) {
        // Example: Shift with scan code 54 becomes 161, while Shift with scan 42 stays 16, which
        // Record later stores as 160.
        virtualKey = kVkRightShift;
    } else if (virtualKey == kVkControl && extended) {
        virtualKey = kVkRightControl;
    } else if (virtualKey == kVkMenu && extended) {
        virtualKey = kVkRightMenu;
    }
    event.message = message;
    event.virtual_key = virtualKey;
    event.scan_code = scanCode;
    // Only the released flag depends on the message, and a system key-up sets it too.
    event.flags = (extended ? kKeyFlagExtended : 0u) | (IsRelease(message) ? kKeyFlagReleased : 0u);
    return true;
}

bool IsMediaVirtualKey(int virtualKey) {
    return virtualKey >= kFirstMediaVk && virtualKey <= kLastMediaVk;
}

// The fixed names are searched first, so a code in kKeyNames never reaches the rules below.
// Examples: 65 gives "A", 99 gives "Num 3", 123 gives "F12". Any other code gives an empty name.
std::wstring MacroKeyName(int virtualKey) {
    for (const auto& [code, name] : kKeyNames) {
        if (code == virtualKey) {
            return name;
        }
    }
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        return std::wstring(1, static_cast<wchar_t>(virtualKey));
    }
    if (virtualKey >= 96 && virtualKey <= 105) {
        return L"Num " + std::to_wstring(virtualKey - 96);
    }
    if (virtualKey >= 112 && virtualKey <= 135) {
        return L"F" + std::to_wstring(virtualKey - 111);
    }
    return {};
}

// Time since the system clock's epoch. This clock can jump, and Append treats a backward jump as
// the longest delay.
std::int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Only kDelayFixed keeps the given fixed delay; other modes store kDefaultFixedDelayMs, which
// Append reads only in fixed mode.
void MacroRecorder::Start(std::vector<MacroRecordInfo>& steps, int macroId, int delayMode,
                          int fixedDelay) {
    m_steps = &steps;
    m_macroId = macroId;
    m_delayMode = delayMode;
    m_fixedDelay = delayMode == kDelayFixed ? fixedDelay : kDefaultFixedDelayMs;
    // 0 marks that no event has happened yet, so the first event of a recording measures no delay.
    m_lastEventMs = 0;
    // Keys still held from an earlier recording must not make this one's
    // first press look like an auto-repeat.
    m_held.clear();
}

// Dropping the pointer ends recording, after which Record returns an empty Outcome and OnMacroKey
// returns false.
void MacroRecorder::Stop() {
    m_steps = nullptr;
    m_lastEventMs = 0;
    m_held.clear();
}

MacroRecorder::Outcome MacroRecorder::Record(const MacroKeyEvent& event, std::int64_t nowMs) {
    Outcome outcome;
    const bool pressed = IsPress(event.message);
    // When not recording, or for any other message, the result is an empty Outcome: delay_row -1
    // and nothing appended.
    if (m_steps == nullptr || (!pressed && !IsRelease(event.message))) {
        return outcome;
    }
    int code = event.virtual_key;
    // For a non-extended key the scan code decides, so a keypad key gives its keypad code whatever
    // virtual key NumLock produced. Example: scan 71 without the extended flag gives 103 even if
    // the virtual key was 36. An extended key with scan 28 is keypad Enter.
    if (!(event.flags & kKeyFlagExtended)) {
        for (const auto& [scan, keypad] : kKeypadScans) {
            if (scan == event.scan_code) {
                code = keypad;
            }
        }
    } else if (event.scan_code == kKeypadEnterScan) {
        code = kKeypadEnterCode;
    }
    // Media keys are not recorded, and a code of 0 or less cannot become a step.
    if (code <= 0 || IsMediaVirtualKey(code)) {
        return outcome;
    }
    // Generic modifiers are stored as their left-hand codes, so a left key recorded from either
    // source gives one code; right-hand keys arrive as their own codes.
    if (code == kVkShift) {
        code = kVkLeftShift;
    } else if (code == kVkControl) {
        code = kVkLeftControl;
    } else if (code == kVkMenu) {
        code = kVkLeftMenu;
    }
    if (pressed) {
        // A press of a key already down is the keyboard's auto-repeat.
        if (!m_held.insert(code).second) {
            return outcome;
        }
    } else {
        // A release of a key that was not held is still recorded, because erasing a missing code
        // does nothing.
        m_held.erase(code);
    }
    Append(pressed, code, nowMs, outcome);
    return outcome;
}

// Measures the time since the previous accepted event and, when the mode yields a nonzero delay,
// writes it onto the last existing step. The current event is then appended as a new step.
void MacroRecorder::Append(bool pressed, int code, std::int64_t nowMs, Outcome& outcome) {
    std::int64_t elapsed = 0;
    if (m_lastEventMs != 0) {
        elapsed = nowMs - m_lastEventMs;
        // The wall clock can be set back: a negative time counts as a long one.
        if (elapsed < 0 || elapsed > kMaxRecordedDelayMs) {
            elapsed = kMaxRecordedDelayMs;
        }
    }
    m_lastEventMs = nowMs;
    int delay = 0;
    // Any mode other than measured or fixed leaves the delay at 0, so no earlier step is changed.
    if (m_delayMode == kDelayMeasured) {
        delay = static_cast<int>(elapsed);
    } else if (m_delayMode == kDelayFixed) {
        delay = m_fixedDelay;
    }
    // With an empty list there is no step to carry the delay, and it is dropped. delay_row names
    // the row whose delay changed.
    if (delay != 0 && !m_steps->empty()) {
        m_steps->back().delay_time = delay;
        outcome.delay_row = static_cast<int>(m_steps->size()) - 1;
    }
    MacroRecordInfo step;
    step.macro_id = m_macroId;
    step.type = pressed ? kStepPressed : kStepReleased;
    // record_index is the row's position at the moment it is appended.
    step.record_index = static_cast<int>(m_steps->size());
    step.value = code;
    step.desc = MacroKeyName(code);
    m_steps->push_back(step);
    outcome.appended = true;
}

// Returns false only when not recording, so every event during a recording is swallowed, even one
// that Record drops. The handler runs only if one is set and a row was appended or a delay was
// written.
bool MacroRecorder::OnMacroKey(const MacroKeyEvent& event) {
    if (!IsRecording()) {
        return false;
    }
    const Outcome outcome = Record(event, WallClockMs());
    if ((outcome.appended || outcome.delay_row >= 0) && m_onChange) {
        m_onChange(outcome);
    }
    return true;
}

} // namespace Quillon

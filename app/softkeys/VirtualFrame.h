// The 64-byte frames the program writes to its virtual input device, and the
// translation of a frame sequence into evdev events.
//
// Frame layout: byte 0 = 0x05; byte 1 = sub-report id; bytes 2..63 = the
// sub-report's data, cut at 62 bytes, rest 0. Sub-reports:
//   1 keyboard: data byte 0 = 0; bytes 1..32 = bitmap of pressed key codes
//     (code u is bit u & 7 of data byte 1 + (u >> 3));
//   2 mouse: data byte 0 = pressed buttons, bit n = button n;
//   3 consumer: the pressed consumer usage, little-endian, 0 = none;
//   4 always zero.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "app/softkeys/InputEvent.h"

namespace Quillon {

inline constexpr std::size_t kFrameSize = 64;
inline constexpr std::uint8_t kFrameMarker = 0x05;
// Data bytes a frame carries after its marker and sub-report id.
inline constexpr std::size_t kFramePayload = kFrameSize - 2;

inline constexpr int kKeyboardReportId = 1;
inline constexpr int kMouseReportId = 2;
inline constexpr int kConsumerReportId = 3;
inline constexpr int kFourthReportId = 4;

inline constexpr std::size_t kKeyboardReportSize = 33;
inline constexpr std::size_t kMouseReportSize = 4;
inline constexpr std::size_t kConsumerReportSize = 2;
inline constexpr std::size_t kFourthReportSize = 2;

using Frame = std::array<std::uint8_t, kFrameSize>;

// The frame for `length` bytes of `data` under `report_id`. Report id 0
// puts the data straight after the marker (at most 63 bytes); any other id
// puts it after the id (at most 62 bytes). Longer data are cut.
Frame BuildFrame(const std::uint8_t* data, std::size_t length, int report_id);

// Turns frames into the evdev events of the change they make: keys of the
// keyboard bitmap, mouse buttons and the consumer key. A frame that changes
// nothing gives no events; one that does gives its key events followed by
// one SYN_REPORT. Frames with other sub-report ids are ignored. Not
// thread-safe: the device that owns it serialises its writes.
class FrameDiff {
public:
    InputEvents Apply(const Frame& frame);
    // Forgets the state, as a newly made device has nothing pressed.
    void Reset();

private:
    void ApplyKeyboard(const Frame& frame, InputEvents& events);
    void ApplyMouse(const Frame& frame, InputEvents& events);
    void ApplyConsumer(const Frame& frame, InputEvents& events);

    std::bitset<256> m_keys;
    std::uint8_t m_buttons = 0;
    int m_consumerKey = 0; // evdev code of the held consumer key, 0 = none
};

} // namespace Quillon

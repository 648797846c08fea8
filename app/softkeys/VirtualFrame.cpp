/*
 * Packs report bytes into frames and decodes frames back into evdev key events by comparing each
 * frame with the state the previous one left. FrameDiff keeps a 256-bit key set, the mouse button
 * byte and the held consumer key. Apply checks the marker, dispatches on the sub-report id and
 * ends any non-empty batch with one SYN_REPORT.
 */
#include "app/softkeys/VirtualFrame.h"

#include <algorithm>

#include "app/softkeys/EvdevCodes.h"

namespace Quillon {

namespace {

// Offset of a sub-report's data in the frame.
constexpr std::size_t kDataOffset = 2;
// The keyboard bitmap follows one leading zero byte of the keyboard report.
constexpr std::size_t kBitmapOffset = kDataOffset + 1;
constexpr int kBitsPerByte = 8;
constexpr int kMouseButtons = 8;

} // namespace

Frame BuildFrame(const std::uint8_t* data, std::size_t length, int report_id) {
    Frame frame{};
    frame[0] = kFrameMarker;
    std::size_t offset = 1;
    // Example: the 33-byte keyboard report under id 1 fills bytes 2..34. Under id 0 the same data
    // would start at byte 1.
    if (report_id != 0) {
        frame[1] = static_cast<std::uint8_t>(report_id);
        offset = kDataOffset;
    }
    if (data != nullptr) {
        // Null data gives a frame with only the marker and id, and every other byte is zero.
        std::copy_n(data, std::min(length, kFrameSize - offset), frame.begin() + offset);
    }
    return frame;
}

InputEvents FrameDiff::Apply(const Frame& frame) {
    InputEvents events;
    if (frame[0] != kFrameMarker) {
        return events;
    }
    switch (frame[1]) {
    case kKeyboardReportId:
        ApplyKeyboard(frame, events);
        break;
    case kMouseReportId:
        ApplyMouse(frame, events);
        break;
    case kConsumerReportId:
        ApplyConsumer(frame, events);
        break;
    default:
        break;
    }
    if (!events.empty()) {
        events.push_back(SynReport());
    }
    return events;
}

void FrameDiff::ApplyKeyboard(const Frame& frame, InputEvents& events) {
    // Code 255 reads byte 3 + 31 = 34, inside the 64-byte frame.
    for (int code = 0; code < static_cast<int>(m_keys.size()); ++code) {
        const std::uint8_t byte =
            frame[kBitmapOffset + static_cast<std::size_t>(code / kBitsPerByte)];
        const bool pressed = ((byte >> (code % kBitsPerByte)) & 1) != 0;
        // The state is updated even when the code has no evdev key, so an unmapped code is not
        // seen as a change on every frame.
        if (pressed == m_keys.test(static_cast<std::size_t>(code))) {
            continue;
        }
        m_keys.set(static_cast<std::size_t>(code), pressed);
        const int evdev = EvdevFromUsage(code);
        if (evdev != 0) {
            events.push_back(KeyEvent(evdev, pressed));
        }
    }
}

void FrameDiff::ApplyMouse(const Frame& frame, InputEvents& events) {
    const std::uint8_t buttons = frame[kDataOffset];
    for (int bit = 0; bit < kMouseButtons; ++bit) {
        const bool pressed = ((buttons >> bit) & 1) != 0;
        // Example: buttons 0x01 and then 0x03 give only the press of bit 1.
        if (pressed != (((m_buttons >> bit) & 1) != 0)) {
            events.push_back(KeyEvent(EvdevFromMouseBit(bit), pressed));
        }
    }
    m_buttons = buttons;
}

void FrameDiff::ApplyConsumer(const Frame& frame, InputEvents& events) {
    const int usage = frame[kDataOffset] | (frame[kDataOffset + 1] << kBitsPerByte);
    const int key = EvdevFromConsumerUsage(usage);
    // A usage with no evdev key maps to 0, so it acts as a release of the held key. The same key
    // again gives no events.
    if (key == m_consumerKey) {
        return;
    }
    // The consumer report holds one usage: a new one replaces the old.
    if (m_consumerKey != 0) {
        events.push_back(KeyEvent(m_consumerKey, false));
    }
    if (key != 0) {
        events.push_back(KeyEvent(key, true));
    }
    m_consumerKey = key;
}

void FrameDiff::Reset() {
    m_keys.reset();
    m_buttons = 0;
    m_consumerKey = 0;
}

} // namespace Quillon

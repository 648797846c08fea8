// The process-wide writer of the virtual input device. It holds the report
// state (keyboard bitmap, mouse buttons, consumer usage) and writes each
// change as one 64-byte frame; the device turns frames into input events.
// Key assignments (key filter monitor), shortcuts and macros (task runner)
// all come through here.
//
// Ownership: Instance() lives until the process ends; the composition root
// gives it its device with SetDevice. Tests make their own objects.
// Threads: any. One lock covers the report state and the frame write, so a
// macro and a remapped key held at the same time both count as held and no
// frame carries a half-changed state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/device/Clock.h"
#include "app/softkeys/VirtualDevice.h"
#include "app/storage/Records.h"

namespace Quillon {

class KeyboardDB;

// Writes one report to the virtual device.
class IVHidevProxy {
public:
    virtual ~IVHidevProxy() = default;
    // Returns non-zero when the frame was written.
    virtual int Send(const std::uint8_t* data, std::size_t length, int report_id) = 0;
};

// Kinds of SendUsage, as assignment rows name them.
inline constexpr int kUsageKeyboard = 7;
inline constexpr int kUsageMouse = 5;
inline constexpr int kUsageConsumer = 12;

// Pause after each step of a built-in shortcut.
inline constexpr int kShortcutStepMs = 10;
// Shortest pause after a macro step.
inline constexpr int kMinMacroStepMs = 5;
// Macro record types.
inline constexpr int kMacroRecordPress = 2;
inline constexpr int kMacroRecordRelease = 3;

class VHidev final : public IVHidevProxy {
public:
    explicit VHidev(std::shared_ptr<VirtualDevice> device = nullptr, Clock& clock = SystemClock());
    VHidev(const VHidev&) = delete;
    VHidev& operator=(const VHidev&) = delete;

    static VHidev& Instance();

    // Replaces the device (composition root, once at start-up).
    void SetDevice(std::shared_ptr<VirtualDevice> device);
    std::shared_ptr<VirtualDevice> GetDevice() const;

    // Makes the virtual device available; true when it is. Cheap when it
    // already is, so every event calls it first and is dropped on false.
    bool LocateVirtualDevice();
    void CloseVirtualDevice();

    int Send(const std::uint8_t* data, std::size_t length, int report_id) override;

    // Kind 7: key code `code` of the keyboard bitmap; kind 5: mouse report bit
    // `code` (< 8; the report is sent either way); kind 12: consumer usage
    // `code`. Other kinds do nothing.
    void SendUsage(int kind, int code, bool pressed);
    // A media key code 232..249 through its consumer usage; other codes send
    // nothing.
    void SendConsumerKey(int key_code, bool pressed);
    // Any key code: media codes as consumer keys, the rest on the bitmap.
    void SendKeyCode(int key_code, bool pressed);
    // A stored mouse button number (1, 2, 3, 7, 8); others send nothing.
    void SendMouseButton(int button_number, bool pressed);
    // Zeroes the four reports and sends them in the order 1, 2, 3, 4.
    void ReleaseAll();

    // Presses the keys of built-in shortcut 1..15 in order and releases them
    // in reverse, pausing after each step. The caller sends ReleaseAll.
    void PlayShortcut(int id);
    // Plays `records` `play_times` times (task runner thread), with ReleaseAll
    // after each repetition; false when the device is missing.
    bool PlayMacroRecords(int play_times, const std::vector<MacroRecordInfo>& records);
    // Reads the macro from the database and plays it.
    bool PlayMacro(int macro_id, KeyboardDB& db);

    // Copies of the report state.
    std::array<std::uint8_t, kKeyboardReportSize> GetKeyboardReport() const;
    std::uint8_t GetMouseButtons() const;
    int GetConsumerUsage() const;

private:
    int SendLocked(int report_id);

    mutable std::mutex m_lock; // report state and frame writes
    std::shared_ptr<VirtualDevice> m_device;
    Clock& m_clock;
    std::array<std::uint8_t, kKeyboardReportSize> m_keyboard{};
    std::array<std::uint8_t, kMouseReportSize> m_mouse{};
    std::array<std::uint8_t, kConsumerReportSize> m_consumer{};
    std::array<std::uint8_t, kFourthReportSize> m_fourth{};
};

} // namespace Quillon

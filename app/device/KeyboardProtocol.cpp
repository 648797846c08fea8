/*
 * Sends every keyboard report, using the current device type to pick family A or B; the
 * family-specific builders live in separate sources. The public entry points read the database and
 * keyboard definition, pack colours and settings into byte buffers, and send them through the HID
 * device manager. Multi-chunk colour uploads hold the manager's sequence lock for the whole loop,
 * so another thread's reports cannot land between chunks. The atomic fields carry settings between
 * the window, task runner and audio threads. The macro slot map is the one member used only by the
 * task runner.
 */
#include "app/device/KeyboardProtocol.h"

#include <algorithm>
#include <cstdlib>

#include "app/device/DeviceFamily.h"
#include "app/device/KeyCodes.h"
#include "common/Log.h"

namespace Quillon {

namespace {

// 07 FF FF m b s 00 o: custom colour set selection.
constexpr std::uint8_t kColourSetCommand = 0xFF;
// 07 23 45 67 89 e k v: live music level.
constexpr std::uint8_t kMusicCommand = 0x23;
constexpr std::array<std::uint8_t, 3> kMusicMagic{0x45, 0x67, 0x89};
// The sample of a block that gives the level, counted from its end.
constexpr std::size_t kMusicSampleFromEnd = 10;
constexpr int kMusicLevelMax = 255;
constexpr double kSensitivityScale = 50.0; // slider value 50 = sensitivity 1.0
// Colour every key shows while music levels are sent.
constexpr std::uint32_t kMusicKeyColour = 0xFFFF00;

// Family A colour uploads.
constexpr std::uint8_t kCustomColoursCommand = 0x8B;
constexpr std::size_t kCustomColourBytes = 600;
constexpr int kCustomColourChunks = 8;
constexpr int kCustomColourLastLength = 20; // 7 × 60 + 20 = 440 bytes sent
constexpr int kCustomColourIndexLimit = 150;
constexpr std::uint8_t kLiveStartCommand = 0xF0;
constexpr std::uint8_t kLiveChunkCommand = 0xF1;
constexpr std::size_t kLiveColourBytes = 600;
constexpr int kLiveChunks = 6;
constexpr int kLiveLastLength = 30; // 5 × 60 + 30 = 330 bytes sent
constexpr int kLiveIndexLimit = 200;
constexpr int kChunkData = 60;
constexpr int kColourChunkDelayMs = 1;
// Keys whose colour value is below this are dark: a frame of only dark keys
// is not streamed.
constexpr std::uint32_t kLitColour = 2;

// A chunk report: command, len, offset low and high, then 60 data bytes.
OutputReport ColourChunk(std::uint8_t command, int length, int offset,
                         const std::vector<std::uint8_t>& data) {
    // Byte 0 stays 0 as the report id. The 16-bit offset goes little-endian: offset 420 gives
    // bytes 0xA4 and 0x01. All 60 data bytes are copied even when `length` is shorter, so `data`
    // must reach offset + 60; every caller's buffer is 600 bytes.
    OutputReport report{};
    report[1] = command;
    report[2] = static_cast<std::uint8_t>(length);
    report[3] = static_cast<std::uint8_t>(offset & 0xFF);
    report[4] = static_cast<std::uint8_t>(offset >> 8);
    std::copy_n(data.begin() + offset, kChunkData, report.begin() + 5);
    return report;
}

} // namespace

// Keeps references only, so the manager, database, definition and host must outlive this object.
KeyboardProtocol::KeyboardProtocol(HidDeviceManager& manager, KeyboardDB& database,
                                   const KeyboardDef& definition, ProtocolHost& host)
    : m_manager(manager), m_database(database), m_definition(definition), m_host(host) {}

bool KeyboardProtocol::IsFamilyA() const {
    return IsFamilyAType(m_definition.current_device_type);
}

bool KeyboardProtocol::IsFamilyB() const {
    return IsFamilyBType(m_definition.current_device_type);
}

// Connection modes 1 and 2 count as wireless; 0 is the cable (see StreamKeyColours).
bool KeyboardProtocol::IsWireless(const PageState& state) {
    return state.connection_mode == 1 || state.connection_mode == 2;
}

Clock& KeyboardProtocol::GetClock() const {
    return m_manager.GetClock();
}

// With an empty table every key maps to index 0, so all keys write the same slot. With a non-empty
// table, codes it lacks give -1, which callers skip.
int KeyboardProtocol::TableIndex(const std::map<int, int>& table, int key_code) {
    if (table.empty()) {
        return 0;
    }
    auto found = table.find(key_code);
    return found == table.end() ? -1 : found->second;
}

// Example: config_func 0x105 has bit 0x100, so the page's option value is sent; with config_func
// 0x005 the byte is 0.
int KeyboardProtocol::LightOption(const LightInfo& light, const PageState& state) {
    return (light.config_func & kOptionFeature) != 0 ? state.light_option : 0;
}

void KeyboardProtocol::WriteKeyAssignments(const PageState& state) {
    if (IsFamilyA()) {
        WriteKeyAssignmentsA(state);
    } else if (IsFamilyB()) {
        WriteKeyAssignmentsB(state);
    }
}

void KeyboardProtocol::WriteLighting(const PageState& state) {
    // Device types of neither family get no report and no log entry.
    if (!IsFamilyA() && !IsFamilyB()) {
        return;
    }
    LightInfo light;
    // A missing light row aborts before anything is sent, so a stale mode is never half-written.
    if (!m_database.GetLight(state.light_profile, state.light_mode, light)) {
        Common::LogInputFault("no stored light settings for profile " +
                              std::to_string(state.light_profile) + ", mode " +
                              std::to_string(state.light_mode) + ": the lighting is not sent");
        return;
    }
    if (IsFamilyA()) {
        WriteLightingA(light, state);
    } else {
        WriteLightingB(light, state);
    }
}

void KeyboardProtocol::FactoryReset(const PageState& state) {
    if (IsFamilyA()) {
        FactoryResetA();
    } else if (IsFamilyB()) {
        FactoryResetB(state);
    } else {
        return;
    }
    // The host refreshes only after a reset was actually sent; other device types return earlier.
    m_host.RefreshAfterFactoryReset();
}

// Reads the stored colours of kCustomKeyLightMode and sends them through WriteKeyColours; its
// failure result is only logged there.
void KeyboardProtocol::WriteCustomKeyColours() {
    std::vector<KeyLightInfo> rows;
    m_database.GetKeyLights(kCustomKeyLightMode, rows);
    std::vector<KeyColour> keys;
    keys.reserve(rows.size());
    for (const KeyLightInfo& row : rows) {
        keys.push_back({row.key_code, static_cast<std::uint32_t>(row.key_rgb)});
    }
    WriteKeyColours(keys);
}

bool KeyboardProtocol::WriteKeyColours(std::span<const KeyColour> keys) {
    // Four bytes per light index: colour bits 0-7, 8-15, 16-23, then 0xFF. Light index 3 with
    // colour 0x0000FF00 fills bytes 12..15 with 00 FF 00 FF. Indexes outside 0..149 would fall
    // past the 600 bytes, so they are dropped.
    std::vector<std::uint8_t> colours(kCustomColourBytes, 0);
    for (const KeyColour& key : keys) {
        const int i = TableIndex(m_definition.light_index_table, key.key_code);
        if (i < 0 || i >= kCustomColourIndexLimit) {
            continue;
        }
        colours[4 * i] = LowByte(static_cast<int>(key.colour));
        colours[4 * i + 1] = LowByte(static_cast<int>(key.colour >> 8));
        colours[4 * i + 2] = LowByte(static_cast<int>(key.colour >> 16));
        colours[4 * i + 3] = 0xFF;
    }
    auto sequence = m_manager.LockSequence();
    for (int j = 0; j < kCustomColourChunks; ++j) {
        const int length = j == kCustomColourChunks - 1 ? kCustomColourLastLength : kChunkData;
        // The 1 ms pause comes before each chunk, including the first. Stopping at the first
        // failed chunk leaves the keyboard with only the earlier chunks.
        GetClock().SleepMs(kColourChunkDelayMs);
        if (!m_manager.WriteReport(
                ColourChunk(kCustomColoursCommand, length, kChunkData * j, colours))) {
            Common::LogDeviceFault("custom key colours: chunk " + std::to_string(j + 1) + " of " +
                                   std::to_string(kCustomColourChunks) +
                                   " not written, the rest is not sent");
            return false;
        }
    }
    return true;
}

void KeyboardProtocol::ApplyCustomColourSet(int colour_set) {
    if (!HasKeyColourFrames(m_definition.current_device_type)) {
        return;
    }
    // Window thread: the page state is read as it is now.
    const PageState state = CapturePageState();
    LightInfo light;
    if (!m_database.GetLight(state.light_profile, state.light_mode, light)) {
        return;
    }
    // The mode byte is light_mode - 1, so light mode 1 goes out as 0. Brightness, speed and option
    // come from the stored light row.
    m_manager.SendFeatureDelayed({kFeatureReportId, kColourSetCommand, 0xFF,
                                  LowByte(state.light_mode - 1), LowByte(light.brightness),
                                  LowByte(light.speed), 0x00, LowByte(LightOption(light, state))});
    std::vector<KeyLightInfo> rows;
    // Colour set n is stored under light mode kCustomKeyLightMode + n. The rows only repaint the
    // light view; this method sends no per-key colours to the keyboard.
    m_database.GetKeyLights(kCustomKeyLightMode + colour_set, rows);
    std::vector<KeyColour> colours;
    for (const KeyLightInfo& row : rows) {
        colours.push_back({row.key_code, static_cast<std::uint32_t>(row.key_rgb)});
    }
    m_host.SetLightViewColours(colours);
}

bool KeyboardProtocol::StreamKeyColours(int connection_mode) {
    // Sent on cable only.
    if (!HasKeyColourFrames(m_definition.current_device_type) || connection_mode != 0) {
        return false;
    }
    const std::vector<KeyColour> keys = m_host.GetLightViewColours();
    // A frame in which every key is below kLitColour (0 or 1) sends nothing and returns false.
    if (std::none_of(keys.begin(), keys.end(),
                     [](const KeyColour& key) { return key.colour >= kLitColour; })) {
        return false;
    }
    // Three bytes per light index, with no fourth 0xFF byte, so indexes 0..199 fill the 600 bytes.
    std::vector<std::uint8_t> colours(kLiveColourBytes, 0);
    for (const KeyColour& key : keys) {
        const int i = TableIndex(m_definition.light_index_table, key.key_code);
        if (i < 0 || i >= kLiveIndexLimit) {
            continue;
        }
        colours[3 * i] = LowByte(static_cast<int>(key.colour));
        colours[3 * i + 1] = LowByte(static_cast<int>(key.colour >> 8));
        colours[3 * i + 2] = LowByte(static_cast<int>(key.colour >> 16));
    }
    auto sequence = m_manager.LockSequence();
    // The keyboard enters its live colour mode once per run.
    if (!m_liveStartSent.exchange(true)) {
        m_manager.WriteReport({0x00, kLiveStartCommand, 0xF4, 0x01});
    }
    for (int j = 0; j < kLiveChunks; ++j) {
        const int length = j == kLiveChunks - 1 ? kLiveLastLength : kChunkData;
        GetClock().SleepMs(kColourChunkDelayMs);
        // The chunks go through the auxiliary write path, while the start report uses WriteReport.
        if (!m_manager.WriteAuxReport(
                ColourChunk(kLiveChunkCommand, length, kChunkData * j, colours))) {
            Common::LogDeviceFault("live key colours: chunk " + std::to_string(j + 1) + " of " +
                                   std::to_string(kLiveChunks) + " not written");
            return false;
        }
    }
    return true;
}

void KeyboardProtocol::SendMusicLevel(std::span<const std::int16_t> block) {
    if (!m_host.IsMusicLevelShown()) {
        return;
    }
    int level = 0;
    // A block shorter than ten samples still sends a report, with level 0. Example: sample -12800
    // gives amplitude 50. At sensitivity 1.5 (slider 75) the level is 75. Amplitude 127 at
    // sensitivity 3.0 would be 381 and is clamped to 255.
    if (block.size() >= kMusicSampleFromEnd) {
        const int sample = block[block.size() - kMusicSampleFromEnd];
        const int amplitude = std::abs(sample) >> 8;
        // Clamped before the conversion: a slider value far past its range
        // must not overflow the int.
        const double scaled = amplitude * m_musicSensitivity.load();
        level = static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(kMusicLevelMax)));
    }
    // Repaints every key in the light view yellow-green before the level report.
    m_host.SetLightViewAllKeys(kMusicKeyColour);
    m_manager.SendFeature({kFeatureReportId, kMusicCommand, kMusicMagic[0], kMusicMagic[1],
                           kMusicMagic[2], LowByte(m_musicEffect.load()),
                           LowByte(m_musicColour.load()), LowByte(level)});
}

void KeyboardProtocol::ClearLightModeSelected() {
    m_lightModeSelected = false;
}

bool KeyboardProtocol::IsLightModeSelected() const {
    return m_lightModeSelected;
}

void KeyboardProtocol::SetMusicSensitivity(int slider_value) {
    // Floating division, so slider 75 gives 1.5 and slider 0 gives 0, which sends level 0 whatever
    // the signal.
    m_musicSensitivity = slider_value / kSensitivityScale;
}

void KeyboardProtocol::SetMusicEffect(int effect) {
    m_musicEffect = effect;
}

void KeyboardProtocol::SetMusicColour(int colour) {
    m_musicColour = colour;
}

int KeyboardProtocol::GetFamilyAMacroSlot(int key_code) const {
    // Filled by UploadMacrosA; keys without a macro or shortcut slot from the last upload give -1.
    auto found = m_familyAMacroSlots.find(key_code);
    return found == m_familyAMacroSlots.end() ? -1 : found->second;
}

} // namespace Quillon

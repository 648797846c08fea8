// The lighting programs' network protocol (the OpenRGB SDK): the 16-byte
// packet header, the packet ids Quillon answers, the controller description
// it sends, and the client requests it reads. All numbers are little-endian.
// Every length and count read from a packet is checked against the bytes
// that are there and against a sane bound before it is used; a decoder
// returns nothing for a packet that does not hold what it claims.
//
// Threads: plain functions and values, used by the server's thread and by
// tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Quillon::Sdk {

// ---- the header ----

inline constexpr std::size_t kHeaderBytes = 16;
inline constexpr std::array<std::uint8_t, 4> kMagic{'O', 'R', 'G', 'B'};
// The largest packet body a client may send. The biggest request Quillon
// reads, a colour for every LED, takes 4 + 2 + 4 × LEDs bytes; this leaves
// room for controllers far larger than a keyboard. A header that claims
// more drops the client before anything is allocated.
inline constexpr std::uint32_t kMaxBodyBytes = 64 * 1024;

// Protocol versions Quillon serves: 0 to 4 (4 adds the zones' segment lists
// and the plugin list; 5 and later add flags and segment editing Quillon
// does not implement).
inline constexpr std::uint32_t kHighestVersion = 4;

// Packet ids (the protocol's NetworkProtocol.h).
enum PacketId : std::uint32_t {
    kRequestControllerCount = 0,
    kRequestControllerData = 1,
    kRequestProtocolVersion = 40,
    kSetClientName = 50,
    kDeviceListUpdated = 100,
    kRequestRescanDevices = 140,
    kRequestProfileList = 150,
    kRequestSaveProfile = 151,
    kRequestLoadProfile = 152,
    kRequestDeleteProfile = 153,
    kRequestPluginList = 200,
    kResizeZone = 1000,
    kUpdateLeds = 1050,
    kUpdateZoneLeds = 1051,
    kUpdateSingleLed = 1052,
    kSetCustomMode = 1100,
    kUpdateMode = 1101,
    kSaveMode = 1102,
};

struct Header {
    std::uint32_t device = 0;
    std::uint32_t id = 0;
    std::uint32_t size = 0;
};

enum class HeaderResult { Ok, Short, BadMagic, Oversize };

// Reads a header from the first 16 bytes: Short when fewer are there,
// BadMagic or Oversize (a body above kMaxBodyBytes) when the client must go.
HeaderResult ParseHeader(std::span<const std::uint8_t> bytes, Header& header);
// A whole packet: the header, then `body`.
std::vector<std::uint8_t> EncodePacket(std::uint32_t device, std::uint32_t id,
                                       std::span<const std::uint8_t> body);

// ---- the controller description ----

// Values of the protocol's RGBController (controller types, mode flags,
// colour modes, directions, zone types).
inline constexpr std::int32_t kDeviceTypeKeyboard = 5;
inline constexpr std::int32_t kZoneTypeMatrix = 2;
inline constexpr std::uint32_t kNoLed = 0xFFFFFFFF; // an empty matrix cell
namespace ModeFlag {
inline constexpr std::uint32_t kSpeed = 1u << 0;
inline constexpr std::uint32_t kDirectionLeftRight = 1u << 1;
inline constexpr std::uint32_t kDirectionUpDown = 1u << 2;
inline constexpr std::uint32_t kBrightness = 1u << 4;
inline constexpr std::uint32_t kPerLedColour = 1u << 5;
inline constexpr std::uint32_t kModeSpecificColour = 1u << 6;
inline constexpr std::uint32_t kRandomColour = 1u << 7;
} // namespace ModeFlag
namespace ColourMode {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kPerLed = 1;
inline constexpr std::uint32_t kModeSpecific = 2;
inline constexpr std::uint32_t kRandom = 3;
} // namespace ColourMode
namespace Direction {
inline constexpr std::uint32_t kLeft = 0;
inline constexpr std::uint32_t kRight = 1;
inline constexpr std::uint32_t kUp = 2;
inline constexpr std::uint32_t kDown = 3;
} // namespace Direction

// Colours travel as 0x00BBGGRR (red in the first byte), as the program
// keeps them.
struct Mode {
    std::string name;
    std::int32_t value = 0;
    std::uint32_t flags = 0;
    std::uint32_t speed_min = 0;
    std::uint32_t speed_max = 0;
    std::uint32_t brightness_min = 0;
    std::uint32_t brightness_max = 0;
    std::uint32_t colours_min = 0;
    std::uint32_t colours_max = 0;
    std::uint32_t speed = 0;
    std::uint32_t brightness = 0;
    std::uint32_t direction = 0;
    std::uint32_t colour_mode = ColourMode::kNone;
    std::vector<std::uint32_t> colours;
    friend bool operator==(const Mode&, const Mode&) = default;
};

// One controller with one matrix zone holding every LED.
struct Controller {
    std::int32_t type = kDeviceTypeKeyboard;
    std::string name;
    std::string vendor;
    std::string description;
    std::string version;
    std::string serial;
    std::string location;
    std::int32_t active_mode = 0;
    std::vector<Mode> modes;
    std::string zone_name;
    std::uint32_t matrix_height = 0;
    std::uint32_t matrix_width = 0;
    std::vector<std::uint32_t> matrix; // height × width LED indexes, row by row
    std::vector<std::string> led_names;
    std::vector<std::uint32_t> led_values;
    std::vector<std::uint32_t> colours; // one per LED
};

// The body of the controller data reply for protocol `version` (0..4):
// its size field, then the description.
std::vector<std::uint8_t> EncodeController(const Controller& controller, std::uint32_t version);
// A reply carrying one 32-bit number (count, version).
std::vector<std::uint8_t> EncodeNumber(std::uint32_t value);
// An empty profile or plugin list.
std::vector<std::uint8_t> EncodeEmptyList();

// ---- client requests ----

// The version in a controller data or version request; 0 when the body is
// empty (protocol 0 sends none).
std::optional<std::uint32_t> DecodeVersion(std::span<const std::uint8_t> body);

struct LedUpdate {
    std::uint32_t zone = 0;  // UpdateZoneLEDs only
    std::uint32_t first = 0; // first LED the colours are for
    std::vector<std::uint32_t> colours;
};
std::optional<LedUpdate> DecodeUpdateLeds(std::span<const std::uint8_t> body);
std::optional<LedUpdate> DecodeUpdateZoneLeds(std::span<const std::uint8_t> body);
std::optional<LedUpdate> DecodeUpdateSingleLed(std::span<const std::uint8_t> body);

struct ModeUpdate {
    std::uint32_t index = 0;
    Mode mode;
};
// UpdateMode and SaveMode, in the layout of protocol `version`.
std::optional<ModeUpdate> DecodeUpdateMode(std::span<const std::uint8_t> body,
                                           std::uint32_t version);
// The body a client sends for UpdateMode (what DecodeUpdateMode reads).
std::vector<std::uint8_t> EncodeUpdateMode(const ModeUpdate& update, std::uint32_t version);
// A text packet's string (the client name): up to the first NUL, at most
// `limit` bytes.
std::string DecodeText(std::span<const std::uint8_t> body, std::size_t limit);

} // namespace Quillon::Sdk

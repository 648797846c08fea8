/*
 * Turns the controller description and replies into little-endian byte vectors and parses the
 * bodies of client requests. Writer appends fields to a byte vector. Reader consumes fields from a
 * span and keeps a sticky failure flag: after one short read, every later read fails and Left()
 * reports 0. That lets each decoder run its whole field sequence and check Ok() and the leftover
 * bytes once at the end. Fields added in later protocol versions are written or read only when the
 * caller's version reaches them, so both sides must agree on the version.
 */
#include "app/openrgb/SdkProtocol.h"

#include <algorithm>
#include <limits>

namespace Quillon::Sdk {

namespace {

// The version that added the vendor string.
constexpr std::uint32_t kVendorVersion = 1;
// The version that added the modes' brightness fields.
constexpr std::uint32_t kBrightnessVersion = 3;
// The version that added the zones' segment lists.
constexpr std::uint32_t kSegmentsVersion = 4;
// Bytes of one colour on the wire (red, green, blue, unused).
constexpr std::size_t kColourBytes = 4;
// The matrix map's height and width fields.
constexpr std::size_t kMatrixHeadBytes = 8;

class Writer {
public:
    void U16(std::uint16_t value) {
        for (int i = 0; i < 2; ++i) {
            // Low byte first: 0x1234 becomes 34 12.
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    void U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    // A length (with the NUL), the bytes and the NUL; texts too long for
    // the length field are cut.
    void Text(const std::string& text) {
        // The cap of 65534 keeps the length plus the NUL within the 16-bit field; "abc" goes out
        // as 04 00, then a b c, then 00.
        const std::size_t length =
            std::min<std::size_t>(text.size(), std::numeric_limits<std::uint16_t>::max() - 1);
        U16(static_cast<std::uint16_t>(length + 1));
        m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + static_cast<long>(length));
        m_bytes.push_back(0);
    }
    void Count(std::size_t count) {
        U16(static_cast<std::uint16_t>(
            std::min<std::size_t>(count, std::numeric_limits<std::uint16_t>::max())));
    }
    void Colours(const std::vector<std::uint32_t>& colours) {
        Count(colours.size());
        // Stops at 65535 colours to match the clamped count, and clears the top byte of each
        // colour.
        for (std::size_t i = 0; i < colours.size() && i < 0xFFFF; ++i) {
            U32(colours[i] & 0x00FFFFFF);
        }
    }
    // Puts the size of everything written (the field included) in front.
    std::vector<std::uint8_t> Sized() {
        Writer out;
        // The size counts its own four bytes: a 10-byte body is sent as 14 followed by the body.
        out.U32(static_cast<std::uint32_t>(m_bytes.size() + 4));
        out.m_bytes.insert(out.m_bytes.end(), m_bytes.begin(), m_bytes.end());
        return std::move(out.m_bytes);
    }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool U16(std::uint16_t& value) {
        if (Left() < 2) {
            return Fail();
        }
        value = static_cast<std::uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool U32(std::uint32_t& value) {
        if (Left() < 4) {
            return Fail();
        }
        value = 0;
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | m_bytes[m_at + static_cast<std::size_t>(i)];
        }
        m_at += 4;
        return true;
    }
    bool I32(std::int32_t& value) {
        std::uint32_t raw = 0;
        if (!U32(raw)) {
            return false;
        }
        value = static_cast<std::int32_t>(raw);
        return true;
    }
    bool Text(std::string& text) {
        std::uint16_t length = 0;
        // The length includes the NUL. A length beyond the bytes left fails, and after an earlier
        // failure Left() is 0, so any nonzero length fails too.
        if (!U16(length) || length > Left()) {
            return Fail();
        }
        const auto* begin = m_bytes.data() + m_at;
        // The text stops at the first NUL inside the field, yet the whole field is skipped, so any
        // bytes after an early NUL are dropped.
        const auto* end = std::find(begin, begin + length, std::uint8_t{0});
        text.assign(begin, end);
        m_at += length;
        return true;
    }
    // A count of colours, each checked against the bytes left first.
    bool Colours(std::vector<std::uint32_t>& colours) {
        std::uint16_t count = 0;
        // Checking count × 4 against the bytes left before resizing does two things. It keeps a
        // claimed count from allocating more than the packet holds, and it lets the unchecked U32
        // calls below succeed.
        if (!U16(count) || count * kColourBytes > Left()) {
            return Fail();
        }
        colours.resize(count);
        for (std::uint32_t& colour : colours) {
            U32(colour);
            colour &= 0x00FFFFFF;
        }
        return true;
    }
    // The leading size field must name exactly the body.
    bool SizeField() {
        std::uint32_t size = 0;
        // Compares against the whole span, including the field's own four bytes, mirroring
        // Writer::Sized.
        return U32(size) && size == m_bytes.size() ? true : Fail();
    }
    std::size_t Left() const { return m_ok ? m_bytes.size() - m_at : 0; }
    bool Ok() const { return m_ok; }

private:
    bool Fail() {
        m_ok = false;
        return false;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// The field order here must match ReadMode exactly; the brightness bounds and the brightness value
// exist only from protocol 3 on.
void WriteMode(Writer& out, const Mode& mode, std::uint32_t version) {
    out.Text(mode.name);
    out.I32(mode.value);
    out.U32(mode.flags);
    out.U32(mode.speed_min);
    out.U32(mode.speed_max);
    if (version >= kBrightnessVersion) {
        out.U32(mode.brightness_min);
        out.U32(mode.brightness_max);
    }
    out.U32(mode.colours_min);
    out.U32(mode.colours_max);
    out.U32(mode.speed);
    if (version >= kBrightnessVersion) {
        out.U32(mode.brightness);
    }
    out.U32(mode.direction);
    out.U32(mode.colour_mode);
    out.Colours(mode.colours);
}

// A read after a failure leaves its field untouched and fails again, so the single Ok() check at
// the end covers the whole mode.
bool ReadMode(Reader& in, Mode& mode, std::uint32_t version) {
    in.Text(mode.name);
    in.I32(mode.value);
    in.U32(mode.flags);
    in.U32(mode.speed_min);
    in.U32(mode.speed_max);
    if (version >= kBrightnessVersion) {
        in.U32(mode.brightness_min);
        in.U32(mode.brightness_max);
    }
    in.U32(mode.colours_min);
    in.U32(mode.colours_max);
    in.U32(mode.speed);
    if (version >= kBrightnessVersion) {
        in.U32(mode.brightness);
    }
    in.U32(mode.direction);
    in.U32(mode.colour_mode);
    in.Colours(mode.colours);
    return in.Ok();
}

void WriteZone(Writer& out, const Controller& controller, std::uint32_t version) {
    const auto leds = static_cast<std::uint32_t>(controller.led_names.size());
    out.Text(controller.zone_name);
    out.I32(kZoneTypeMatrix);
    // The LED count goes out as the zone's size, minimum and maximum alike.
    out.U32(leds); // a keyboard's zone cannot be resized
    out.U32(leds);
    out.U32(leds);
    const std::size_t cells =
        static_cast<std::size_t>(controller.matrix_height) * controller.matrix_width;
    const bool has_matrix = cells > 0 && controller.matrix.size() == cells;
    // The map's length field covers the height, the width and one 32-bit LED index per cell: a 6 ×
    // 22 matrix gives 8 + 4 × 132 = 536 bytes.
    const std::size_t matrix_bytes = kMatrixHeadBytes + 4 * cells;
    // A missing or mis-sized matrix, or one whose length would overflow the 16-bit field, is sent
    // with a zero length and no map bytes.
    if (has_matrix && matrix_bytes <= std::numeric_limits<std::uint16_t>::max()) {
        out.U16(static_cast<std::uint16_t>(matrix_bytes));
        out.U32(controller.matrix_height);
        out.U32(controller.matrix_width);
        for (std::uint32_t cell : controller.matrix) {
            out.U32(cell);
        }
    } else {
        out.U16(0);
    }
    if (version >= kSegmentsVersion) {
        out.U16(0); // no segments
    }
}

} // namespace

// Short is tested first so the caller can wait for more bytes; only then is the magic compared.
HeaderResult ParseHeader(std::span<const std::uint8_t> bytes, Header& header) {
    if (bytes.size() < kHeaderBytes) {
        return HeaderResult::Short;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        return HeaderResult::BadMagic;
    }
    // The Reader sees exactly the 12 bytes after the magic, which the size check above guarantees,
    // so its reads cannot fail.
    Reader in(bytes.subspan(kMagic.size(), kHeaderBytes - kMagic.size()));
    in.U32(header.device);
    in.U32(header.id);
    in.U32(header.size);
    // The header is filled in even when Oversize is returned, so the caller can report the claimed
    // size.
    return header.size > kMaxBodyBytes ? HeaderResult::Oversize : HeaderResult::Ok;
}

std::vector<std::uint8_t> EncodePacket(std::uint32_t device, std::uint32_t id,
                                       std::span<const std::uint8_t> body) {
    Writer out;
    out.Bytes().assign(kMagic.begin(), kMagic.end());
    out.U32(device);
    out.U32(id);
    out.U32(static_cast<std::uint32_t>(body.size()));
    out.Bytes().insert(out.Bytes().end(), body.begin(), body.end());
    return std::move(out.Bytes());
}

std::vector<std::uint8_t> EncodeController(const Controller& controller, std::uint32_t version) {
    Writer out;
    // Fields follow the controller layout in order; the vendor text is present only from protocol
    // 1 on.
    out.I32(controller.type);
    out.Text(controller.name);
    if (version >= kVendorVersion) {
        out.Text(controller.vendor);
    }
    out.Text(controller.description);
    out.Text(controller.version);
    out.Text(controller.serial);
    out.Text(controller.location);
    out.Count(controller.modes.size());
    out.I32(controller.active_mode);
    for (const Mode& mode : controller.modes) {
        WriteMode(out, mode, version);
    }
    out.U16(1); // one zone
    WriteZone(out, controller, version);
    out.Count(controller.led_names.size());
    for (std::size_t i = 0; i < controller.led_names.size(); ++i) {
        out.Text(controller.led_names[i]);
        // An LED without a value in led_values is sent with value 0, so the two lists need not be
        // the same length.
        out.U32(i < controller.led_values.size() ? controller.led_values[i] : 0);
    }
    out.Colours(controller.colours);
    return out.Sized();
}

std::vector<std::uint8_t> EncodeNumber(std::uint32_t value) {
    Writer out;
    out.U32(value);
    // No size field: the reply body is exactly four bytes.
    return std::move(out.Bytes());
}

std::vector<std::uint8_t> EncodeEmptyList() {
    Writer out;
    // An empty list is its size field followed by a zero count: 06 00 00 00 00 00.
    out.U16(0);
    return out.Sized();
}

std::optional<std::uint32_t> DecodeVersion(std::span<const std::uint8_t> body) {
    if (body.empty()) {
        return 0;
    }
    Reader in(body);
    std::uint32_t version = 0;
    // Anything but exactly four bytes is rejected, including trailing bytes after the number.
    if (!in.U32(version) || in.Left() != 0) {
        return std::nullopt;
    }
    return version;
}

std::optional<LedUpdate> DecodeUpdateLeds(std::span<const std::uint8_t> body) {
    Reader in(body);
    LedUpdate update;
    // Each step is a no-op once an earlier one has failed; the single check below catches any
    // failure and any trailing bytes.
    in.SizeField();
    in.Colours(update.colours);
    if (!in.Ok() || in.Left() != 0) {
        return std::nullopt;
    }
    return update;
}

std::optional<LedUpdate> DecodeUpdateZoneLeds(std::span<const std::uint8_t> body) {
    Reader in(body);
    LedUpdate update;
    in.SizeField();
    in.U32(update.zone);
    in.Colours(update.colours);
    if (!in.Ok() || in.Left() != 0) {
        return std::nullopt;
    }
    return update;
}

std::optional<LedUpdate> DecodeUpdateSingleLed(std::span<const std::uint8_t> body) {
    Reader in(body);
    LedUpdate update;
    std::uint32_t colour = 0;
    // This request has no size field: it holds exactly an LED index and one colour, eight bytes in
    // all.
    in.U32(update.first);
    in.U32(colour);
    if (!in.Ok() || in.Left() != 0) {
        return std::nullopt;
    }
    update.colours.push_back(colour & 0x00FFFFFF);
    return update;
}

std::optional<ModeUpdate> DecodeUpdateMode(std::span<const std::uint8_t> body,
                                           std::uint32_t version) {
    Reader in(body);
    ModeUpdate update;
    in.SizeField();
    in.U32(update.index);
    // ReadMode's result already covers the size field and index reads, since a failure there makes
    // every later read fail.
    if (!ReadMode(in, update.mode, version) || in.Left() != 0) {
        return std::nullopt;
    }
    return update;
}

std::vector<std::uint8_t> EncodeUpdateMode(const ModeUpdate& update, std::uint32_t version) {
    Writer out;
    out.U32(update.index);
    WriteMode(out, update.mode, version);
    return out.Sized();
}

std::string DecodeText(std::span<const std::uint8_t> body, std::size_t limit) {
    const std::size_t length = std::min(body.size(), limit);
    // Only the first limit bytes are searched; if none of them is a NUL, the text is cut at limit.
    const auto end = std::find(body.begin(), body.begin() + static_cast<long>(length), 0);
    return std::string(body.begin(), end);
}

} // namespace Quillon::Sdk

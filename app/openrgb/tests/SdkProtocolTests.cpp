// The packet codec: the header's checks, the controller description's
// layout per protocol version, and the client requests' bounds.
#include "app/openrgb/SdkProtocol.h"

#include <gtest/gtest.h>

namespace Quillon::Sdk {
namespace {

// Packs a value as four little-endian bytes, low byte first: 0x00112233 becomes 33 22 11 00.
std::vector<std::uint8_t> Le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Concatenates the parts in the order given, so the tests can build bodies field by field.
std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Builds a two-mode description whose 1×3 matrix has an empty middle cell (kNoLed) between LEDs 0
// and 1. The size checks below are derived from its vendor length and its mode count.
Controller TwoKeyController() {
    Controller c;
    c.name = "Q400-RGB PT";
    c.vendor = "Corvane";
    c.description = "keyboard";
    c.version = "1.05";
    c.location = "HID: /dev/hidraw0";
    Mode wave;
    wave.name = "Wave";
    wave.value = 1;
    wave.flags = ModeFlag::kSpeed | ModeFlag::kBrightness;
    wave.speed_min = 1;
    wave.speed_max = 4;
    wave.speed = 3;
    Mode direct;
    direct.name = "Direct";
    direct.colour_mode = ColourMode::kPerLed;
    c.modes = {wave, direct};
    c.zone_name = "Keyboard";
    c.matrix_height = 1;
    c.matrix_width = 3;
    c.matrix = {0, kNoLed, 1};
    c.led_names = {"Esc", "F1"};
    c.led_values = {0x29, 0x3A};
    c.colours = {0x0000FF, 0x00FF00};
    return c;
}

// The 16-byte header is four magic bytes and three 32-bit fields: device, id and body size. A bad
// magic or a size over kMaxBodyBytes is rejected before any body is read.
TEST(SdkProtocol, HeaderIsCheckedBeforeItsSizeIsTrusted) {
    Header header;
    const auto ok = EncodePacket(3, kUpdateLeds, std::vector<std::uint8_t>(5, 0));
    EXPECT_EQ(ParseHeader(ok, header), HeaderResult::Ok);
    EXPECT_EQ(header.device, 3u);
    EXPECT_EQ(header.id, kUpdateLeds);
    EXPECT_EQ(header.size, 5u);

    // Fifteen bytes are one short of the 16-byte header, so the result is Short, not BadMagic.
    EXPECT_EQ(ParseHeader(std::span(ok).first(15), header), HeaderResult::Short);
    auto wrong = ok;
    wrong[0] = 'X';
    EXPECT_EQ(ParseHeader(wrong, header), HeaderResult::BadMagic);
    // A body of 4 GB is refused from the header alone.
    const auto huge = Join({{'O', 'R', 'G', 'B'}, Le32(0), Le32(kUpdateLeds), Le32(0xFFFFFFFF)});
    EXPECT_EQ(ParseHeader(huge, header), HeaderResult::Oversize);
    // A size of exactly kMaxBodyBytes passes, so the limit is inclusive; the server tests drop
    // kMaxBodyBytes + 1.
    const auto limit =
        Join({{'O', 'R', 'G', 'B'}, Le32(0), Le32(kUpdateLeds), Le32(kMaxBodyBytes)});
    EXPECT_EQ(ParseHeader(limit, header), HeaderResult::Ok);
}

// Each version adds exactly its fields: the vendor (1), nothing the
// description carries (2), three brightness numbers per mode (3), the
// zone's segment count (4).
TEST(SdkProtocol, ControllerDescriptionGrowsByEachVersionsFields) {
    const Controller c = TwoKeyController();
    std::vector<std::size_t> sizes;
    // Reading sizes[4] below requires kHighestVersion to be at least 4.
    for (std::uint32_t version = 0; version <= kHighestVersion; ++version) {
        const std::vector<std::uint8_t> body = EncodeController(c, version);
        ASSERT_GE(body.size(), 4u);
        // The size field names the whole body, itself included.
        EXPECT_EQ(body[0] | (body[1] << 8) | (body[2] << 16) | (body[3] << 24),
                  static_cast<int>(body.size()));
        sizes.push_back(body.size());
    }
    // The vendor is a 2-byte length, its text and a NUL; a 7-character vendor adds 2 + 7 + 1 = 10
    // bytes.
    EXPECT_EQ(sizes[1] - sizes[0], 2 + c.vendor.size() + 1);
    EXPECT_EQ(sizes[2], sizes[1]);
    // Two modes × three brightness fields × 4 bytes = 24 bytes.
    EXPECT_EQ(sizes[3] - sizes[2], c.modes.size() * 3 * 4);
    EXPECT_EQ(sizes[4] - sizes[3], 2u);

    // Version 0 from the front: type, then the name with its NUL.
    const std::vector<std::uint8_t> v0 = EncodeController(c, 0);
    // The fixture never sets a type, so a default Controller must describe itself as a keyboard.
    EXPECT_EQ(v0[4], kDeviceTypeKeyboard);
    // The type fills bytes 4 to 7, and the name's 2-byte length starts at byte 8: 11 characters +
    // NUL = 12.
    EXPECT_EQ(v0[8], c.name.size() + 1);
    EXPECT_EQ(std::string(v0.begin() + 10, v0.begin() + 10 + 11), c.name);
    EXPECT_EQ(v0[10 + 11], 0);
}

TEST(SdkProtocol, ModeUpdatesRoundTripInEveryVersion) {
    ModeUpdate update;
    update.index = 1;
    update.mode = TwoKeyController().modes[0];
    update.mode.brightness_min = 1;
    update.mode.brightness_max = 4;
    update.mode.brightness = 2;
    update.mode.colours = {0x123456};
    // Versions 0, 3 and 4 cover the layouts without brightness and with it.
    for (std::uint32_t version : {0u, 3u, 4u}) {
        const auto decoded = DecodeUpdateMode(EncodeUpdateMode(update, version), version);
        ASSERT_TRUE(decoded) << version;
        ModeUpdate expected = update;
        // Below version 3 the brightness fields are not encoded, so they decode as zero.
        if (version < 3) {
            expected.mode.brightness_min = expected.mode.brightness_max = expected.mode.brightness =
                0;
        }
        EXPECT_EQ(decoded->index, 1u);
        EXPECT_EQ(decoded->mode, expected.mode) << version;
    }
    // Read as another version, the same bytes do not fit.
    EXPECT_FALSE(DecodeUpdateMode(EncodeUpdateMode(update, 3), 0));
}

// Requests whose counts or sizes claim more (or less) than the body holds.
TEST(SdkProtocol, RequestsThatDoNotHoldWhatTheyClaimAreRefused) {
    const std::vector<std::uint8_t> colour = Le32(0x00112233);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> body;
        bool zone;
    };
    // An LED body is a 4-byte size counting itself, a 2-byte count, then four bytes per colour.
    // One colour gives 4 + 2 + 4 = 10.
    const Case cases[] = {
        {"empty", {}, false},
        {"size field short of the body", Join({Le32(9), {1, 0}, colour}), false},
        {"size field past the body", Join({Le32(100), {1, 0}, colour}), false},
        {"count past the body", Join({Le32(10), {2, 0}, colour}), false},
        {"count of 65535, four bytes there", Join({Le32(10), {0xFF, 0xFF}, colour}), false},
        {"bytes left over", Join({Le32(11), {1, 0}, colour, {0}}), false},
        {"zone without its count", Join({Le32(8), Le32(0)}), true},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.zone ? DecodeUpdateZoneLeds(c.body) : DecodeUpdateLeds(c.body)) << c.what;
    }
    const auto good = DecodeUpdateLeds(Join({Le32(10), {1, 0}, colour}));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->colours, std::vector<std::uint32_t>{0x00112233});
    // A count of zero with size 6 decodes to no colours; refusing a zero-LED update is left to the
    // server.
    const auto zero = DecodeUpdateLeds(Join({Le32(6), {0, 0}}));
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->colours.empty());

    // A single-LED body is an index and a colour, eight bytes; four bytes are refused.
    EXPECT_FALSE(DecodeUpdateSingleLed(Le32(1)));
    const auto single = DecodeUpdateSingleLed(Join({Le32(7), Le32(0xFF00FF00)}));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->first, 7u);
    // Only the low three bytes survive: 0xFF00FF00 becomes 0x0000FF00.
    EXPECT_EQ(single->colours.front(), 0x0000FF00u) << "the unused byte is dropped";

    // An empty body reads as version 0; a body of two bytes cannot hold a version and is refused.
    EXPECT_EQ(DecodeVersion({}), 0u);
    EXPECT_EQ(DecodeVersion(Le32(5)), 5u);
    EXPECT_FALSE(DecodeVersion(std::vector<std::uint8_t>{1, 2}));

    // A mode whose name length runs past the body.
    auto mode = EncodeUpdateMode({0, TwoKeyController().modes[0]}, 3);
    // In the version 3 layout byte 8 is the low byte of the name's length (after size and index).
    // Setting it to 0xFF claims 255 bytes that the body does not have.
    mode[8] = 0xFF;
    EXPECT_FALSE(DecodeUpdateMode(mode, 3));

    const std::vector<std::uint8_t> name{'n', 'o', 'd', 'e', 0, 'x'};
    // Text stops at the first NUL and at the given cap: "node" with a cap of 256, and "no" with a
    // cap of 2.
    EXPECT_EQ(DecodeText(name, 256), "node");
    EXPECT_EQ(DecodeText(name, 2), "no");
}

} // namespace
} // namespace Quillon::Sdk

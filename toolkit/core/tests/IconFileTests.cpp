// Icon files made of PNG pictures: the widest picture is found, and nothing
// in a damaged file is read outside it.
#include "common/Utf.h"
#include "toolkit/core/IconFile.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Surface.h"
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VellumUI {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG of a plain square `size` pixels wide.
Bytes Png(int size) {
    Surface s = Surface::CreateARGB32(size, size);
    Bytes png;
    cairo_surface_write_to_png_stream(
        s.Get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<Bytes*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    return png;
}

struct Entry {
    int width;          // as stored: 0 means 256
    Bytes data;         // the picture
    long offsetFix = 0; // added to the stored offset
    long lengthFix = 0; // added to the stored length
};

void PutU16(Bytes& b, std::size_t value) {
    b.push_back(static_cast<std::uint8_t>(value & 0xFF));
    b.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

void PutU32(Bytes& b, std::size_t value) {
    PutU16(b, value & 0xFFFF);
    PutU16(b, value >> 16 & 0xFFFF);
}

// An icon file (type 1) of `entries`, pictures after the directory.
Bytes Icon(const std::vector<Entry>& entries, std::size_t type = 1) {
    Bytes file;
    PutU16(file, 0);
    PutU16(file, type);
    PutU16(file, entries.size());
    std::size_t offset = 6 + 16 * entries.size();
    for (const Entry& e : entries) {
        file.push_back(static_cast<std::uint8_t>(e.width));
        file.push_back(static_cast<std::uint8_t>(e.width));
        file.insert(file.end(), {0, 0, 1, 0, 32, 0});
        PutU32(file, static_cast<std::size_t>(static_cast<long>(e.data.size()) + e.lengthFix));
        PutU32(file, static_cast<std::size_t>(static_cast<long>(offset) + e.offsetFix));
        offset += e.data.size();
    }
    for (const Entry& e : entries) {
        file.insert(file.end(), e.data.begin(), e.data.end());
    }
    return file;
}

TEST(IconFile, TheWidestPngPictureIsTakenAndDamagedEntriesAreSkipped) {
    const Bytes small = Png(16), large = Png(48);
    const Bytes bitmap(200, 0x28); // a bitmap picture's header starts with 40
    struct Case {
        const char* what;
        Bytes file;
        const Bytes* expected; // null: nothing
    };
    const Case cases[] = {
        {"widest of two", Icon({{16, small}, {48, large}}), &large},
        {"width 0 counts as 256", Icon({{0, small}, {48, large}}), &small},
        {"bitmap pictures only", Icon({{32, bitmap}}), nullptr},
        {"a bitmap beside a PNG", Icon({{255, bitmap}, {16, small}}), &small},
        {"offset past the end", Icon({{48, large, 1 << 20}, {16, small}}), &small},
        {"length past the end", Icon({{48, large, 0, 1}}), nullptr},
        {"a cursor file", Icon({{16, small}}, 2), nullptr},
        {"header only", Bytes{0, 0, 1, 0}, nullptr},
        {"empty", Bytes{}, nullptr},
    };
    for (const Case& c : cases) {
        const std::span<const std::uint8_t> found = LargestPngInIcon(c.file);
        if (!c.expected) {
            EXPECT_TRUE(found.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(Bytes(found.begin(), found.end()), *c.expected) << c.what;
    }
    // A directory that claims more entries than the file holds.
    Bytes cut = Icon({{16, small}});
    cut[4] = 200;
    EXPECT_EQ(Bytes(LargestPngInIcon(cut).begin(), LargestPngInIcon(cut).end()), small);
}

TEST(IconFile, TheImageLoaderReadsIconsOfPngPictures) {
    QuillonTesting::TempDir folder;
    const std::filesystem::path file = folder.Path() / "program.ico";
    const Bytes icon = Icon({{16, Png(16)}, {48, Png(48)}});
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(icon.data()), static_cast<long>(icon.size()));
    ImagePtr image = MRender::LoadImageFromFile(Common::Utf8ToWide(file.string()));
    ASSERT_TRUE(image);
    EXPECT_EQ(cairo_image_surface_get_width(image.get()), 48);
    // The program's own icon, as the window and the tray show it.
    ImagePtr shipped = MRender::LoadImageFromFile(
        Common::Utf8ToWide((QuillonTesting::RuntimeDir() / "skins/theme1/Quillon.ico").string()));
    ASSERT_TRUE(shipped);
    EXPECT_EQ(cairo_image_surface_get_width(shipped.get()), 256);
}

} // namespace
} // namespace VellumUI

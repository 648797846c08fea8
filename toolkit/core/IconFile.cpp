#include "toolkit/core/IconFile.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace VellumUI {

namespace {

// An icon file starts with a 6-byte header (reserved 0, type 1 for icons,
// picture count), then one 16-byte entry per picture: width (0 means 256),
// height, ..., data size at byte 8, data offset at byte 12, little-endian.
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kTypeIcon = 1;
constexpr std::size_t kWidthZero = 256;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::size_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::size_t>(b[at] | b[at + 1] << 8);
}

std::size_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

} // namespace

std::span<const std::uint8_t> LargestPngInIcon(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderSize || U16(file, 0) != 0 || U16(file, 2) != kTypeIcon) {
        return {};
    }
    const std::size_t count = U16(file, 4);
    std::span<const std::uint8_t> best;
    std::size_t bestWidth = 0;
    for (std::size_t i = 0; i < count && kHeaderSize + (i + 1) * kEntrySize <= file.size(); ++i) {
        const std::size_t entry = kHeaderSize + i * kEntrySize;
        const std::size_t width = file[entry] == 0 ? kWidthZero : file[entry];
        const std::size_t length = U32(file, entry + 8);
        const std::size_t offset = U32(file, entry + 12);
        if (offset > file.size() || length > file.size() - offset ||
            length < kPngSignature.size()) {
            continue;
        }
        const std::span<const std::uint8_t> data = file.subspan(offset, length);
        if (!std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin())) {
            continue; // a bitmap picture: GdkPixbuf reads those files itself
        }
        if (width > bestWidth) {
            best = data;
            bestWidth = width;
        }
    }
    return best;
}

} // namespace VellumUI

// Icon (.ico) files whose pictures are stored as PNG images, as programs'
// icons usually are nowadays: GdkPixbuf's icon loader refuses those
// ("compressed icons"), so the image loader and the tray take the PNG out
// themselves.
#pragma once

#include <cstdint>
#include <span>

namespace VellumUI {

// The PNG data of the widest picture in `file` (an .ico file's bytes); empty
// when the file is no icon file or holds no PNG picture. Every size and
// offset is checked against the file.
std::span<const std::uint8_t> LargestPngInIcon(std::span<const std::uint8_t> file);

} // namespace VellumUI

/*
 * An in-memory screen for tests: sizes below 1 become 1, pixels start at 0, and Grab hands out the
 * buffer itself with stride equal to width, so a later Fill changes what a held frame shows.
 */
#include <algorithm>

#include "app/lighting/ScreenSource.h"

namespace Quillon {

SyntheticScreen::SyntheticScreen(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, 0) {}

void SyntheticScreen::Fill(int left, int top, int width, int height, std::uint32_t rgb) {
    const int right = std::min(m_width, left + width);
    const int bottom = std::min(m_height, top + height);
    // Clipping starts at 0 and stops at the edges; for example, left -5 with width 10 paints
    // columns 0 to 4, and a rectangle wholly off screen paints nothing.
    for (int y = std::max(top, 0); y < bottom; ++y) {
        for (int x = std::max(left, 0); x < right; ++x) {
            m_pixels[static_cast<std::size_t>(y) * m_width + x] = rgb;
        }
    }
}

bool SyntheticScreen::Grab(ScreenFrame& frame) {
    frame.pixels = m_pixels.data();
    frame.width = m_width;
    frame.height = m_height;
    frame.stride = m_width;
    return true;
}

} // namespace Quillon

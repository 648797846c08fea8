// A window over the whole X screen of $DISPLAY showing a grid of colour
// blocks, for the screen light's tests: what the screen shows is then known
// cell by cell. Kept apart from the tests so that X11's macros stay out of
// them.
#pragma once

#include <cstdint>
#include <vector>

namespace QuillonTesting {

inline constexpr std::uint32_t kRedRgb = 0xFF0000;
inline constexpr std::uint32_t kBlueRgb = 0x0000FF;
inline constexpr std::uint32_t kGreenRgb = 0x00FF00;
inline constexpr std::uint32_t kWhiteRgb = 0xFFFFFF;

class ColourBlocksWindow {
public:
    // `columns` x `rows` equal blocks; `colours` (0x00RRGGBB) row by row. The
    // window is mapped above every other one and painted when this returns.
    ColourBlocksWindow(int columns, int rows, const std::vector<std::uint32_t>& colours);
    ~ColourBlocksWindow();
    ColourBlocksWindow(const ColourBlocksWindow&) = delete;
    ColourBlocksWindow& operator=(const ColourBlocksWindow&) = delete;

    bool IsShown() const { return m_display != nullptr; }
    // Paints the blocks anew with other colours (same grid).
    void Paint(const std::vector<std::uint32_t>& colours);
    // The colour the screen shows at (x, y).
    std::uint32_t ColourAt(int x, int y) const;

    int width = 0;
    int height = 0;

private:
    void* m_display = nullptr; // Display*
    unsigned long m_window = 0;
    int m_columns;
    int m_rows;
    std::vector<std::uint32_t> m_colours;
};

// Red and blue on top, green and white below.
class QuadrantWindow : public ColourBlocksWindow {
public:
    QuadrantWindow() : ColourBlocksWindow(2, 2, {kRedRgb, kBlueRgb, kGreenRgb, kWhiteRgb}) {}
};

} // namespace QuillonTesting

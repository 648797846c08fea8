// A window over the whole X screen of $DISPLAY showing four colour blocks:
// red and blue on top, green and white below. Kept apart from the tests so
// that X11's macros stay out of them.
#pragma once

#include <cstdint>

namespace Quillon::Testing {

inline constexpr std::uint32_t kRedRgb = 0xFF0000;
inline constexpr std::uint32_t kBlueRgb = 0x0000FF;
inline constexpr std::uint32_t kGreenRgb = 0x00FF00;
inline constexpr std::uint32_t kWhiteRgb = 0xFFFFFF;

class QuadrantWindow {
public:
    QuadrantWindow();
    ~QuadrantWindow();
    QuadrantWindow(const QuadrantWindow&) = delete;
    QuadrantWindow& operator=(const QuadrantWindow&) = delete;

    bool IsShown() const { return m_display != nullptr; }

    int width = 0;
    int height = 0;

private:
    void* m_display = nullptr; // Display*
    unsigned long m_window = 0;
};

} // namespace Quillon::Testing

// Where the screen light takes the screen from. Two back ends, chosen at run
// time: the X11 root window (XShm where the display is local, plain
// XGetImage otherwise) and a synthetic screen that tests and the simulator
// paint themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Quillon {

// A whole screen as 32-bit pixels 0x00RRGGBB (X11's TrueColor layout on a
// little-endian machine), `stride` pixels from one row to the next. Valid
// until the source's next Grab.
struct ScreenFrame {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Takes the current screen; false when it cannot be read.
    virtual bool Grab(ScreenFrame& frame) = 0;
};

// The X11 back end on $DISPLAY, or null when no X server answers. The
// display connection belongs to the thread that calls Grab.
std::unique_ptr<ScreenSource> CreateX11ScreenSource();

// A screen of fixed size that starts black.
class SyntheticScreen final : public ScreenSource {
public:
    SyntheticScreen(int width, int height);
    // Fills a rectangle with a colour 0x00RRGGBB (clipped to the screen).
    void Fill(int left, int top, int width, int height, std::uint32_t rgb);
    bool Grab(ScreenFrame& frame) override;

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

} // namespace Quillon

/*
 * Covers the X screen with an override-redirect window painted as a grid of solid colour blocks,
 * and answers from its own copy of the colours which colour a point shows. The constructor opens a
 * display, creates and maps the window, waits for its first Expose and then paints. Paint and
 * ColourAt both divide the screen size by the grid counts. Without a display the object still
 * keeps the colours but draws nothing.
 */
#include "tools/testing/ColourBlocks.h"

#include <X11/Xlib.h>

namespace QuillonTesting {

namespace {

// The X server starts over when its last client leaves, refusing clients
// meanwhile; one connection kept for the whole test process prevents that.
void KeepServer() {
    // The static connection is opened on the first call only and is never closed.
    static Display* keeper = XOpenDisplay(nullptr);
    (void)keeper;
}

} // namespace

ColourBlocksWindow::ColourBlocksWindow(int columns, int rows,
                                       const std::vector<std::uint32_t>& colours)
    : m_columns(columns > 0 ? columns : 1), m_rows(rows > 0 ? rows : 1) {
    KeepServer();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        // Without a display, width and height stay 0 and m_display null, so IsShown is false and
        // ColourAt returns 0 everywhere.
        return;
    }
    m_display = display;
    const int screen = DefaultScreen(display);
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
    XSetWindowAttributes attributes{};
    // override_redirect keeps a window manager from placing or decorating the window, so it covers
    // the screen exactly.
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask;
    m_window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, m_window);
    XEvent event;
    // Blocks until the first Expose, since drawing into a window that is not yet mapped would be
    // lost.
    XWindowEvent(display, m_window, ExposureMask, &event);
    Paint(colours);
}

ColourBlocksWindow::~ColourBlocksWindow() {
    if (m_display != nullptr) {
        auto* display = static_cast<Display*>(m_display);
        XDestroyWindow(display, m_window);
        XCloseDisplay(display);
    }
}

void ColourBlocksWindow::Paint(const std::vector<std::uint32_t>& colours) {
    m_colours = colours;
    // Missing colours are padded with 0 (black) and extra ones dropped, so every row and column
    // index stays within m_colours.
    m_colours.resize(static_cast<std::size_t>(m_columns) * m_rows, 0);
    if (m_display == nullptr) {
        return;
    }
    auto* display = static_cast<Display*>(m_display);
    GC gc = XCreateGC(display, m_window, 0, nullptr);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            // Edges come from index × extent / count, so the blocks meet with no gap: width 1001
            // in 2 columns gives blocks 0–500 and 500–1001, the last one a pixel wider.
            const int left = column * width / m_columns;
            const int top = row * height / m_rows;
            XSetForeground(display, gc,
                           m_colours[static_cast<std::size_t>(row) * m_columns + column]);
            XFillRectangle(display, m_window, gc, left, top,
                           static_cast<unsigned>((column + 1) * width / m_columns - left),
                           static_cast<unsigned>((row + 1) * height / m_rows - top));
        }
    }
    XFreeGC(display, gc);
    // XSync waits until the server has handled the drawing, so the screen shows it when Paint
    // returns.
    XSync(display, False);
}

std::uint32_t ColourBlocksWindow::ColourAt(int x, int y) const {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    // Scales the point into grid indices; for x in [0, width) the column stays below m_columns,
    // and likewise for the row.
    const int column = x * m_columns / width;
    const int row = y * m_rows / height;
    return m_colours[static_cast<std::size_t>(row) * m_columns + column];
}

} // namespace QuillonTesting

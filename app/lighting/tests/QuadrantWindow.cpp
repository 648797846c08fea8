/*
 * Opens its own connection to the X display, covers the whole screen with one window, waits until
 * that window is first exposed, then paints the four quadrant blocks and syncs before the
 * constructor returns. If no display can be opened, the object stays unshown and the destructor
 * does nothing. Otherwise the destructor destroys the window and closes that connection. The
 * separate keeper connection is never closed.
 */
#include "app/lighting/tests/QuadrantWindow.h"

#include <X11/Xlib.h>

namespace Quillon::Testing {

namespace {

// The X server starts over when its last client leaves, refusing clients
// meanwhile; one connection kept for the whole test process prevents that.
void KeepServer() {
    // A function-local static, so the connection is opened on the first call only and then held
    // for the life of the process.
    static Display* keeper = XOpenDisplay(nullptr);
    (void)keeper;
}

} // namespace

QuadrantWindow::QuadrantWindow() {
    KeepServer();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    m_display = display;
    const int screen = DefaultScreen(display);
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from moving or decorating the window, so it stays
    // at 0, 0 at the full screen size.
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask;
    m_window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, m_window);
    XEvent event;
    // Blocks until the first Expose: drawing done before the window is mapped and exposed would
    // not show.
    XWindowEvent(display, m_window, ExposureMask, &event);
    GC gc = XCreateGC(display, m_window, 0, nullptr);
    const struct {
        int x, y;
        unsigned long rgb;
    } blocks[] = {{0, 0, kRedRgb}, {1, 0, kBlueRgb}, {0, 1, kGreenRgb}, {1, 1, kWhiteRgb}};
    for (const auto& block : blocks) {
        XSetForeground(display, gc, block.rgb);
        // Block (1, 1) starts at half the width and half the height, so the four fills tile the
        // screen in two columns and two rows.
        XFillRectangle(display, m_window, gc, block.x * width / 2, block.y * height / 2,
                       static_cast<unsigned>(width / 2), static_cast<unsigned>(height / 2));
    }
    XFreeGC(display, gc);
    // Waits until the server has carried out every request, so the colours are on screen before a
    // test grabs the root window.
    XSync(display, False);
}

QuadrantWindow::~QuadrantWindow() {
    // A failed XOpenDisplay leaves m_display null, and then there is no window to destroy.
    if (m_display != nullptr) {
        auto* display = static_cast<Display*>(m_display);
        XDestroyWindow(display, m_window);
        XCloseDisplay(display);
    }
}

} // namespace Quillon::Testing

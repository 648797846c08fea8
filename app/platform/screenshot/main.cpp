// quillon_screenshot: saves what an X screen shows as a PNG.
//
// Usage: quillon_screenshot <x> <y> <width> <height> <file.png>
//
// The rectangle is in screen pixels (as `xdotool getwindowgeometry` gives
// it); it is clipped to the screen. Used by scripts/run to show the window
// on a machine without a display, and by the program's start-up tests.
// Exit codes: 0 saved, 1 no display or nothing to save, 2 bad arguments.
#include <gtk/gtk.h>

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

bool ParseInt(std::string_view text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    int x = 0, y = 0, width = 0, height = 0;
    if (argc != 6 || !ParseInt(argv[1], x) || !ParseInt(argv[2], y) || !ParseInt(argv[3], width) ||
        !ParseInt(argv[4], height) || width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: quillon_screenshot <x> <y> <width> <height> <file.png>\n");
        return 2;
    }
    if (!gdk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "quillon_screenshot: cannot open a display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    int screenWidth = gdk_window_get_width(root);
    int screenHeight = gdk_window_get_height(root);
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + width, screenWidth), bottom = std::min(y + height, screenHeight);
    if (right <= left || bottom <= top) {
        std::fprintf(stderr, "quillon_screenshot: the rectangle is off the screen\n");
        return 1;
    }
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, left, top, right - left, bottom - top);
    if (!shot)
        return 1;
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(shot, argv[5], "png", &error, nullptr);
    if (!saved) {
        std::fprintf(stderr, "quillon_screenshot: %s\n", error ? error->message : "not saved");
        g_clear_error(&error);
    }
    g_object_unref(shot);
    return saved ? 0 : 1;
}

// Desktop services of the GTK back end: work areas, window icons, cursors,
// the caption drag, the pointer position, hosted entries and tooltips, the
// caret blink time, file icons, file choosers, the clipboard and screenshots.
#include "common/Utf.h"
#include "toolkit/platform/gtk/GObjectRef.h"
#include "toolkit/platform/gtk/GtkNativeWindow.h"

#include "toolkit/platform/gtk/GtkServices.h"
#include <algorithm>

namespace VellumUI {

// Picks the monitor in order: the one holding the window, then the primary, then the first; with
// none it returns an empty Rect.
Rect GtkPlatform::GetWorkArea(HWND hwnd) const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = nullptr;
    if (GtkNativeWindow* n = Find(hwnd); n && gtk_widget_get_window(n->window)) {
        monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(n->window));
    }
    if (!monitor) {
        monitor = gdk_display_get_primary_monitor(display);
    }
    if (!monitor) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (!monitor) {
        return {};
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // The Rect takes edges, not a size: a work area at x 0, y 27, 1920 wide and 1053 high gives
    // {0, 27, 1920, 1080}.
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

bool GtkPlatform::SetWindowIcon(HWND hwnd, const std::uint8_t* argb, int width, int height,
                                int stride) {
    GtkNativeWindow* n = Find(hwnd);
    // Each source row must hold width * 4 bytes, one 32-bit ARGB word per pixel; a shorter stride
    // is refused before any pixbuf is made.
    if (!n || !argb || width <= 0 || height <= 0 || stride < width * 4) {
        return false;
    }
    const GObjectRef<GdkPixbuf> icon(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    if (!icon) {
        return false;
    }
    guchar* pixels = gdk_pixbuf_get_pixels(icon.get());
    const int rowstride = gdk_pixbuf_get_rowstride(icon.get());
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the caller's stride and by the pixbuf's own rowstride, which may
        // differ and include padding.
        const auto* src =
            reinterpret_cast<const std::uint32_t*>(argb + static_cast<size_t>(y) * stride);
        guchar* dst = pixels + static_cast<size_t>(y) * rowstride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = src[x];
            const unsigned a = p >> 24;
            // Undo the premultiplication.
            auto channel = [a](unsigned c) {
                // Zero alpha gives a black transparent pixel. Otherwise each channel is scaled
                // back up, e.g. a = 128 and c = 64 gives 64 * 255 / 128 = 127. The min keeps a
                // channel larger than its alpha at 255.
                return a ? static_cast<guchar>(std::min(255u, c * 255 / a)) : 0;
            };
            // The pixbuf stores R, G, B, A bytes, so the ARGB word's red, green and blue are taken
            // from bits 16, 8 and 0.
            dst[x * 4 + 0] = channel((p >> 16) & 0xFF);
            dst[x * 4 + 1] = channel((p >> 8) & 0xFF);
            dst[x * 4 + 2] = channel(p & 0xFF);
            dst[x * 4 + 3] = static_cast<guchar>(a);
        }
    }
    // GDK writes the icon into a property of at most 65535 words, two for
    // the size and one a pixel, and drops a larger one without a word: a
    // 256 x 256 picture would leave the window without an icon.
    constexpr int kMaxIconSide = 128;
    if (width > kMaxIconSide || height > kMaxIconSide) {
        // The longer side becomes 128 and the other keeps the ratio: 256 x 64 scales by 0.5 to 128
        // x 32. The max(1, ...) keeps a very thin side from reaching zero.
        const double scale = static_cast<double>(kMaxIconSide) / std::max(width, height);
        const GObjectRef<GdkPixbuf> smaller(gdk_pixbuf_scale_simple(
            icon.get(), std::max(1, static_cast<int>(width * scale)),
            std::max(1, static_cast<int>(height * scale)), GDK_INTERP_BILINEAR));
        // If scaling fails, the full-size icon is still set, but the call reports false.
        gtk_window_set_icon(GTK_WINDOW(n->window), smaller ? smaller.get() : icon.get());
        return static_cast<bool>(smaller);
    }
    gtk_window_set_icon(GTK_WINDOW(n->window), icon.get());
    return true;
}

void GtkPlatform::SetCursor(HWND hwnd, CursorKind cursor) {
    GtkNativeWindow* n = Find(hwnd);
    if (!n || !gtk_widget_get_window(n->window)) {
        return;
    }
    // The cursor's enum value indexes this table, so the names must follow CursorKind's order and
    // the value must be below seven.
    static const char* const kNames[] = {"default",   "wait",    "crosshair", "ew-resize",
                                         "ns-resize", "pointer", "help"};
    const GObjectRef<GdkCursor> c(
        gdk_cursor_new_from_name(gdk_display_get_default(), kNames[static_cast<int>(cursor)]));
    // The GdkCursor reference is dropped on return; the GDK window holds its own while the cursor
    // is set.
    gdk_window_set_cursor(gtk_widget_get_window(n->window), c.get());
}

void GtkPlatform::BeginCaptionDrag(HWND hwnd) {
    GtkNativeWindow* n = Find(hwnd);
    // The drag reuses the button, root position and time of the last press that OnButtonPress
    // recorded; lastButton 0 means no press has been seen, so nothing starts.
    if (!n || n->lastButton == 0) {
        return;
    }
    gtk_window_begin_move_drag(GTK_WINDOW(n->window), static_cast<gint>(n->lastButton),
                               static_cast<gint>(n->lastRootX), static_cast<gint>(n->lastRootY),
                               n->lastTime);
}

Point GtkPlatform::GetCursorPos() const {
    // The position is in screen coordinates, read from the default seat's pointer; {0, 0} comes
    // back without a seat or pointer.
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) {
        return {};
    }
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return {x, y};
}

std::unique_ptr<TextEntry> GtkPlatform::CreateTextEntry(HWND hwnd) {
    if (!CheckUiThread("CreateTextEntry")) {
        return nullptr;
    }
    GtkNativeWindow* n = Find(hwnd);
    // The entry is placed inside the window's GtkFixed, the container that the window's own
    // picture is drawn on.
    return n ? MakeGtkTextEntry(n->fixed) : nullptr;
}

std::unique_ptr<TooltipWindow> GtkPlatform::CreateTooltip(HWND owner) {
    if (!CheckUiThread("CreateTooltip")) {
        return nullptr;
    }
    GtkNativeWindow* n = Find(owner);
    // The tooltip is tied to the owner's top-level GtkWindow and gets the platform itself.
    return n ? MakeGtkTooltip(n->window, *this) : nullptr;
}

unsigned GtkPlatform::GetCaretBlinkTime() const {
    // GTK gives the whole on-off cycle; the caret's timer runs per half.
    gint cycle = 1200;
    g_object_get(gtk_settings_get_default(), "gtk-cursor-blink-time", &cycle, nullptr);
    // The floor of 2 keeps the half cycle above zero: a 1200 ms cycle gives 600, and a setting of
    // 1 or 3 still gives 2.
    return static_cast<unsigned>(std::max(2, cycle / 2));
}

IconPixels GtkPlatform::GetFileIcon(const std::wstring& path, int size) {
    IconPixels out;
    // Each step runs only when the one before gave a result; after any failure, out is returned
    // default-constructed.
    const GObjectRef<GFile> file(g_file_new_for_path(Common::WideToUtf8(path).c_str()));
    const GObjectRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON,
                                                       G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    // The icon belongs to the file information.
    GIcon* icon = info ? g_file_info_get_icon(info.get()) : nullptr;
    const GObjectRef<GtkIconInfo> found(
        icon ? gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icon, size,
                                              GTK_ICON_LOOKUP_FORCE_SIZE)
             : nullptr);
    const GObjectRef<GdkPixbuf> loaded(found ? gtk_icon_info_load_icon(found.get(), nullptr)
                                             : nullptr);
    GdkPixbuf* pixbuf = loaded.get();
    // Only 8-bit pixbufs with at least RGB are converted; channels is 3 or 4, so p steps over the
    // alpha byte when one is present.
    if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
        gdk_pixbuf_get_n_channels(pixbuf) >= 3) {
        out.width = gdk_pixbuf_get_width(pixbuf);
        out.height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
        out.argb.reserve(static_cast<size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y) {
            const guchar* p = pixels + static_cast<size_t>(y) * rowstride;
            for (int x = 0; x < out.width; ++x, p += channels) {
                const unsigned a = alpha ? p[3] : 255;
                // The output is premultiplied to match what SetWindowIcon takes: red 200 at alpha
                // 128 becomes 200 * 128 / 255 = 100. Without alpha, a is 255 and channels pass
                // unchanged.
                out.argb.push_back((a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) |
                                   (p[2] * a / 255));
            }
        }
    }
    return out;
}

std::wstring GtkPlatform::ShowFileDialog(HWND owner, const FileDialogRequest& request) {
    if (!CheckUiThread("ShowFileDialog")) {
        return {};
    }
    GtkNativeWindow* parent = Find(owner);
    // Without a known owner the chooser has no parent window.
    const GObjectRef<GtkFileChooserNative> chooser(gtk_file_chooser_native_new(
        Common::WideToUtf8(request.title).c_str(), parent ? GTK_WINDOW(parent->window) : nullptr,
        request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        request.save ? "_Save" : "_Open", "_Cancel"));
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser.get());
    // Each filter gets one label and one glob pattern.
    for (const auto& [label, pattern] : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, Common::WideToUtf8(label).c_str());
        gtk_file_filter_add_pattern(filter, Common::WideToUtf8(pattern).c_str());
        gtk_file_chooser_add_filter(files, filter);
    }
    if (!request.folder.empty()) {
        gtk_file_chooser_set_current_folder(files, Common::WideToUtf8(request.folder).c_str());
    }
    if (request.save) {
        // GTK asks before an existing file is replaced, so the caller does not have to.
        gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
        if (!request.fileName.empty()) {
            gtk_file_chooser_set_current_name(files, Common::WideToUtf8(request.fileName).c_str());
        }
    }
    std::wstring chosen;
    // The call blocks in a nested main loop until the user answers; any response but accept leaves
    // chosen empty.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser.get())) == GTK_RESPONSE_ACCEPT) {
        if (const GCharPtr name{gtk_file_chooser_get_filename(files)}) {
            chosen = Common::Utf8ToWide(name.get());
        }
    }
    if (request.save && !chosen.empty() && !request.defaultExtension.empty()) {
        const size_t slash = chosen.rfind(L'/');
        const size_t dot = chosen.rfind(L'.');
        // The extension is added only when the last path part has no dot: with "txt", "/tmp/notes"
        // becomes "/tmp/notes.txt", and "/tmp/a.d/notes" gets it too, because its dot comes before
        // the last slash.
        if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) {
            chosen += L"." + request.defaultExtension;
        }
    }
    return chosen;
}

bool GtkPlatform::SetClipboardText(const std::wstring& text) {
    if (!CheckUiThread("SetClipboardText")) {
        return false;
    }
    const std::string utf8 = Common::WideToUtf8(text);
    // The length is the UTF-8 byte count, not the wide character count.
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(),
                           static_cast<gint>(utf8.size()));
    // Hands the text to the clipboard manager, if one runs, so it can outlive this process.
    gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    return true;
}

bool GtkPlatform::CaptureScreen(const Rect& rect, const std::string& path) const {
    GdkWindow* root = gdk_get_default_root_window();
    // The rectangle is in root window coordinates; an empty one is refused before GDK is asked.
    if (!root || rect.IsEmpty()) {
        return false;
    }
    const GObjectRef<GdkPixbuf> shot(
        gdk_pixbuf_get_from_window(root, rect.left, rect.top, rect.Width(), rect.Height()));
    if (!shot) {
        return false;
    }
    // Writes PNG whatever the path's extension; GDK's error detail is discarded, and only the
    // boolean comes back.
    return gdk_pixbuf_save(shot.get(), path.c_str(), "png", nullptr, nullptr);
}

std::wstring GtkPlatform::GetClipboardText() {
    if (!CheckUiThread("GetClipboardText")) {
        return {};
    }
    // Blocks in a nested main loop until the clipboard owner answers; null means no text was
    // offered, which returns an empty string.
    const GCharPtr text{gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD))};
    if (!text) {
        return {};
    }
    return Common::Utf8ToWide(text.get());
}

} // namespace VellumUI

// Window lifetime of the GTK back end: the GLib loop the message loop sleeps
// in, making and destroying native windows, showing, placing, stacking,
// titling, activating them, size limits, mouse capture and presenting the
// toolkit's pictures.
#include "common/Utf.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/gtk/GtkAccessible.h"
#include "toolkit/platform/gtk/GtkNativeWindow.h"

#include <gdk/gdkx.h>

#include <algorithm>

namespace VellumUI {

std::unique_ptr<Platform> GtkPlatform::Create() {
    // Every window shows a picture the toolkit drew with Cairo in memory, so
    // GTK's OpenGL support is never used; left on, its probe at start-up
    // loads a GL driver (Mesa's software one on a plain X server costs some
    // 50 MB). A GDK_GL the user set is kept.
    g_setenv("GDK_GL", "disable", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) {
        return nullptr;
    }
    std::unique_ptr<GtkPlatform> platform(new GtkPlatform());
    platform->m_screenPositions = GDK_IS_X11_DISPLAY(gdk_display_get_default());
    platform->m_accessibility = std::make_unique<GtkAccessibility>();
    return platform;
}

GtkPlatform::~GtkPlatform() {
    for (auto& [hwnd, n] : m_native) {
        gtk_widget_destroy(n->window);
    }
}

AccessibilityBridge* GtkPlatform::GetAccessibility() {
    return m_accessibility.get();
}

GtkNativeWindow* GtkPlatform::Find(HWND hwnd) const {
    auto it = m_native.find(hwnd);
    return it == m_native.end() ? nullptr : it->second.get();
}

void GtkPlatform::WaitForWork(std::optional<TimePoint> deadline) {
    struct Alarm {
        bool fired = false;
    } alarm;
    guint source = 0;
    if (deadline) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Now());
        if (wait.count() <= 0) {
            return;
        }
        source = g_timeout_add(
            static_cast<guint>(wait.count()),
            [](gpointer data) -> gboolean {
                static_cast<Alarm*>(data)->fired = true;
                return G_SOURCE_REMOVE;
            },
            &alarm);
    }
    g_main_context_iteration(nullptr, TRUE);
    if (source && !alarm.fired) {
        g_source_remove(source);
    }
}

void GtkPlatform::DispatchNativeEvents() {
    // Bounded, so that a flood of native events cannot starve the queue
    // either.
    constexpr int kMaxEventsAtOnce = 64;
    for (int i = 0; i < kMaxEventsAtOnce && g_main_context_pending(nullptr); ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

void GtkPlatform::Wake() {
    g_main_context_wakeup(nullptr);
}

bool GtkPlatform::NativeCreate(HWND hwnd, const WindowParams& params) {
    auto n = std::make_unique<GtkNativeWindow>();
    n->platform = this;
    n->hwnd = hwnd;
    n->window =
        gtk_window_new(params.kind == WindowKind::Popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(n->window);
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_title(window, Common::WideToUtf8(params.title).c_str());
    gtk_widget_set_app_paintable(n->window, TRUE);
    if (params.kind == WindowKind::Tool) {
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_skip_taskbar_hint(window, TRUE);
    }
    if (GtkNativeWindow* owner = Find(params.owner)) {
        gtk_window_set_transient_for(window, GTK_WINDOW(owner->window));
    }
    if (params.topmost) {
        gtk_window_set_keep_above(window, TRUE);
    }
    // Every window gets the RGBA visual where a compositor runs, since a
    // window may become layered after it is made; ordinary windows are
    // drawn opaque.
    GdkScreen* screen = gtk_widget_get_screen(n->window);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(n->window, visual);
    }
    n->layered = params.layered;
    gtk_window_move(window, params.rect.left, params.rect.top);
    gtk_window_set_default_size(window, std::max(1, params.rect.Width()),
                                std::max(1, params.rect.Height()));
    gtk_window_resize(window, std::max(1, params.rect.Width()), std::max(1, params.rect.Height()));
    n->fixed = CreateAccessibleCanvas(hwnd);
    gtk_widget_set_app_paintable(n->fixed, TRUE);
    gtk_container_add(GTK_CONTAINER(n->window), n->fixed);
    gtk_widget_show(n->fixed);
    gtk_widget_add_events(n->window,
                          GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                              GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                              GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                              GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
    ConnectWindowEvents(n.get());
    gtk_widget_realize(n->window);
    // GDK_SCALE on X11, the output's scale under Wayland; later changes
    // come through the scale-factor notification.
    NoteScale(hwnd, gtk_widget_get_scale_factor(n->window));
    m_native[hwnd] = std::move(n);
    return true;
}

void GtkPlatform::NativeDestroy(HWND hwnd) {
    auto it = m_native.find(hwnd);
    if (it == m_native.end()) {
        return;
    }
    GtkNativeWindow* n = it->second.get();
    DisconnectWindowEvents(n);
    gtk_widget_destroy(n->window);
    m_native.erase(it);
}

void GtkPlatform::NativeShow(HWND hwnd, int cmd, bool activate) {
    GtkNativeWindow* n = Find(hwnd);
    if (!n) {
        return;
    }
    GtkWindow* window = GTK_WINDOW(n->window);
    switch (cmd) {
    case SW_HIDE:
        gtk_widget_hide(n->window);
        return;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        gtk_widget_show(n->window);
        gtk_window_iconify(window);
        return;
    case SW_MAXIMIZE:
        gtk_widget_show(n->window);
        gtk_window_maximize(window);
        return;
    case SW_RESTORE:
        gtk_window_deiconify(window);
        gtk_window_unmaximize(window);
        gtk_widget_show(n->window);
        return;
    default:
        gtk_window_set_focus_on_map(window, activate);
        gtk_widget_show(n->window);
        return;
    }
}

void GtkPlatform::NativeSetRect(HWND hwnd, const Rect& rect) {
    if (GtkNativeWindow* n = Find(hwnd)) {
        gtk_window_move(GTK_WINDOW(n->window), rect.left, rect.top);
        gtk_window_resize(GTK_WINDOW(n->window), std::max(1, rect.Width()),
                          std::max(1, rect.Height()));
    }
}

void GtkPlatform::NativeSetZOrder(HWND hwnd, ZOrder z) {
    GtkNativeWindow* n = Find(hwnd);
    if (!n) {
        return;
    }
    GdkWindow* window = gtk_widget_get_window(n->window);
    switch (z) {
    case ZOrder::Top:
        if (window) {
            gdk_window_raise(window);
        }
        break;
    case ZOrder::Bottom:
        if (window) {
            gdk_window_lower(window);
        }
        break;
    case ZOrder::TopMost:
        gtk_window_set_keep_above(GTK_WINDOW(n->window), TRUE);
        break;
    case ZOrder::NoTopMost:
        gtk_window_set_keep_above(GTK_WINDOW(n->window), FALSE);
        break;
    case ZOrder::Keep:
        break;
    }
}

void GtkPlatform::NativeSetTitle(HWND hwnd, const std::wstring& title) {
    if (GtkNativeWindow* n = Find(hwnd)) {
        gtk_window_set_title(GTK_WINDOW(n->window), Common::WideToUtf8(title).c_str());
    }
}

void GtkPlatform::NativeActivate(HWND hwnd) {
    GtkNativeWindow* n = Find(hwnd);
    if (!n) {
        return;
    }
    gtk_window_present(GTK_WINDOW(n->window));
    // Without a window manager no focus event may follow.
    NoteActivation(hwnd, true);
}

void GtkPlatform::NativeSetSizeLimits(HWND hwnd, const MinMaxInfo& limits) {
    GtkNativeWindow* n = Find(hwnd);
    if (!n) {
        return;
    }
    // A positive size sets a limit; 0 leaves that side free.
    const Point& low = limits.ptMinTrackSize;
    const Point& high = limits.ptMaxTrackSize;
    GdkGeometry geometry{};
    unsigned hints = 0;
    if (low.x > 0 || low.y > 0) {
        geometry.min_width = std::max(1, low.x);
        geometry.min_height = std::max(1, low.y);
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (high.x > 0 || high.y > 0) {
        geometry.max_width = high.x > 0 ? high.x : G_MAXSHORT;
        geometry.max_height = high.y > 0 ? high.y : G_MAXSHORT;
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(n->window), nullptr, &geometry,
                                  static_cast<GdkWindowHints>(hints));
}

void GtkPlatform::NativeCapture(HWND hwnd, bool take) {
    GtkNativeWindow* n = Find(hwnd);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    if (!n || !seat) {
        return;
    }
    GdkWindow* window = gtk_widget_get_window(n->window);
    n->grabWhenMapped = false;
    if (take && window && gdk_window_is_viewable(window)) {
        gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr,
                      nullptr, nullptr);
    } else if (take) {
        // A window shown a moment ago is not mapped yet: X refuses to grab
        // for it, and a popup would not see the presses outside it.
        n->grabWhenMapped = true;
    } else {
        gdk_seat_ungrab(seat);
    }
}

cairo_surface_t* GtkPlatform::CreatePicture(HWND hwnd, int width, int height, int scale) {
    // On X11 with shared memory, an image like the window's own surface
    // lies in a segment the server reads straight from, so showing it
    // needs no upload buffer besides it. GDK takes the size in pixels,
    // width × scale by height × scale, and sets the device scale.
    GtkNativeWindow* n = CheckUiThread("CreatePicture") ? Find(hwnd) : nullptr;
    GdkWindow* window = n ? gtk_widget_get_window(n->fixed) : nullptr;
    if (window && width > 0 && height > 0 && scale >= 1 && scale <= kMaxScale) {
        cairo_surface_t* picture = gdk_window_create_similar_image_surface(
            window, CAIRO_FORMAT_ARGB32, width * scale, height * scale, scale);
        double scaleX = 0;
        double scaleY = 0;
        cairo_surface_get_device_scale(picture, &scaleX, &scaleY);
        if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_get_type(picture) == CAIRO_SURFACE_TYPE_IMAGE &&
            cairo_image_surface_get_format(picture) == CAIRO_FORMAT_ARGB32 &&
            cairo_image_surface_get_width(picture) == width * scale &&
            cairo_image_surface_get_height(picture) == height * scale && scaleX == scale &&
            scaleY == scale) {
            return picture;
        }
        cairo_surface_destroy(picture);
    }
    return nullptr;
}

void GtkPlatform::PresentPicture(HWND hwnd, cairo_surface_t* picture, const Rect& rect,
                                 bool layered) {
    if (!CheckUiThread("PresentPicture")) {
        return;
    }
    GtkNativeWindow* n = Find(hwnd);
    if (!n || !picture) {
        return;
    }
    const Size size = PictureSize(picture);
    const Rect whole{0, 0, size.cx, size.cy};
    const Rect area = layered ? whole : rect.Intersect(whole);
    // The window shows the caller's picture itself rather than a copy (one
    // window-sized buffer less): pictures are drawn only on this thread,
    // and GTK draws the window from it later on the same thread.
    n->front.reset(cairo_surface_reference(picture));
    n->layered = layered;
    gtk_widget_queue_draw_area(n->fixed, area.left, area.top, area.Width(), area.Height());
}

} // namespace VellumUI

// Event translation: GDK events of a native window become Win32-numbered
// messages in the platform's queue, with double-clicks timed here, smooth
// scrolling summed into notches and keys mapped to virtual-key codes.
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/gtk/GtkKeys.h"
#include "toolkit/platform/gtk/GtkNativeWindow.h"

#include <cmath>
#include <cstdlib>

namespace VellumUI {

namespace {

using Access = GtkPlatform::Access;

WPARAM MouseKeys(guint state) {
    WPARAM keys = 0;
    if (state & GDK_BUTTON1_MASK) {
        keys |= MK_LBUTTON;
    }
    if (state & GDK_BUTTON3_MASK) {
        keys |= MK_RBUTTON;
    }
    if (state & GDK_BUTTON2_MASK) {
        keys |= MK_MBUTTON;
    }
    if (state & GDK_SHIFT_MASK) {
        keys |= MK_SHIFT;
    }
    if (state & GDK_CONTROL_MASK) {
        keys |= MK_CONTROL;
    }
    return keys;
}

bool OwnEvent(GtkNativeWindow* n, GdkWindow* window) {
    return window == gtk_widget_get_window(n->window);
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* n = static_cast<GtkNativeWindow*>(data);
    if (n->front) {
        cairo_save(cr);
        if (n->layered) {
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        } else {
            // An ordinary window is opaque whatever alpha its picture has.
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
        }
        cairo_set_source_surface(cr, n->front.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // The hosted entries draw after us.
    return FALSE;
}

// The window messages of GDK's buttons 1 (left), 3 (right) and 2 (middle);
// the middle button has no double-click message.
struct ButtonMessages {
    guint button;
    UINT down, up, doubleClick;
    WPARAM key;
};
constexpr ButtonMessages kButtons[] = {
    {1, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON},
    {3, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON},
    {2, WM_MBUTTONDOWN, WM_MBUTTONUP, 0, MK_MBUTTON},
};

const ButtonMessages* FindButton(guint button) {
    for (const ButtonMessages& b : kButtons) {
        if (b.button == button) {
            return &b;
        }
    }
    return nullptr;
}

// A pointer position in whole pixels: the pixel the pointer is over.
Point PointOf(double x, double y) {
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* n = static_cast<GtkNativeWindow*>(data);
    if (event->type != GDK_BUTTON_PRESS || !OwnEvent(n, event->window)) {
        // GDK's own double and triple presses: we time presses ourselves.
        return TRUE;
    }
    Access::Modifiers(n, event->state);
    GtkSettings* settings = gtk_settings_get_default();
    gint doubleTime = 400;
    gint doubleDistance = 5;
    g_object_get(settings, "gtk-double-click-time", &doubleTime, "gtk-double-click-distance",
                 &doubleDistance, nullptr);
    const bool isDouble = !n->lastWasDouble && event->button == n->lastButton &&
                          event->time - n->lastTime <= static_cast<guint32>(doubleTime) &&
                          std::abs(event->x - n->lastX) <= doubleDistance &&
                          std::abs(event->y - n->lastY) <= doubleDistance;
    n->lastWasDouble = isDouble;
    n->lastButton = event->button;
    n->lastTime = event->time;
    n->lastX = event->x;
    n->lastY = event->y;
    n->lastRootX = event->x_root;
    n->lastRootY = event->y_root;
    const ButtonMessages* button = FindButton(event->button);
    if (!button) {
        return TRUE;
    }
    const UINT msg = isDouble && button->doubleClick ? button->doubleClick : button->down;
    Access::PostMouse(n, msg, MouseKeys(event->state) | button->key, PointOf(event->x, event->y),
                      PointOf(event->x_root, event->y_root));
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* n = static_cast<GtkNativeWindow*>(data);
    if (!OwnEvent(n, event->window)) {
        return FALSE;
    }
    Access::Modifiers(n, event->state);
    const ButtonMessages* button = FindButton(event->button);
    if (!button) {
        return TRUE;
    }
    Access::PostMouse(n, button->up, MouseKeys(event->state) & ~button->key,
                      PointOf(event->x, event->y), PointOf(event->x_root, event->y_root));
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* n = static_cast<GtkNativeWindow*>(data);
    if (!OwnEvent(n, event->window)) {
        return FALSE;
    }
    Access::Modifiers(n, event->state);
    Access::PostMouse(n, WM_MOUSEMOVE, MouseKeys(event->state), PointOf(event->x, event->y),
                      PointOf(event->x_root, event->y_root));
    return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto* n = static_cast<GtkNativeWindow*>(data);
    double notches = 0;
    switch (event->direction) {
    case GDK_SCROLL_UP:
        notches = 1;
        break;
    case GDK_SCROLL_DOWN:
        notches = -1;
        break;
    case GDK_SCROLL_SMOOTH: {
        double dx = 0, dy = 0;
        gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy);
        notches = -dy;
        break;
    }
    default:
        return TRUE;
    }
    // Smooth scrolling arrives in fractions of a notch: they are summed and
    // sent on as whole notches, so that slow scrolling still scrolls.
    const int delta = TakeWholeNotches(n->wheelRest, notches);
    if (delta != 0) {
        Access::Post(
            n, WM_MOUSEWHEEL, MakeWheelParam(delta, MouseKeys(event->state)),
            MakePointParam(static_cast<int>(event->x_root), static_cast<int>(event->y_root)));
    }
    return TRUE;
}

// A hosted entry (one line or several) that takes typing has the keyboard
// focus. A read-only one (a field that shows a key the window catches)
// leaves the keys to the window.
bool TypingEntryHasFocus(GtkNativeWindow* n) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(n->window));
    if (!focus || !gtk_widget_is_visible(focus)) {
        return false;
    }
    if (GTK_IS_TEXT_VIEW(focus)) {
        return gtk_text_view_get_editable(GTK_TEXT_VIEW(focus));
    }
    return GTK_IS_ENTRY(focus) && gtk_editable_get_editable(GTK_EDITABLE(focus));
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* n = static_cast<GtkNativeWindow*>(data);
    const bool down = event->type == GDK_KEY_PRESS;
    if (TypingEntryHasFocus(n)) {
        // The hosted entry gets its keys the GTK way. A GTK entry does
        // nothing with Escape, so the window sees it too: the control that
        // owns the entry closes its edit on it (as on the headless back end).
        if (event->keyval == GDK_KEY_Escape) {
            Access::Post(n, down ? WM_KEYDOWN : WM_KEYUP, VK_ESCAPE, 1);
            Access::Key(n, VK_ESCAPE, down);
        }
        return FALSE;
    }
    Access::Modifiers(n, event->state);
    // The key as on an unshifted keyboard, so Shift+1 is still the 1 key.
    guint base = event->keyval;
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        event->hardware_keycode, static_cast<GdkModifierType>(0),
                                        event->group, &base, nullptr, nullptr, nullptr);
    // A keypad key follows NumLock: 7 or Home.
    if (IsKeypadKeyval(event->keyval)) {
        base = event->keyval;
    }
    UINT vk = VirtualKeyFromKeyval(base);
    if (vk == 0) {
        vk = VirtualKeyFromKeyval(event->keyval);
    }
    if (vk == 0) {
        return TRUE;
    }
    const bool alt = (event->state & GDK_MOD1_MASK) || vk == VK_MENU;
    const UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    Access::Post(n, msg, vk, KeyDataFromKeyval(base, !down));
    Access::Key(n, vk, down);
    if (down && !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
        const gunichar c = gdk_keyval_to_unicode(event->keyval);
        if (c >= 0x20) {
            Access::Post(n, WM_CHAR, c, 1);
        }
    }
    return TRUE;
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* n = static_cast<GtkNativeWindow*>(data);
    if (event->mode == GDK_CROSSING_NORMAL && event->detail != GDK_NOTIFY_INFERIOR &&
        OwnEvent(n, event->window)) {
        Access::Leave(n);
    }
    return FALSE;
}

gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
    Access::Activation(static_cast<GtkNativeWindow*>(data), event->in != 0);
    return FALSE;
}

gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto* n = static_cast<GtkNativeWindow*>(data);
    gint x = event->x, y = event->y;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    Access::Geometry(n, {x, y, x + event->width, y + event->height});
    return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    const auto state = event->new_window_state;
    Access::Iconic(static_cast<GtkNativeWindow*>(data), state & GDK_WINDOW_STATE_ICONIFIED,
                   state & GDK_WINDOW_STATE_MAXIMIZED);
    return FALSE;
}

gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data) {
    Access::Mapped(static_cast<GtkNativeWindow*>(data));
    return FALSE;
}

// The window moved to a screen of another density, or the desktop's scale
// changed.
void OnScaleFactor(GObject* widget, GParamSpec*, gpointer data) {
    Access::Scale(static_cast<GtkNativeWindow*>(data),
                  gtk_widget_get_scale_factor(GTK_WIDGET(widget)));
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    // The system close command; the window decides.
    Access::Close(static_cast<GtkNativeWindow*>(data));
    return TRUE;
}

} // namespace

void ConnectWindowEvents(GtkNativeWindow* n) {
    gpointer data = n;
    g_signal_connect(n->fixed, "draw", G_CALLBACK(OnDraw), data);
    g_signal_connect(n->window, "button-press-event", G_CALLBACK(OnButtonPress), data);
    g_signal_connect(n->window, "button-release-event", G_CALLBACK(OnButtonRelease), data);
    g_signal_connect(n->window, "motion-notify-event", G_CALLBACK(OnMotion), data);
    g_signal_connect(n->window, "scroll-event", G_CALLBACK(OnScroll), data);
    g_signal_connect(n->window, "key-press-event", G_CALLBACK(OnKey), data);
    g_signal_connect(n->window, "key-release-event", G_CALLBACK(OnKey), data);
    g_signal_connect(n->window, "leave-notify-event", G_CALLBACK(OnLeave), data);
    g_signal_connect(n->window, "focus-in-event", G_CALLBACK(OnFocus), data);
    g_signal_connect(n->window, "focus-out-event", G_CALLBACK(OnFocus), data);
    g_signal_connect(n->window, "configure-event", G_CALLBACK(OnConfigure), data);
    g_signal_connect(n->window, "window-state-event", G_CALLBACK(OnWindowState), data);
    g_signal_connect(n->window, "delete-event", G_CALLBACK(OnDelete), data);
    g_signal_connect(n->window, "map-event", G_CALLBACK(OnMap), data);
    g_signal_connect(n->window, "notify::scale-factor", G_CALLBACK(OnScaleFactor), data);
}

void DisconnectWindowEvents(GtkNativeWindow* n) {
    g_signal_handlers_disconnect_matched(n->window, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, n);
    g_signal_handlers_disconnect_matched(n->fixed, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, n);
}

} // namespace VellumUI

// What the GTK back end's source files share about one native window: the
// window record, the door through which signal handlers reach the
// platform's protected notifications, and the hook-up of the handlers.
// Included only by the back end's own .cpp files.
#pragma once

#include "toolkit/platform/CairoHandles.h"
#include "toolkit/platform/gtk/GtkPlatform.h"

#include <gtk/gtk.h>

namespace VellumUI {

// One native window: the GtkWindow, the GtkFixed that holds hosted
// entries, and the picture last presented.
struct GtkNativeWindow {
    GtkPlatform* platform = nullptr;
    HWND hwnd = kNoWindow;
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    CairoSurfacePtr front;
    // The last press, for double-clicks and the caption drag.
    guint lastButton = 0;
    guint32 lastTime = 0;
    double lastX = 0;
    double lastY = 0;
    double lastRootX = 0;
    double lastRootY = 0;
    bool lastWasDouble = false;
    double wheelRest = 0;
    // Whether the last picture carried per-pixel alpha.
    bool layered = false;
    // The capture was asked for before the window was on the screen: the
    // pointer is grabbed once it is mapped.
    bool grabWhenMapped = false;
};

struct GtkPlatform::Access {
    static void Post(GtkNativeWindow* n, UINT msg, WPARAM wParam, LPARAM lParam) {
        n->platform->PostInput({n->hwnd, msg, wParam, lParam});
    }
    // While another of the program's windows holds the capture, the mouse
    // goes to it in its client coordinates, as on the headless back end: a
    // press on the main window reaches an open menu (which closes) instead
    // of the control under it. X gives an owner-events grab's events over
    // the program's own windows to those windows. Under Wayland no window
    // knows where the others are; there the compositor closes the menu.
    static void PostMouse(GtkNativeWindow* n, UINT msg, WPARAM keys, Point at, Point root) {
        const HWND capture = n->platform->GetCapture();
        if (!n->platform->m_screenPositions || capture == kNoWindow || capture == n->hwnd ||
            !n->platform->IsWindowVisible(capture)) {
            Post(n, msg, keys, MakePointParam(at.x, at.y));
            return;
        }
        const Rect r = n->platform->GetWindowRect(capture);
        n->platform->PostInput(
            {capture, msg, keys, MakePointParam(root.x - r.left, root.y - r.top)});
    }
    static void Leave(GtkNativeWindow* n) { n->platform->NoteMouseLeave(n->hwnd); }
    static void Geometry(GtkNativeWindow* n, const Rect& r) {
        n->platform->NoteGeometry(n->hwnd, r);
    }
    static void Scale(GtkNativeWindow* n, int scale) { n->platform->NoteScale(n->hwnd, scale); }
    static void Iconic(GtkNativeWindow* n, bool iconic, bool zoomed) {
        n->platform->NoteIconic(n->hwnd, iconic, zoomed);
    }
    static void Activation(GtkNativeWindow* n, bool active) {
        n->platform->NoteActivation(n->hwnd, active);
    }
    static void Close(GtkNativeWindow* n) {
        n->platform->PostMessage(n->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    static void Modifiers(GtkNativeWindow* n, guint state) {
        n->platform->SetKeyState(VK_SHIFT, state & GDK_SHIFT_MASK);
        n->platform->SetKeyState(VK_CONTROL, state & GDK_CONTROL_MASK);
        n->platform->SetKeyState(VK_MENU, state & GDK_MOD1_MASK);
    }
    static void Key(GtkNativeWindow* n, UINT vk, bool down) { n->platform->SetKeyState(vk, down); }
    static void Mapped(GtkNativeWindow* n) {
        if (n->grabWhenMapped) {
            n->grabWhenMapped = false;
            if (n->platform->GetCapture() == n->hwnd) {
                n->platform->NativeCapture(n->hwnd, true);
            }
        }
    }
};

// Connects the event handlers (GtkEvents.cpp) to the window and its
// GtkFixed, with `n` as their data; DisconnectWindowEvents undoes that
// before the window goes.
void ConnectWindowEvents(GtkNativeWindow* n);
void DisconnectWindowEvents(GtkNativeWindow* n);

} // namespace VellumUI

// The GTK back end's accessibility bridge: each native window's content is
// a canvas widget whose ATK object has, as its children, one ATK object per
// node of the window's accessible tree. GTK's atk-bridge carries them to
// AT-SPI, where screen readers, switch access and desktop tests find them.
// Node objects are made only when a client asks for them, and events are
// sent only once one has.
// Included only by the back end's own .cpp files.
//
// Threads: UI thread only (GTK's).
#pragma once

#include "toolkit/platform/Accessibility.h"

#include <gtk/gtk.h>

#include <map>

namespace VellumUI {

class GtkAccessibility : public AccessibilityBridge {
public:
    GtkAccessibility();
    ~GtkAccessibility() override;
    GtkAccessibility(const GtkAccessibility&) = delete;
    GtkAccessibility& operator=(const GtkAccessibility&) = delete;

    // The process's bridge (the GTK platform's), or null.
    static GtkAccessibility* Current();

    void SetSource(HWND hwnd, AccessibleSource* source) override;
    bool IsListening() const override { return m_listening; }
    void Notify(HWND hwnd, AccessibleEvent event, AccessibleId id) override;

    // For the ATK objects.
    AccessibleSource* GetSource(HWND hwnd) const;
    void NoteClientAsked() { m_listening = true; }
    // The window's canvas widget, and its ATK object once made.
    void SetCanvas(HWND hwnd, GtkWidget* canvas);
    GtkWidget* GetCanvas(HWND hwnd) const;
    // The ATK object of a node (the canvas's for the root), made on first
    // request; borrowed (the bridge keeps it until the window goes).
    AtkObject* NodeObject(HWND hwnd, AccessibleId id);

private:
    struct Window {
        AccessibleSource* source = nullptr;
        GtkWidget* canvas = nullptr;
        std::map<AccessibleId, AtkObject*> nodes; // one reference each
    };
    // Marks the window's node objects gone and lets them go.
    void DropNodes(Window& window);

    std::map<HWND, Window> m_windows;
    bool m_listening = false;
};

// The widget that shows a window's picture and holds its hosted entries (a
// GtkFixed), with the window's accessible tree below its ATK object.
GtkWidget* CreateAccessibleCanvas(HWND hwnd);

} // namespace VellumUI

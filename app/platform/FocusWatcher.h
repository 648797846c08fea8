// Which program has the keyboard focus: the window class (WM_CLASS's class
// part on X11, the app id on Wayland) of the focused toplevel window, told
// whenever it changes. Back ends: X11 (the root window's
// _NET_ACTIVE_WINDOW, through property events, so nothing runs while the
// focus stays; X11 programs in a Wayland session are seen through XWayland
// when the compositor sets the property) and a simulated one for tests.
//
// Ownership: the program's entry makes one for the window's run. Threads:
// Start and Stop on one thread; a back end tells its listener on a thread
// of its own, which must only post.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quillon {

class FocusWatcher {
public:
    // The focused window's class; empty when no window has the focus or it
    // has no class.
    using Listener = std::function<void(const std::string& window_class)>;

    virtual ~FocusWatcher() = default;
    // Tells `listener` the current class at once, then each change. False
    // when the back end cannot watch (no display).
    virtual bool Start(Listener listener) = 0;
    virtual void Stop() = 0;
    // The classes of the toplevel windows open now, for choosing a program
    // to bind; in stacking order where known.
    virtual std::vector<std::string> GetWindowClasses() = 0;
};

// The X11 back end on $DISPLAY; null when there is none.
std::unique_ptr<FocusWatcher> CreateX11FocusWatcher();

// A focus the test sets: each SetFocus is told at once on the caller's
// thread.
class SimulatedFocusWatcher final : public FocusWatcher {
public:
    bool Start(Listener listener) override;
    void Stop() override;
    std::vector<std::string> GetWindowClasses() override;
    void SetFocus(const std::string& window_class);
    void SetWindowClasses(std::vector<std::string> classes);

private:
    std::mutex m_lock;
    Listener m_listener;
    std::string m_focus;
    std::vector<std::string> m_classes;
};

} // namespace Quillon

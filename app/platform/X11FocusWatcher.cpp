// The X11 focus watcher over XCB: a connection of its own, the root window's
// property events, and a thread that sleeps in poll() on the connection and
// a stop eventfd. XCB hands errors back with their replies, so a window
// that is gone before its class is read costs nothing and touches no
// process-wide error handler (GTK keeps its own).
#include "app/platform/FocusWatcher.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace Quillon {

namespace {

// WM_CLASS is two NUL-ended strings; names longer than this are no class a
// user typed and are cut.
constexpr std::uint32_t kMaxClassWords = 64; // 256 bytes, in 32-bit units
// Toplevel windows looked at for the binding list at most.
constexpr std::uint32_t kMaxClients = 1024;

// XCB replies and events are malloc'd and freed by the caller; this deleter frees them on every
// return path.
struct ReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, ReplyFree>;

// Waits for the server's round trip; only_if_exists is 0 so a missing atom is created, and a
// failed reply gives XCB_ATOM_NONE, which Start refuses.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

class X11FocusWatcher final : public FocusWatcher {
public:
    X11FocusWatcher(xcb_connection_t* connection, xcb_window_t root)
        : m_connection(connection), m_root(root) {
        m_activeAtom = InternAtom(m_connection, "_NET_ACTIVE_WINDOW");
        m_clientsAtom = InternAtom(m_connection, "_NET_CLIENT_LIST_STACKING");
    }
    ~X11FocusWatcher() override {
        // The thread reads the connection, so it is joined before the connection is closed.
        Stop();
        xcb_disconnect(m_connection);
    }

    bool Start(Listener listener) override {
        // Only one thread at a time, and without the active-window atom there is nothing to watch.
        if (m_thread.joinable() || m_activeAtom == XCB_ATOM_NONE) {
            return false;
        }
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        if (m_stop < 0) {
            return false;
        }
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Asks for PropertyNotify on the root, where _NET_ACTIVE_WINDOW changes; the flush sends
        // it now instead of leaving it in XCB's output buffer.
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_listener = std::move(listener);
        // Run reports the current class once before waiting, and the listener is always called on
        // this thread.
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override {
        if (m_thread.joinable()) {
            // Any count wakes Run's poll on the eventfd and makes it return; if the thread already
            // ended on a connection error, the write does no harm and join returns at once.
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_stop, &one, sizeof one);
            m_thread.join();
        }
        if (m_stop >= 0) {
            ::close(m_stop);
            m_stop = -1;
        }
    }

    std::vector<std::string> GetWindowClasses() override {
        // Keeps this call's requests and replies from interleaving with the watcher thread's on
        // the shared connection.
        std::lock_guard lock(m_requestLock);
        std::vector<std::string> classes;
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            m_connection, 0, m_root, m_clientsAtom, XCB_ATOM_WINDOW, 0, kMaxClients);
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr));
        if (!reply || reply->format != 32) {
            return classes;
        }
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and format 32 means 4 bytes per window, so 12 bytes give 3
        // windows; long_length capped the list at kMaxClients.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i) {
            std::string name = ClassOf(windows[i]);
            // Windows without a class are skipped and each class is listed once, in the order it
            // first appears.
            if (!name.empty() && std::find(classes.begin(), classes.end(), name) == classes.end()) {
                classes.push_back(std::move(name));
            }
        }
        return classes;
    }

private:
    // The class part of a window's WM_CLASS ("instance\0class\0").
    std::string ClassOf(xcb_window_t window) {
        // Callers hold m_requestLock; no window or a failed reply gives an empty class.
        if (window == XCB_WINDOW_NONE) {
            return {};
        }
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, kMaxClassWords);
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr));
        if (!reply || reply->format != 8) {
            return {};
        }
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        const std::string value(bytes, length);
        // For "edit\0Edit\0" (10 bytes) first is 4 and end is 9, so the class is the 4 bytes from
        // 5, "Edit"; a value cut before its second NUL runs to the end.
        const std::size_t first = value.find('\0');
        if (first == std::string::npos) {
            return {};
        }
        const std::size_t end = value.find('\0', first + 1);
        return value.substr(first + 1, (end == std::string::npos ? length : end) - first - 1);
    }

    std::string ActiveClass() {
        std::lock_guard lock(m_requestLock);
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, m_root, m_activeAtom, XCB_ATOM_WINDOW, 0, 1);
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr));
        // A missing property, one of another type, or one shorter than a window gives an empty
        // class.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
            return {};
        }
        xcb_window_t window = XCB_WINDOW_NONE;
        std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
        return ClassOf(window);
    }

    void Tell() {
        std::string now = ActiveClass();
        // The first call always reports, even an empty class; later calls report only a change, so
        // repeated notifications for the same focus stay silent.
        if (m_told && now == m_last) {
            return;
        }
        m_told = true;
        m_last = now;
        m_listener(now);
    }

    void Run() {
        Tell();
        pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_stop, POLLIN, 0}};
        for (;;) {
            bool changed = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                // The high bit marks events sent by another client; clearing it matches those too.
                const auto type = static_cast<std::uint8_t>(event->response_type & ~0x80);
                if (type == XCB_PROPERTY_NOTIFY &&
                    reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == m_activeAtom) {
                    changed = true;
                }
                std::free(event);
            }
            if (changed) {
                // Events that came while the class was read wait in XCB's
                // queue, not on the socket: look there again first.
                Tell();
                continue;
            }
            // A broken connection ends the thread; Start keeps refusing until Stop joins it.
            if (xcb_connection_has_error(m_connection) != 0) {
                return;
            }
            // Sleeps without a timeout until the X socket or the eventfd is readable; EINTR just
            // loops again.
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
                return;
            }
            // Any event on the stop eventfd ends the loop; its count is never read, as Stop closes
            // it after the join.
            if (fds[1].revents != 0) {
                return;
            }
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    xcb_atom_t m_clientsAtom = XCB_ATOM_NONE;
    // The watcher's thread and GetWindowClasses share the connection's
    // request and reply order.
    std::mutex m_requestLock;
    Listener m_listener;
    std::thread m_thread;
    int m_stop = -1;
    bool m_told = false;
    std::string m_last;
};

} // namespace

std::unique_ptr<FocusWatcher> CreateX11FocusWatcher() {
    // xcb_connect with a null name reads DISPLAY itself; checking first avoids a connection
    // attempt when none is set.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        return nullptr;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an error connection rather than null, and it must still be disconnected.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen DISPLAY names, so the watcher uses that screen's root window.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<X11FocusWatcher>(connection, screens.data->root);
}

} // namespace Quillon

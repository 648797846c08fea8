// The X11 back end of the screen source.
// Provides: the root window's image through MIT-SHM when the display is local
// and the extension answers (one shared image, reused while the screen size
// stays), plain XGetImage otherwise; 24- and 32-bit TrueColor screens read
// directly, other visuals pixel by pixel.
// Leaves out: Wayland sessions (no source: the grid keeps its colours).
// Their X server, XWayland, sees only the X11 programs' windows, so the
// root window would not be the screen the user sees.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "app/lighting/ScreenSource.h"

namespace Quillon {

namespace {

constexpr int kDirectBitsPerPixel = 32;
constexpr unsigned long kRedMask = 0xFF0000;
constexpr unsigned long kGreenMask = 0x00FF00;
constexpr unsigned long kBlueMask = 0x0000FF;
constexpr int kShmPermissions = 0600;

// Shared memory reaches only a server on this machine; attaching it over a
// remote connection would fail with an X error.
bool IsLocalDisplay(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const std::string_view display(name);
    return display.starts_with(":") || display.starts_with("unix:");
}

bool IsWaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return (wayland != nullptr && *wayland != '\0') ||
           (session != nullptr && std::string_view(session) == "wayland");
}

// X errors on the screen source's own connections (a refused shared-memory
// attach, a request the server turns down) are counted here instead of
// reaching Xlib's default handler, which would end the program when no
// other handler is installed (GTK's Wayland back end, the headless toolkit).
// Errors on other connections go on to the handler installed before.
class ScreenErrors {
public:
    static void Watch(Display* display) {
        std::call_once(s_installed, [] { s_previous = XSetErrorHandler(&OnError); });
        std::lock_guard lock(s_lock);
        s_watched.push_back({display, 0});
    }
    static void Forget(Display* display) {
        std::lock_guard lock(s_lock);
        std::erase_if(s_watched, [display](const Watched& w) { return w.display == display; });
    }
    // Errors seen on `display` since the last call.
    static int Take(Display* display) {
        std::lock_guard lock(s_lock);
        for (Watched& watched : s_watched) {
            if (watched.display == display) {
                return std::exchange(watched.errors, 0);
            }
        }
        return 0;
    }

private:
    struct Watched {
        Display* display;
        int errors;
    };
    static int OnError(Display* display, XErrorEvent* event) {
        {
            std::lock_guard lock(s_lock);
            for (Watched& watched : s_watched) {
                if (watched.display == display) {
                    ++watched.errors;
                    return 0;
                }
            }
        }
        return s_previous != nullptr ? s_previous(display, event) : 0;
    }

    static inline std::once_flag s_installed;
    static inline XErrorHandler s_previous = nullptr;
    static inline std::mutex s_lock;
    static inline std::vector<Watched> s_watched;
};

class X11ScreenSource final : public ScreenSource {
public:
    explicit X11ScreenSource(Display* display)
        : m_display(display), m_root(DefaultRootWindow(display)) {
        ScreenErrors::Watch(display);
        int major = 0;
        int minor = 0;
        Bool pixmaps = False;
        m_useShm = IsLocalDisplay(DisplayString(display)) &&
                   XShmQueryVersion(display, &major, &minor, &pixmaps) == True;
    }
    ~X11ScreenSource() override {
        ReleaseImage();
        XCloseDisplay(m_display);
        ScreenErrors::Forget(m_display);
    }
    X11ScreenSource(const X11ScreenSource&) = delete;
    X11ScreenSource& operator=(const X11ScreenSource&) = delete;

    bool Grab(ScreenFrame& frame) override {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, m_root, &attributes) == 0 || attributes.width <= 0 ||
            attributes.height <= 0) {
            return false;
        }
        if (attributes.width != m_width || attributes.height != m_height) {
            ReleaseImage();
            m_width = attributes.width;
            m_height = attributes.height;
        }
        if (!GrabImage()) {
            return false;
        }
        return Convert(frame);
    }

private:
    bool GrabImage() {
        if (m_useShm) {
            if (m_image == nullptr && !CreateShmImage()) {
                m_useShm = false;
            } else if (XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes) == True) {
                return true;
            } else {
                ReleaseImage();
                m_useShm = false;
            }
        }
        ReleaseImage();
        m_image = XGetImage(m_display, m_root, 0, 0, static_cast<unsigned>(m_width),
                            static_cast<unsigned>(m_height), AllPlanes, ZPixmap);
        return m_image != nullptr;
    }

    bool CreateShmImage() {
        Visual* visual = DefaultVisual(m_display, DefaultScreen(m_display));
        const int depth = DefaultDepth(m_display, DefaultScreen(m_display));
        m_image = XShmCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                  &m_shm, static_cast<unsigned>(m_width),
                                  static_cast<unsigned>(m_height));
        if (m_image == nullptr) {
            return false;
        }
        const std::size_t bytes = static_cast<std::size_t>(m_image->bytes_per_line) * m_height;
        m_shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | kShmPermissions);
        if (m_shm.shmid < 0) {
            XDestroyImage(m_image);
            m_image = nullptr;
            return false;
        }
        m_shm.shmaddr = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_image->data = m_shm.shmaddr;
        m_shm.readOnly = False;
        m_shmAttached =
            m_shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(m_display, &m_shm) == True;
        // Marked for removal now: the segment goes away with the last detach,
        // even if this process dies.
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        if (!m_shmAttached) {
            ReleaseImage();
            return false;
        }
        // The server answers the attach only now: an error means it cannot
        // reach the segment (another machine, another IPC namespace).
        XSync(m_display, False);
        if (ScreenErrors::Take(m_display) != 0) {
            m_shmAttached = false;
            ReleaseImage();
            return false;
        }
        return true;
    }

    void ReleaseImage() {
        if (m_image == nullptr) {
            return;
        }
        if (m_shmAttached) {
            XShmDetach(m_display, &m_shm);
            XSync(m_display, False);
            m_shmAttached = false;
        }
        const bool shared = m_image->data == m_shm.shmaddr && m_shm.shmaddr != nullptr;
        if (shared) {
            if (m_shm.shmaddr != reinterpret_cast<char*>(-1)) {
                shmdt(m_shm.shmaddr);
            }
            m_image->data = nullptr; // not XDestroyImage's to free
            m_shm.shmaddr = nullptr;
        }
        XDestroyImage(m_image);
        m_image = nullptr;
    }

    // Direct reading when the image already is 0x00RRGGBB words; otherwise
    // the pixels are converted through XGetPixel into a buffer of our own.
    bool Convert(ScreenFrame& frame) {
        XImage* image = m_image;
        if (image->bits_per_pixel == kDirectBitsPerPixel && image->red_mask == kRedMask &&
            image->green_mask == kGreenMask && image->blue_mask == kBlueMask &&
            image->byte_order == LSBFirst && image->bytes_per_line % 4 == 0) {
            frame.pixels = reinterpret_cast<const std::uint32_t*>(image->data);
            frame.stride = image->bytes_per_line / 4;
        } else {
            if (image->red_mask == 0 || image->green_mask == 0 || image->blue_mask == 0) {
                return false; // not a TrueColor image
            }
            m_converted.resize(static_cast<std::size_t>(m_width) * m_height);
            for (int y = 0; y < m_height; ++y) {
                for (int x = 0; x < m_width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    m_converted[static_cast<std::size_t>(y) * m_width + x] =
                        Channel(pixel, image->red_mask) << 16 |
                        Channel(pixel, image->green_mask) << 8 | Channel(pixel, image->blue_mask);
                }
            }
            frame.pixels = m_converted.data();
            frame.stride = m_width;
        }
        frame.width = m_width;
        frame.height = m_height;
        return true;
    }

    // A channel scaled to 0..255 from its mask.
    static std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (((mask >> shift) & 1) == 0) {
            ++shift;
        }
        const unsigned long maximum = mask >> shift;
        return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / maximum);
    }

    Display* m_display;
    Window m_root;
    bool m_useShm = false;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm{};
    bool m_shmAttached = false;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_converted;
};

} // namespace

std::unique_ptr<ScreenSource> CreateX11ScreenSource() {
    if (std::getenv("DISPLAY") == nullptr || IsWaylandSession()) {
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    return std::make_unique<X11ScreenSource>(display);
}

} // namespace Quillon

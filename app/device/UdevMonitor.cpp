/*
 * Watches udev's netlink stream for hidraw devices on a background thread and passes each add or
 * remove to a DeviceChangeSink as an arrival or a removal, with the device's syspath converted to
 * a wide string. Start builds the udev context, the monitor and a wake eventfd inside an Impl, and
 * stores that Impl only once the thread is running. Stop writes to the eventfd so poll returns,
 * joins the thread and only then frees the Impl. The sink is taken by reference and must outlive
 * Stop or the destructor.
 */
#include "app/device/UdevMonitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

#include "common/Utf.h"

namespace Quillon {

namespace {

// The overloads let one deleter type serve all three unique_ptr aliases, each releasing its handle
// with the matching unref call.
struct UdevDeleter {
    void operator()(udev* handle) const noexcept { udev_unref(handle); }
    void operator()(udev_monitor* handle) const noexcept { udev_monitor_unref(handle); }
    void operator()(udev_device* handle) const noexcept { udev_device_unref(handle); }
};

using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using MonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;
using DevicePtr = std::unique_ptr<udev_device, UdevDeleter>;

// A file descriptor closed with its owner.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

struct UdevMonitor::Impl {
    UdevPtr context;
    MonitorPtr monitor;
    FileDescriptor wake; // eventfd that tells the thread to leave
    std::thread thread;

    void Loop(DeviceChangeSink& sink) {
        // Slot 0 is the monitor socket and slot 1 the wake eventfd; the timeout of -1 blocks until
        // either is ready.
        pollfd fds[2] = {{udev_monitor_get_fd(monitor.get()), POLLIN, 0}, {wake.Get(), POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            // The eventfd is never read, so once it is signalled the loop can only leave; a
            // hung-up or invalid monitor socket also ends it.
            if (fds[1].revents != 0 || (fds[0].revents & (POLLHUP | POLLNVAL)) != 0) {
                return;
            }
            if (fds[0].revents == 0) {
                continue;
            }
            // POLLERR (a receive buffer overrun) without POLLIN is cleared by
            // the receive below, which then returns nothing; skipping it
            // would wake poll() again at once, forever.
            DevicePtr device(udev_monitor_receive_device(monitor.get()));
            if (!device) {
                continue;
            }
            const char* action = udev_device_get_action(device.get());
            const char* path = udev_device_get_syspath(device.get());
            // Events without an action or a syspath are dropped, and actions other than add and
            // remove fall through without a post.
            if (action == nullptr || path == nullptr) {
                continue;
            }
            if (std::strcmp(action, "add") == 0) {
                sink.PostDeviceChange(kDeviceArrival, Common::Utf8ToWide(path));
            } else if (std::strcmp(action, "remove") == 0) {
                sink.PostDeviceChange(kDeviceRemoveComplete, Common::Utf8ToWide(path));
            }
        }
    }
};

UdevMonitor::UdevMonitor() = default;

UdevMonitor::~UdevMonitor() {
    Stop();
}

// A second Start while running returns true and keeps the first sink. On any failure the local
// Impl frees its handles and m_impl stays empty, so Start can be called again.
bool UdevMonitor::Start(DeviceChangeSink& sink) {
    if (m_impl) {
        return true;
    }
    auto impl = std::make_unique<Impl>();
    impl->context.reset(udev_new());
    if (!impl->context) {
        return false;
    }
    impl->monitor.reset(udev_monitor_new_from_netlink(impl->context.get(), "udev"));
    if (!impl->monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(impl->monitor.get(), "hidraw", nullptr) <
            0 ||
        udev_monitor_enable_receiving(impl->monitor.get()) < 0) {
        return false;
    }
    impl->wake = FileDescriptor(::eventfd(0, EFD_CLOEXEC));
    if (impl->wake.Get() < 0) {
        return false;
    }
    // The raw pointer stays valid after the move into m_impl, because moving the unique_ptr leaves
    // the Impl object where it is.
    Impl* raw = impl.get();
    impl->thread = std::thread([raw, &sink] { raw->Loop(sink); });
    m_impl = std::move(impl);
    return true;
}

void UdevMonitor::Stop() {
    if (!m_impl) {
        return;
    }
    // An eventfd write takes an 8-byte integer; any nonzero count makes it readable and wakes the
    // poll.
    const std::uint64_t one = 1;
    if (::write(m_impl->wake.Get(), &one, sizeof one) < 0) {
        // The eventfd cannot fail to take one increment; nothing else to do.
    }
    if (m_impl->thread.joinable()) {
        m_impl->thread.join();
    }
    // Freeing after the join closes the monitor and eventfd only once the loop no longer uses
    // them.
    m_impl.reset();
}

} // namespace Quillon

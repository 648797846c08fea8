#include "app/softkeys/EvdevKeyFilter.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/device/Clock.h"
#include "app/softkeys/EvdevRouter.h"
#include "common/Log.h"

namespace Quillon {

namespace {

constexpr std::int64_t kUsPerSecond = 1000000;

std::int64_t SteadyMicroseconds() {
    return SystemClock().NowUs();
}

// The grab is always set on the descriptor itself, never through
// libevdev_grab: libevdev keeps its own idea of the grab and skips a call
// that matches it, so after the guard's direct release (which must take no
// lock libevdev could be holding) it would believe a new grab was in place.
bool SetGrab(int fd, bool grab) {
    // The kernel reads the argument's value, not what it points to.
    return ::ioctl(fd, EVIOCGRAB, grab ? reinterpret_cast<void*>(1) : nullptr) == 0;
}

} // namespace

// One grabbed node: its descriptor, libevdev's view of it, and the events of
// the current batch that are to be passed on.
struct EvdevKeyFilter::Input {
    int fd = -1;
    libevdev* dev = nullptr;
    bool grabbed = false;
    // When the grab was asked for, on the clock of the node's event times
    // (CLOCK_REALTIME, evdev's default): events stamped earlier were
    // delivered to the rest of the system as well.
    std::int64_t grabbed_at_us = 0;
    std::atomic<bool> gone{false}; // set by the reader when the node is unplugged
    EvdevRouter router;

    Input(EvdevRouter::KeyOffer offer, VirtualDevice& passthrough)
        : router(std::move(offer), passthrough) {}
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    ~Input() {
        if (dev != nullptr) {
            if (grabbed) {
                SetGrab(fd, false);
            }
            libevdev_free(dev);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

EvdevKeyFilter::EvdevKeyFilter(std::vector<UsbIds> ids, std::shared_ptr<VirtualDevice> passthrough,
                               std::string sysfs_root, std::string dev_root)
    : m_ids(std::move(ids)), m_passthrough(std::move(passthrough)),
      m_sysfsRoot(std::move(sysfs_root)), m_devRoot(std::move(dev_root)) {}

EvdevKeyFilter::~EvdevKeyFilter() {
    Close();
}

bool EvdevKeyFilter::Open() {
    std::lock_guard control(m_control);
    m_open = true;
    return true;
}

void EvdevKeyFilter::Close() {
    std::lock_guard control(m_control);
    StopReader();
    CloseInputs();
    ClearQueue();
    m_open = false;
}

std::vector<std::string> EvdevKeyFilter::GetAttachedNodes() const {
    std::lock_guard control(m_control);
    return m_nodes;
}

void EvdevKeyFilter::CloseInputs() {
    m_inputs.clear();
    m_nodes.clear();
}

bool EvdevKeyFilter::AttachDevices() {
    std::lock_guard control(m_control);
    if (!m_open || !m_passthrough) {
        return false;
    }
    const std::vector<std::string> nodes = FindKeyboardEventNodes(m_ids, m_sysfsRoot, m_devRoot);
    const bool anyGone = std::any_of(m_inputs.begin(), m_inputs.end(),
                                     [](const auto& input) { return input->gone.load(); });
    if (nodes == m_nodes && !m_inputs.empty() && !anyGone) {
        return true; // the same keyboard, still grabbed
    }
    StopReader();
    CloseInputs();
    for (const std::string& node : nodes) {
        auto input = std::make_unique<Input>(
            [this](int key_code, int evdev_code, bool pressed, std::int64_t time_us) {
                return OfferKey(key_code, evdev_code, pressed, time_us);
            },
            *m_passthrough);
        input->fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (input->fd < 0 || libevdev_new_from_fd(input->fd, &input->dev) != 0) {
            Common::LogDeviceFault("key filter: cannot read key events from " + node +
                                   (input->fd < 0 ? std::string(": ") + std::strerror(errno)
                                                  : std::string(": not an event device")));
            input->dev = nullptr;
            continue;
        }
        m_inputs.push_back(std::move(input));
        m_nodes.push_back(node);
    }
    return !m_inputs.empty();
}

bool EvdevKeyFilter::Activate() {
    std::lock_guard control(m_control);
    if (m_inputs.empty() || IsReleased()) {
        return false;
    }
    if (m_reader.joinable()) {
        return true;
    }
    // Withheld events need somewhere to go: without the virtual device a grab
    // would silence the keyboard.
    if (!m_passthrough || !m_passthrough->Open()) {
        return false;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0) {
        return false;
    }
    m_readerDone = false;
    m_reader = std::thread([this] {
        ReadLoop();
        m_readerDone = true;
    });
    std::vector<int> fds;
    for (const auto& input : m_inputs) {
        fds.push_back(input->fd);
    }
    if (!m_guard.Start(std::move(fds), [this] { OnStall(); })) {
        Common::LogDeviceFault("key filter: the stall guard could not start");
    }
    return true;
}

bool EvdevKeyFilter::Resume() {
    std::lock_guard control(m_control);
    if (!IsReleased()) {
        return true;
    }
    if (m_reader.joinable() && !m_readerDone.load()) {
        // A stalled reader still holds whatever stopped it; taking the
        // keyboard now would silence it again.
        Common::LogDeviceFault("key filter: not turned on again, its reader has not come back");
        return false;
    }
    StopReader();
    m_chord.Reset(); // the reader is gone: nobody else touches it
    ClearReleased();
    return true;
}

bool EvdevKeyFilter::SetRecorder(KeyRecorder recorder) {
    std::lock_guard control(m_control);
    const bool recording = static_cast<bool>(recorder);
    KeyFilterBase::SetRecorder(std::move(recorder));
    if (recording && !m_reader.joinable()) {
        Open();
        return AttachDevices() && Activate();
    }
    return true;
}

void EvdevKeyFilter::StopReader() {
    m_guard.Stop();
    if (m_reader.joinable()) {
        const std::uint64_t one = 1;
        if (::write(m_wake, &one, sizeof one) == sizeof one) {
            m_reader.join();
        } else {
            m_reader.detach(); // cannot happen with an eventfd; never block here
        }
    }
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    for (auto& input : m_inputs) {
        if (input->grabbed) {
            // Keys held now are released to the system by the keyboard
            // itself, not through us.
            input->router.ReleaseHeld(SteadyMicroseconds());
            SetGrab(input->fd, false);
            input->grabbed = false;
        }
    }
}

void EvdevKeyFilter::UngrabAll() {
    for (const auto& input : m_inputs) {
        SetGrab(input->fd, false);
    }
}

void EvdevKeyFilter::ReleaseAllHeld() {
    for (auto& input : m_inputs) {
        if (input->grabbed) {
            input->router.ReleaseHeld(SteadyMicroseconds());
            input->grabbed = false;
        }
    }
}

void EvdevKeyFilter::OnStall() {
    // The reader is stuck (a lock, a blocked write): the keyboard goes back
    // to the system first, whatever holds the reader.
    UngrabAll();
    Common::LogDeviceFault("key filter: an event waited " + std::to_string(kStallLimitMs) +
                           " ms unread; the keyboard was given back to the system");
    MarkReleased(KeyboardRelease::Stall);
}

void EvdevKeyFilter::TryGrab(Input& input) {
    for (unsigned code = 0; code <= KEY_MAX; ++code) {
        if (libevdev_has_event_code(input.dev, EV_KEY, code) &&
            libevdev_get_event_value(input.dev, EV_KEY, code) != 0) {
            return; // a key is held; try again at the next report
        }
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    input.grabbed_at_us = static_cast<std::int64_t>(now.tv_sec) * kUsPerSecond + now.tv_nsec / 1000;
    input.grabbed = SetGrab(input.fd, true);
}

void EvdevKeyFilter::ReadLoop() {
    std::vector<pollfd> fds;
    for (auto& input : m_inputs) {
        TryGrab(*input);
        fds.push_back({input->fd, POLLIN, 0});
    }
    fds.push_back({m_wake, POLLIN, 0});
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Common::LogDeviceFault(std::string("key filter stopped: poll failed: ") +
                                   std::strerror(errno));
            return;
        }
        if (fds.back().revents != 0) {
            return;
        }
        if (IsReleased()) {
            // Given back (a stall, seen once the reader moves again): what
            // it still holds on the virtual device goes up, and it stops.
            ReleaseAllHeld();
            return;
        }
        for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            Input& input = *m_inputs[i];
            if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 || !ReadInput(input)) {
                // Unplugged: poll skips negative descriptors.
                if (input.grabbed) {
                    input.router.ReleaseHeld(SteadyMicroseconds());
                }
                input.gone = true;
                fds[i].fd = -1;
            }
            m_guard.NoteProgress();
            if (IsReleased()) {
                ReleaseAllHeld();
                return;
            }
        }
    }
}

bool EvdevKeyFilter::ReadInput(Input& input) {
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    input_event event{};
    for (;;) {
        const int rc = libevdev_next_event(input.dev, flags, &event);
        if (rc == -EAGAIN) {
            if (flags == LIBEVDEV_READ_FLAG_SYNC) {
                flags = LIBEVDEV_READ_FLAG_NORMAL; // caught up after a drop
                continue;
            }
            return true;
        }
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were dropped: libevdev replays the state changes.
            flags = LIBEVDEV_READ_FLAG_SYNC;
        } else if (rc != LIBEVDEV_READ_STATUS_SUCCESS) {
            return false;
        }
        HandleEvent(input, {event.type, event.code, event.value},
                    static_cast<std::int64_t>(event.input_event_sec) * kUsPerSecond +
                        event.input_event_usec);
        if (IsReleased()) {
            return true; // the rest is the system's, straight from the node
        }
    }
}

void EvdevKeyFilter::HandleEvent(Input& input, const InputEvent& event, std::int64_t time_us) {
    if (IsReleased()) {
        return;
    }
    if (input.grabbed && time_us < input.grabbed_at_us) {
        // Read after the grab but sent before it: the system has seen this
        // event already, so passing it on would double it. A key pressed
        // then must also be released to the system: the grab waits again
        // until no key is held.
        if (event.type == EV_KEY && event.value != 0) {
            SetGrab(input.fd, false);
            input.grabbed = false;
        }
        return;
    }
    // The panic chord comes first: no lookup, no lock, nothing that could be
    // what keeps the keyboard.
    if (input.grabbed && event.type == EV_KEY && event.value != kKeyRepeated &&
        m_chord.Update(event.code, event.value != kKeyReleased)) {
        UngrabAll();
        ReleaseAllHeld();
        MarkReleased(KeyboardRelease::PanicChord);
        return;
    }
    if (!input.grabbed) {
        // Not yet grabbed: the system still sees these events itself.
        if (event.type == EV_SYN && event.code == SYN_REPORT) {
            TryGrab(input);
        }
        return;
    }
    input.router.Handle(event, time_us);
}

} // namespace Quillon

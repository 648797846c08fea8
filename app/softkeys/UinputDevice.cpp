/*
 * Builds the Linux virtual input device. DoOpen opens the uinput node and makes a libevdev
 * description with a name, virtual bus ids and key, relative-axis and autorepeat capabilities,
 * then creates the uinput device from it. The descriptor, description and uinput handle live
 * together in Handles, so an open that fails part way closes whatever it made, and DoClose drops
 * all three at once. Emit writes each event of a batch through the uinput handle. EventDevice
 * calls all three under its lock.
 */
#include "app/softkeys/UinputDevice.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/softkeys/EvdevCodes.h"
#include "common/Log.h"

namespace Quillon {

namespace {

// Keyboard usages that can have a key, media key codes, mouse report bits.
constexpr int kLastUsage = 0xE7;
// One key code for each bit of the mouse report byte, the same eight bits that VHidev and
// FrameDiff use.
constexpr int kMouseBits = 8;

struct EvdevDeleter {
    void operator()(libevdev* dev) const { libevdev_free(dev); }
};
struct UinputDeleter {
    void operator()(libevdev_uinput* dev) const { libevdev_uinput_destroy(dev); }
};

void EnableCapabilities(libevdev* dev) {
    libevdev_enable_event_type(dev, EV_KEY);
    for (int usage = 0; usage <= kLastUsage; ++usage) {
        // Usages that EvdevFromUsage maps to 0 have no evdev key, so they get no capability, and
        // FrameDiff never emits them.
        if (const int code = EvdevFromUsage(usage); code != 0) {
            libevdev_enable_event_code(dev, EV_KEY, static_cast<unsigned>(code), nullptr);
        }
    }
    // Enables the inclusive range of media key codes through their consumer usages, so the key
    // events that FrameDiff makes from consumer frames are accepted by the device.
    for (int key = kFirstMediaKeyCode; key <= kLastMediaKeyCode; ++key) {
        const int code = EvdevFromConsumerUsage(ConsumerUsageFromKeyCode(key));
        libevdev_enable_event_code(dev, EV_KEY, static_cast<unsigned>(code), nullptr);
    }
    for (int bit = 0; bit < kMouseBits; ++bit) {
        libevdev_enable_event_code(dev, EV_KEY, static_cast<unsigned>(EvdevFromMouseBit(bit)),
                                   nullptr);
    }
    // The relative axes let the key filter's pass-through write pointer motion and wheel events
    // from the keyboard's pointer interface.
    libevdev_enable_event_type(dev, EV_REL);
    for (unsigned axis : {REL_X, REL_Y, REL_HWHEEL, REL_WHEEL}) {
        libevdev_enable_event_code(dev, EV_REL, axis, nullptr);
    }
    // Kernel autorepeat for the device's held keys; the key filter drops the
    // repeats of the grabbed keyboard so keys do not repeat twice.
    libevdev_enable_event_type(dev, EV_REP);
}

} // namespace

// Destroyed in reverse order: the uinput device before the descriptor it
// writes to, which libevdev leaves to its owner.
struct UinputDevice::Handles {
    // Starts at -1, so a failed open or a Handles that never opened closes nothing.
    struct Descriptor {
        int fd = -1;
        ~Descriptor() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    };
    // Declared first so it is destroyed last, after the uinput device and the description that
    // still refer to it.
    Descriptor fd;
    std::unique_ptr<libevdev, EvdevDeleter> dev;
    std::unique_ptr<libevdev_uinput, UinputDeleter> uinput;
};

UinputDevice::UinputDevice(std::string uinput_path) : m_path(std::move(uinput_path)) {}

UinputDevice::~UinputDevice() {
    Close();
}

std::string UinputDevice::GetDeviceNode() const {
    if (!IsOpen() || !m_handles) {
        return {};
    }
    const char* node = libevdev_uinput_get_devnode(m_handles->uinput.get());
    return node != nullptr ? node : "";
}

bool UinputDevice::DoOpen() {
    auto handles = std::make_unique<Handles>();
    handles->fd.fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
    handles->dev.reset(libevdev_new());
    // Either failure ends the open. errno is read only when open failed, and returning destroys
    // handles, which closes a descriptor that did open.
    if (handles->fd.fd < 0 || !handles->dev) {
        Common::LogDeviceFault("cannot open " + m_path + " for the virtual input device: " +
                               (handles->fd.fd < 0 ? std::strerror(errno) : "libevdev_new failed"));
        return false;
    }
    libevdev_set_name(handles->dev.get(), kVirtualDeviceName);
    libevdev_set_id_bustype(handles->dev.get(), BUS_VIRTUAL);
    libevdev_set_id_vendor(handles->dev.get(), kVirtualDeviceVendor);
    libevdev_set_id_product(handles->dev.get(), kVirtualDeviceProduct);
    EnableCapabilities(handles->dev.get());
    libevdev_uinput* uinput = nullptr;
    // libevdev returns a negative errno on failure, so -rc prints it as a positive number.
    const int rc = libevdev_uinput_create_from_device(handles->dev.get(), handles->fd.fd, &uinput);
    if (rc != 0) {
        std::fprintf(stderr, "quillon: cannot create the virtual input device on %s (error %d)\n",
                     m_path.c_str(), -rc);
        return false;
    }
    handles->uinput.reset(uinput);
    // m_handles is set only after every step succeeded, so a null m_handles in Emit means the
    // device is not open.
    m_handles = std::move(handles);
    return true;
}

void UinputDevice::DoClose() {
    m_handles.reset();
}

bool UinputDevice::Emit(const InputEvents& events) {
    if (!m_handles) {
        return false;
    }
    bool ok = true;
    for (const InputEvent& event : events) {
        // Every event of the batch is written even after one fails, because the write comes before
        // `&& ok` and is never skipped. The result is false if any write failed.
        ok = libevdev_uinput_write_event(m_handles->uinput.get(), event.type, event.code,
                                         event.value) == 0 &&
             ok;
    }
    return ok;
}

} // namespace Quillon

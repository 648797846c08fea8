/*
 * Presents the simulated keyboard to the kernel through uhid, so that each interface the keyboard
 * announces on arrival becomes one uhid device with that interface's report descriptor, bus,
 * vendor and product, and is destroyed when the interface leaves. Run polls every device
 * descriptor plus an eventfd; OnHotplug and Stop write the eventfd so the loop rebuilds its poll
 * set or exits. Output, set-report and get-report requests on vendor-role devices go to the
 * simulated keyboard and are answered, while key commands from the control pipe become boot
 * keyboard input reports. m_lock guards the device list and the held keys, which the hotplug
 * listener, the key handler and the poll loop all touch.
 */
#include "sim/uhid/UhidQ400.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sim/SimKeyboardDesc.h"
#include "sim/uhid/UhidDescriptors.h"

namespace Quillon {

namespace {

// The name the keyboard gives itself over USB.
constexpr const char* kDeviceName = "Corvane Q400-RGB PT GAMING KEYBOARD";
// Feature reports are the report id and seven bytes (the vendor
// interface's descriptor).
constexpr std::size_t kFeatureReportBytes = 8;

// Retries only when a signal interrupts the write; a short write or any other error returns false,
// and callers that ignore it just lose that event.
bool WriteEvent(int fd, const uhid_event& event) {
    for (;;) {
        const ssize_t written = ::write(fd, &event, sizeof event);
        if (written == static_cast<ssize_t>(sizeof event)) {
            return true;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

// Copies at most size - 1 characters and always terminates, so longer text is cut off; size must
// be at least 1.
void CopyText(char* target, std::size_t size, const std::string& text) {
    std::strncpy(target, text.c_str(), size - 1);
    target[size - 1] = '\0';
}

} // namespace

// One interface of the attached keyboard, as one uhid device.
struct UhidQ400::Device {
    // Stays -1 until the uhid node opens; the destructor sends UHID_DESTROY and closes only for a
    // valid descriptor, so a Device dropped earlier releases nothing.
    int fd = -1;
    std::string path; // the simulated keyboard's name of the interface
    SimInterfaceDesc desc;
    // Filled by SimKeyboard::Open together with role and passed back with every transfer, so the
    // keyboard can tell which attachment a request comes from.
    int generation = 0;
    SimRole role = SimRole::Other;

    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    // Destroying a Device removes its uhid device from the kernel, so erasing it from m_devices is
    // how an interface disappears.
    ~Device() {
        if (fd >= 0) {
            uhid_event event{};
            event.type = UHID_DESTROY;
            WriteEvent(fd, event);
            ::close(fd);
        }
    }
};

// The eventfd is non-blocking so Run's drain read never stalls; both callbacks capture this, which
// is why the destructor detaches them first.
UhidQ400::UhidQ400(std::shared_ptr<SimKeyboard> keyboard, std::string uhid_path)
    : m_keyboard(std::move(keyboard)), m_uhidPath(std::move(uhid_path)), m_control(m_keyboard) {
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_control.SetKeyHandler([this](int usage, bool down) { return PressKey(usage, down); });
    m_hotplugListener = m_keyboard->AddHotplugListener(
        [this](bool arrived, const std::string& path) { OnHotplug(arrived, path); });
}

// The control pipe stops and the listener is removed before the devices go, so no PressKey or
// OnHotplug can run against a half-destroyed object.
UhidQ400::~UhidQ400() {
    m_control.Stop();
    m_keyboard->RemoveHotplugListener(m_hotplugListener);
    {
        std::lock_guard lock(m_lock);
        m_devices.clear();
    }
    if (m_wake >= 0) {
        ::close(m_wake);
    }
}

// Only probes whether the uhid node opens read-write, closing it at once.
bool UhidQ400::IsAvailable() const {
    const int fd = ::open(m_uhidPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool UhidQ400::SetControlPipe(const std::string& fifo_path) {
    return m_control.Start(fifo_path);
}

// On departure every device with that path is dropped and held keys are forgotten, so the next
// attachment starts with none down; on arrival the path must still be listed and the attached mode
// must exist in the description.
void UhidQ400::OnHotplug(bool arrived, const std::string& path) {
    std::unique_lock lock(m_lock);
    if (!arrived) {
        std::erase_if(m_devices, [&](const auto& device) { return device->path == path; });
        m_held.clear();
        return;
    }
    const std::vector<SimKeyboard::Interface> interfaces = m_keyboard->Interfaces();
    const auto found = std::find_if(interfaces.begin(), interfaces.end(),
                                    [&](const auto& interface) { return interface.path == path; });
    const int mode = m_keyboard->AttachedMode();
    const SimKeyboardDesc description = Q400Description();
    const auto mode_desc =
        std::find_if(description.modes.begin(), description.modes.end(),
                     [&](const SimModeDesc& candidate) { return candidate.mode == mode; });
    if (found == interfaces.end() || mode_desc == description.modes.end()) {
        return; // unplugged again meanwhile
    }
    auto device = std::make_unique<Device>();
    device->path = path;
    device->desc = found->desc;
    // A non-zero result means the keyboard refused the path; the Device is dropped while its fd is
    // still -1.
    if (m_keyboard->Open(path, device->generation, device->role) != 0) {
        return;
    }
    // Non-blocking so HandleEvent's read returns at once when a reused descriptor number has
    // nothing pending.
    device->fd = ::open(m_uhidPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (device->fd < 0) {
        return;
    }
    uhid_event event{};
    event.type = UHID_CREATE2;
    uhid_create2_req& create = event.u.create2;
    CopyText(reinterpret_cast<char*>(create.name), sizeof create.name, kDeviceName);
    // Numbered by the current device count: with two devices already created, the third gets
    // "quillon-uhid/input2".
    CopyText(reinterpret_cast<char*>(create.phys), sizeof create.phys,
             "quillon-uhid/input" + std::to_string(m_devices.size()));
    const std::vector<std::uint8_t> descriptor = UhidReportDescriptor(found->desc);
    std::copy(descriptor.begin(), descriptor.end(), create.rd_data);
    create.rd_size = static_cast<std::uint16_t>(descriptor.size());
    // The bus comes from the attached mode's description, vendor and product from the interface
    // itself.
    create.bus = mode_desc->bus;
    create.vendor = found->vid;
    create.product = found->pid;
    if (!WriteEvent(device->fd, event)) {
        ::close(device->fd);
        // Reset so the Device's destructor neither sends UHID_DESTROY nor closes the descriptor
        // again.
        device->fd = -1;
        return;
    }
    m_devices.push_back(std::move(device));
    // Unlocking before the wake lets the loop take the lock at once and poll the new descriptor on
    // its next pass.
    lock.unlock();
    const std::uint64_t one = 1;
    if (::write(m_wake, &one, sizeof one) < 0) {
        // The counter cannot overflow from one write; the loop wakes anyway.
    }
}

// m_held stays in press order without duplicates: each usage is removed, then appended again if
// down, so down 4, down 5, up 4 leaves {5}. Returns false when no boot keyboard device exists or
// every write failed.
bool UhidQ400::PressKey(int usage, bool down) {
    std::lock_guard lock(m_lock);
    std::erase(m_held, usage);
    if (down) {
        m_held.push_back(usage);
    }
    const auto report = BootKeyboardReport(m_held);
    bool sent = false;
    for (const auto& device : m_devices) {
        if (!IsBootKeyboard(device->desc)) {
            continue;
        }
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = static_cast<std::uint16_t>(report.size());
        std::copy(report.begin(), report.end(), event.u.input2.data);
        // WriteEvent comes first so every device gets the report even after one write succeeded.
        sent = WriteEvent(device->fd, event) || sent;
    }
    return sent;
}

int UhidQ400::DeviceCount() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_devices.size());
}

// Reads at most one event per call; a read that returns nothing or fails is ignored.
void UhidQ400::HandleEvent(Device& device) {
    uhid_event event{};
    const ssize_t got = ::read(device.fd, &event, sizeof event);
    if (got <= 0) {
        return;
    }
    // Only the vendor interfaces take reports: the others never see the
    // program's transfers, and their LED reports are not logged.
    const bool vendor = device.role != SimRole::Other;
    switch (event.type) {
    case UHID_OUTPUT: {
        const uhid_output_req& output = event.u.output;
        // Clamped so a size larger than the data array cannot copy past it.
        const std::size_t size = std::min<std::size_t>(output.size, sizeof output.data);
        if (vendor && output.rtype == UHID_OUTPUT_REPORT) {
            m_keyboard->Write(device.generation, device.role, std::span(output.data, size));
        }
        break;
    }
    case UHID_SET_REPORT: {
        const uhid_set_report_req& request = event.u.set_report;
        const std::size_t size = std::min<std::size_t>(request.size, sizeof request.data);
        int result = -1;
        if (vendor && request.rtype == UHID_FEATURE_REPORT) {
            result = m_keyboard->SendFeature(device.generation, device.role,
                                             std::span(request.data, size));
        }
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = request.id;
        // Only a positive byte count from the keyboard counts as success; non-vendor devices and
        // non-feature requests get EIO. The id lets the kernel match the reply to its request.
        reply.u.set_report_reply.err = result > 0 ? 0 : EIO;
        WriteEvent(device.fd, reply);
        break;
    }
    case UHID_GET_REPORT: {
        const uhid_get_report_req& request = event.u.get_report;
        // Byte 0 carries the requested report number and the rest start at zero; GetFeature fills
        // the buffer and returns how many bytes to hand back.
        std::uint8_t report[kFeatureReportBytes] = {request.rnum};
        int result = -1;
        if (vendor && request.rtype == UHID_FEATURE_REPORT) {
            result = m_keyboard->GetFeature(device.generation, device.role, report);
        }
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = request.id;
        if (result > 0) {
            reply.u.get_report_reply.size = static_cast<std::uint16_t>(result);
            std::copy_n(report, result, reply.u.get_report_reply.data);
        } else {
            reply.u.get_report_reply.err = EIO;
        }
        WriteEvent(device.fd, reply);
        break;
    }
    default:
        break; // start, stop, open, close: nothing to do
    }
}

// Returns false if the eventfd could not be created or poll fails other than by EINTR, and true
// once Stop ends the loop; the poll set is rebuilt on each pass from m_devices.
bool UhidQ400::Run() {
    if (m_wake < 0) {
        return false;
    }
    std::vector<pollfd> fds;
    std::vector<int> device_fds;
    while (!m_stop) {
        fds.clear();
        {
            std::lock_guard lock(m_lock);
            for (const auto& device : m_devices) {
                fds.push_back({device->fd, POLLIN, 0});
            }
        }
        // The wake descriptor always sits at index devices, right after the device descriptors.
        const std::size_t devices = fds.size();
        fds.push_back({m_wake, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            return false;
        }
        std::uint64_t count = 0;
        // Draining the counter keeps the next poll from returning at once for the same wake-up.
        if ((fds[devices].revents & POLLIN) != 0 && ::read(m_wake, &count, sizeof count) < 0) {
            // Already reset by another wake-up.
        }
        {
            // A device unplugged meanwhile is no longer in the list; its
            // descriptor number may belong to a new one, whose read then
            // finds nothing (non-blocking).
            std::lock_guard lock(m_lock);
            for (std::size_t i = 0; i < devices; ++i) {
                if ((fds[i].revents & POLLIN) == 0) {
                    continue;
                }
                // Matched by descriptor rather than by index because the list may have changed
                // since poll returned.
                for (const auto& device : m_devices) {
                    if (device->fd == fds[i].fd) {
                        HandleEvent(*device);
                        break;
                    }
                }
            }
        }
    }
    return true;
}

void UhidQ400::Stop() {
    // Set before the wake-up so the loop sees it once poll returns.
    m_stop = true;
    const std::uint64_t one = 1;
    if (::write(m_wake, &one, sizeof one) < 0) {
        // Nothing else can wake the loop; an eventfd takes one increment.
    }
}

} // namespace Quillon

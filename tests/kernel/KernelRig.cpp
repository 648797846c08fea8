/*
 * Implements the kernel test rig: a guard that ends the process outside the bench guest, a udev
 * wait, an emulated keyboard whose uhid loop runs on its own thread, and a nonblocking evdev
 * reader. EmulatedQ400 starts the uhid loop before it plugs the keyboard in. Its destructor stops
 * and joins that thread before detaching, then waits for udev. KeyboardNode returns the first of
 * the keyboard's event nodes that advertises KEY_A.
 */
#include "tests/kernel/KernelRig.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "sim/SimKeyboardDesc.h"

namespace KernelTesting {

namespace {

// The exit status the header gives as skipped.
constexpr int kSkipped = 77;

bool HasKeyA(const std::string& node) {
    const int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Sized so every key code has a bit; with 64-bit longs, KEY_A (30) is word 0, bit 30.
    unsigned long bits[KEY_CNT / (8 * sizeof(unsigned long)) + 1] = {};
    // A node that fails the ioctl counts as having no KEY_A.
    const bool has =
        ::ioctl(fd, EVIOCGBIT(EV_KEY, sizeof bits), bits) >= 0 &&
        (bits[KEY_A / (8 * sizeof(unsigned long))] >> (KEY_A % (8 * sizeof(unsigned long)))) & 1u;
    ::close(fd);
    return has;
}

} // namespace

void RequireGuest() {
    if (std::getenv("QUILLON_VM") == nullptr) {
        std::fprintf(stderr, "runs inside the kernel bench only (tests/kernel/quillon-vm): "
                             "skipped\n");
        std::fflush(stderr);
        // _exit runs no atexit handlers or static destructors, so stderr is flushed by hand first.
        _exit(kSkipped);
    }
}

void SettleUdev() {
    // A failed or timed-out settle is only reported; the caller carries on.
    if (std::system("udevadm settle --timeout=20") != 0) {
        std::fprintf(stderr, "udevadm settle failed\n");
    }
}

// keyboard is declared before m_uhid, so it is already built when m_uhid is constructed from it.
EmulatedQ400::EmulatedQ400(int mode, const std::string& log_file)
    : keyboard(std::make_shared<SimKeyboard>(Q400Description())), m_uhid(keyboard) {
    if (!log_file.empty()) {
        keyboard->SetLogFile(log_file);
    }
    // The loop is running before Plug, so it is live when the keyboard attaches.
    m_thread = std::thread([this] { m_uhid.Run(); });
    // A negative mode leaves the keyboard unplugged until Plug is called.
    if (mode >= 0) {
        Plug(mode);
    }
}

EmulatedQ400::~EmulatedQ400() {
    // The thread is stopped and joined before the keyboard detaches and the members it uses are
    // destroyed.
    m_uhid.Stop();
    m_thread.join();
    keyboard->Detach();
    SettleUdev();
}

void EmulatedQ400::Plug(int mode) {
    keyboard->Attach(mode);
    SettleUdev();
}

void EmulatedQ400::Unplug() {
    keyboard->Detach();
    SettleUdev();
}

EventReader::EventReader(const std::string& node)
    : m_fd(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

EventReader::~EventReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

KeyEvents EventReader::Keys(std::chrono::milliseconds quiet) {
    KeyEvents keys;
    for (const TimedKey& key : TimedKeys(quiet)) {
        keys.emplace_back(key.code, key.value);
    }
    return keys;
}

std::vector<EventReader::TimedKey> EventReader::TimedKeys(std::chrono::milliseconds quiet) {
    // A key held on a keyboard with auto-repeat never goes quiet.
    constexpr auto kLongest = std::chrono::seconds(3);
    constexpr std::int64_t kUsPerSecond = 1000000;
    const auto deadline = std::chrono::steady_clock::now() + kLongest;
    std::vector<TimedKey> keys;
    // poll ignores a negative fd, so an unopened reader waits `quiet` once and returns nothing.
    pollfd fd{m_fd, POLLIN, 0};
    // Ends when poll times out or fails. The three-second deadline is checked only between
    // batches, so the last wait can run past it.
    while (std::chrono::steady_clock::now() < deadline &&
           ::poll(&fd, 1, static_cast<int>(quiet.count())) > 0) {
        if ((fd.revents & POLLIN) == 0) {
            break; // the node went away
        }
        input_event events[64];
        // Takes up to 64 events per read; the division counts whole events only.
        const ssize_t got = ::read(m_fd, events, sizeof events);
        if (got <= 0) {
            break;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof(input_event); ++i) {
            if (events[i].type == EV_KEY) {
                // Seconds and microseconds become one count: 2 s and 500 us give 2000500.
                keys.push_back(
                    {events[i].code, events[i].value,
                     static_cast<std::int64_t>(events[i].input_event_sec) * kUsPerSecond +
                         events[i].input_event_usec});
            }
        }
    }
    return keys;
}

std::vector<int> EventReader::HeldKeys() const {
    // One bit per key code: KEY_A (30) is byte 3, bit 6.
    unsigned char bits[KEY_CNT / 8 + 1] = {};
    std::vector<int> held;
    // A failed ioctl, including on an unopened reader, gives an empty list.
    if (::ioctl(m_fd, EVIOCGKEY(sizeof bits), bits) < 0) {
        return held;
    }
    for (int code = 0; code < KEY_CNT; ++code) {
        if ((bits[code / 8] >> (code % 8)) & 1) {
            held.push_back(code);
        }
    }
    return held;
}

std::string KeyboardNode() {
    // Empty when the keyboard is unplugged or none of its nodes has KEY_A.
    for (const std::string& node : FindKeyboardEventNodes(kQ400Ids)) {
        if (HasKeyA(node)) {
            return node;
        }
    }
    return {};
}

} // namespace KernelTesting

// quillon_kernel_latency: inside the kernel bench's guest, the time from an
// input report written to /dev/uhid to the key event read from an evdev
// node, over many presses of A on the emulated Q400: once from the
// keyboard's own node (the kernel's path alone), then from the virtual
// keyboard with the key path assigning A -> B (the grab, the monitor and
// uinput added). Prints one line per figure: "<name> <microseconds>".
//
// Usage: quillon_kernel_latency [presses]   (default 2000)
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/softkeys/EvdevKeyFilter.h"
#include "app/softkeys/SoftKeys.h"
#include "app/softkeys/UinputDevice.h"
#include "app/softkeys/VHidev.h"
#include "tests/kernel/KernelRig.h"

namespace {

using namespace KernelTesting;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultPresses = 2000;
constexpr int kUsageA = 0x04;
constexpr int kUsageB = 0x05;
constexpr int kUsageF24 = 0x73;
constexpr int kWaitMs = 1000;
constexpr double kPercent = 100.0;

// Reads `fd` until the key event (code, value) arrives; false after a
// second without it.
bool AwaitKey(int fd, int code, int value) {
    pollfd poll_fd{fd, POLLIN, 0};
    while (::poll(&poll_fd, 1, kWaitMs) > 0) {
        input_event events[16];
        const ssize_t got = ::read(fd, events, sizeof events);
        if (got <= 0) {
            return false;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof(input_event); ++i) {
            if (events[i].type == EV_KEY && events[i].code == code && events[i].value == value) {
                return true;
            }
        }
    }
    return false;
}

// Microseconds from each press of A to `code` going down on `fd`, sorted.
std::vector<double> Measure(EmulatedQ400& q400, int fd, int code, int presses) {
    std::vector<double> samples;
    for (int i = 0; i < presses; ++i) {
        const Clock::time_point start = Clock::now();
        q400.Key(kUsageA, true);
        if (!AwaitKey(fd, code, 1)) {
            break;
        }
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        q400.Key(kUsageA, false);
        if (!AwaitKey(fd, code, 0)) {
            break;
        }
    }
    std::sort(samples.begin(), samples.end());
    return samples;
}

double Percentile(const std::vector<double>& sorted, double percent) {
    const auto at = static_cast<std::size_t>(percent / kPercent * (sorted.size() - 1));
    return sorted[at];
}

KeyMacroInfo AToB() {
    KeyMacroInfo row;
    row.key_code = kUsageA;
    row.macro_type = kAssignKey;
    row.macro_value = kUsageB;
    return row;
}

} // namespace

int main(int argc, char** argv) {
    RequireGuest();
    const int presses = argc > 1 ? std::atoi(argv[1]) : kDefaultPresses;
    if (presses <= 0) {
        std::fprintf(stderr, "usage: quillon_kernel_latency [presses]\n");
        return 2;
    }
    EmulatedQ400 q400(kCable);
    const std::string node = KeyboardNode();
    const int own = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
    if (own < 0) {
        std::fprintf(stderr, "no keyboard node\n");
        return 1;
    }
    const std::vector<double> direct = Measure(q400, own, KEY_A, presses);

    auto device = std::make_shared<UinputDevice>();
    VHidev vhid(device);
    EvdevKeyFilter filter(kQ400Ids, device);
    SoftKeys keys(vhid, filter, [](int) {});
    if (!keys.Start()) {
        std::fprintf(stderr, "the key path did not start\n");
        return 1;
    }
    keys.ReloadKeyFilter({AToB()});
    const int remapped_fd = ::open(device->GetDeviceNode().c_str(), O_RDONLY | O_CLOEXEC);
    // The grab holds once a tap no longer reaches the keyboard's own node.
    bool grabbed = false;
    for (int attempt = 0; attempt < 50 && !grabbed; ++attempt) {
        q400.Tap(kUsageF24);
        grabbed = !AwaitKey(own, KEY_F24, 0);
    }
    const std::vector<double> remapped = grabbed && remapped_fd >= 0
                                             ? Measure(q400, remapped_fd, KEY_B, presses)
                                             : std::vector<double>{};
    keys.Stop();
    ::close(own);
    if (remapped_fd >= 0) {
        ::close(remapped_fd);
    }
    if (static_cast<int>(direct.size()) != presses ||
        static_cast<int>(remapped.size()) != presses) {
        std::fprintf(stderr, "lost presses: %zu direct, %zu remapped of %d\n", direct.size(),
                     remapped.size(), presses);
        return 1;
    }
    std::printf("presses %d\n", presses);
    std::printf("direct_p50_us %.1f\ndirect_p99_us %.1f\n", Percentile(direct, 50),
                Percentile(direct, 99));
    std::printf("quillon_p50_us %.1f\nquillon_p99_us %.1f\n", Percentile(remapped, 50),
                Percentile(remapped, 99));
    return 0;
}

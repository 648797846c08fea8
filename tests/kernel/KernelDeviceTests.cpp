// The device code against the emulated Q400 through the kernel: hidapi over
// hidraw finds and opens it by the match rules, the libudev monitor follows
// its plugging. What reaches the keyboard is compared, transfer by
// transfer, with the same run against the simulated keyboard.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "app/device/DeviceConnection.h"
#include "app/device/HidDeviceManager.h"
#include "app/device/HidapiBackend.h"
#include "app/device/UdevMonitor.h"
#include "sim/SimServices.h"
#include "sim/driver/ConsoleLoad.h"
#include "sim/driver/ConsoleWindow.h"
#include "sim/driver/SimDriver.h"
#include "tests/kernel/KernelRig.h"
#include "tools/testing/TestEnvironment.h"

namespace {

using namespace KernelTesting;
using QuillonTesting::TempDir;

constexpr auto kDeviceChangeWait = std::chrono::seconds(10);

// Waits until the window holds `count` device changes from the monitor.
void AwaitChanges(ConsoleWindow& window, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kDeviceChangeWait;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(window.m_lock);
            if (window.changes.size() >= count) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// "<kind> <interface> <bytes>" of every transfer, without the times.
std::vector<std::string> Transfers(const SimKeyboard& keyboard) {
    std::vector<std::string> lines;
    for (const SimTransfer& transfer : keyboard.Transfers()) {
        std::ostringstream line;
        line << static_cast<int>(transfer.kind)
             << (transfer.role == SimRole::Aux ? " aux" : " main");
        for (std::uint8_t byte : transfer.bytes) {
            line << ' ' << std::hex << static_cast<int>(byte);
        }
        lines.push_back(line.str());
    }
    return lines;
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) {
            ++count;
        }
        ::closedir(dir);
    }
    return count;
}

#ifdef __SANITIZE_ADDRESS__
// From the sanitizer's run-time library (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the process has allocated and not freed: the sanitizer's count in a
// sanitized build (its quarantine would hide frees from the C library),
// the C library's otherwise.
std::size_t HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class KernelDevice : public ::testing::Test {
protected:
    void SetUp() override { RequireGuest(); }
};

// The sim driver's whole run (connection, firmware version, light, per-key
// colours, remap, music level, unplug and replug, factory reset) through
// hidraw and udev, in each mode; the keyboard must receive what the
// simulated keyboard receives from the same run.
TEST_F(KernelDevice, DriverRunReachesTheKeyboardAsInTheSimulator) {
    struct Case {
        const char* name;
        int mode;
    };
    for (const Case& mode :
         {Case{"wired", kCable}, Case{"receiver", kReceiver}, Case{"bluetooth", 2}}) {
        SCOPED_TRACE(mode.name);
        TempDir data;
        EmulatedQ400 q400(mode.mode);
        std::ostringstream out;
        const int result =
            RunDriver(out, {QuillonTesting::RuntimeDir(), data.Path()},
                      {std::make_unique<HidapiBackend>(), std::make_unique<UdevMonitor>(),
                       q400.keyboard, [](ConsoleWindow& window, std::size_t changes) {
                           SettleUdev();
                           AwaitChanges(window, changes);
                       }});
        EXPECT_EQ(result, 0) << out.str();

        TempDir sim_data;
        SimServices sim = CreateSimServices({mode.name, {}, {}});
        std::ostringstream sim_out;
        ASSERT_EQ(RunDriver(sim_out, {QuillonTesting::RuntimeDir(), sim_data.Path()},
                            {std::move(sim.backend), std::move(sim.monitor), sim.keyboard, {}}),
                  0)
            << sim_out.str();
        EXPECT_GE(q400.keyboard->Transfers().size(), 15u); // 20 or 21 in a run
        EXPECT_EQ(Transfers(*q400.keyboard), Transfers(*sim.keyboard));
    }
}

// Twenty unplugs and plugs in cable and receiver mode, heard through udev:
// the connection follows each one, ends connected, and keeps no descriptor
// of the devices that went away.
TEST_F(KernelDevice, FollowsEveryPlugThroughUdev) {
    constexpr int kCycles = 20;
    // Connection objects and udev records come and go with each plug; what
    // stays must not add up (a few KiB for caches that fill once).
    constexpr double kMostHeapGrowthKiB = 64;
    TempDir data;
    EmulatedQ400 q400(kCable);
    std::ostringstream out;
    HidDeviceManager manager(std::make_unique<HidapiBackend>());
    KeyboardDB database;
    KeyboardDef definition;
    LoadDefinitionToConsole(out, QuillonTesting::RuntimeDir(), data.Path(), definition, manager,
                            database);
    ConsoleWindow window(out);
    DeviceConnection connection(manager, definition, window, window);
    UdevMonitor monitor;
    ASSERT_TRUE(monitor.Start(window));
    connection.ScanDevices();
    connection.UpdateConnectionState();
    ASSERT_EQ(connection.GetConnectionMode(), kCable) << out.str();

    auto settle = [&](std::size_t changes) {
        AwaitChanges(window, changes);
        std::vector<std::pair<int, std::wstring>> taken;
        {
            std::lock_guard lock(window.m_lock);
            taken.swap(window.changes);
            window.tasks.clear();
        }
        for (const auto& [event, path] : taken) {
            connection.OnDeviceChange(event, path);
        }
        connection.ScanDevices();
        connection.UpdateConnectionState();
    };
    const std::size_t interfaces = q400.keyboard->Interfaces().size();
    int descriptors = -1;
    std::size_t heap = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const int mode = cycle % 2 == 0 ? kReceiver : kCable;
        q400.Unplug();
        settle(interfaces);
        ASSERT_EQ(connection.GetConnectionMode(), -1) << "cycle " << cycle;
        q400.Plug(mode);
        settle(interfaces);
        ASSERT_EQ(connection.GetConnectionMode(), mode) << "cycle " << cycle;
        if (cycle == 1) {
            out.str({}); // the console's text is the test's, not the program's
            descriptors = OpenDescriptors();
            heap = HeapInUse();
        }
    }
    out.str({});
    EXPECT_EQ(OpenDescriptors(), descriptors);
    const double grown = (static_cast<double>(HeapInUse()) - static_cast<double>(heap)) / 1024;
    std::printf("[ figures  ] kernel: the heap grew %.1f KiB over %d plugs and unplugs\n", grown,
                kCycles - 2);
    EXPECT_LT(grown, kMostHeapGrowthKiB);
    std::uint16_t version = 0;
    EXPECT_TRUE(manager.QueryFirmwareVersion(version));
    EXPECT_EQ(version, 0x0103);
    monitor.Stop();
}

} // namespace

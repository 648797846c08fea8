// The composition root: the environment picks the device back ends and the
// toolkit back end, and what the simulated set needs lives as long as it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>

#include "app/device/HidapiBackend.h"
#include "program/services/Services.h"
#include "app/softkeys/EvdevCodes.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/SoftKeyServices.h"
#include "sim/SimHidBackend.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

TEST(DeviceServices, QuillonSimulateChoosesTheBackEnd) {
    struct Case {
        const char* value;
        int mode; // -2: real back ends
    };
    const Case cases[] = {{"wired", 0},     {"wireless", 1}, {"receiver", 1},
                          {"bluetooth", 2}, {"other", -1},   {"", -2}};
    for (const Case& c : cases) {
        QuillonTesting::ScopedEnv env;
        env.Set("QUILLON_SIMULATE", c.value);
        env.Unset("QUILLON_SIM_LOG");
        env.Unset("QUILLON_SIM_CONTROL");
        DeviceServices services = CreateDeviceServices();
        ASSERT_NE(services.backend, nullptr) << c.value;
        ASSERT_NE(services.monitor, nullptr) << c.value;
        if (c.mode == -2) {
            EXPECT_EQ(services.keep_alive, nullptr);
            EXPECT_NE(dynamic_cast<HidapiBackend*>(services.backend.get()), nullptr);
            continue; // never enumerate the machine's real devices here
        }
        EXPECT_NE(services.keep_alive, nullptr) << c.value;
        ASSERT_NE(dynamic_cast<SimHidBackend*>(services.backend.get()), nullptr) << c.value;
        // An unplugged keyboard shows no interface; a plugged one its main
        // and auxiliary interfaces at least.
        const auto found = services.backend->Enumerate();
        if (c.mode < 0) {
            EXPECT_TRUE(found.empty()) << c.value;
        } else {
            EXPECT_GE(found.size(), 2u) << c.value;
        }
    }
}

TEST(DeviceServices, TheHotplugPipeLivesAsLongAsTheServices) {
    QuillonTesting::TempDir dir;
    const auto fifo = dir.Path() / "control";
    QuillonTesting::ScopedEnv env;
    env.Set("QUILLON_SIMULATE", "wired");
    env.Set("QUILLON_SIM_CONTROL", fifo.string());
    {
        DeviceServices services = CreateDeviceServices();
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    }
    EXPECT_FALSE(std::filesystem::exists(fifo));
}

TEST(SoftKeyServices, PipeKeysReachTheSimulatedFilterOnlyWhileTheKeyboardIsAttached) {
    constexpr int kKeyA = 4; // usage of the A key; B is 5
    QuillonTesting::TempDir dir;
    const auto fifo = dir.Path() / "control";
    QuillonTesting::ScopedEnv env;
    env.Set("QUILLON_SIMULATE", "unplugged");
    env.Unset("QUILLON_SIM_LOG");
    env.Set("QUILLON_SIM_CONTROL", fifo.string());
    SoftKeyServices softKeys;
    DeviceServices services = CreateDeviceServices(softKeys, dir.Path());
    ASSERT_NE(softKeys.simulatedFilter, nullptr);
    ASSERT_NE(softKeys.recordingDevice, nullptr);
    ASSERT_TRUE(softKeys.device->Open());
    std::mutex lock;
    std::condition_variable arrived;
    bool any = false;
    softKeys.recordingDevice->SetObserver([&](const InputEvents&) {
        std::lock_guard guard(lock);
        any = true;
        arrived.notify_all();
    });
    // The pipe carries its lines out in order: B while unplugged goes
    // nowhere, A after the attach comes out first.
    const int pipe = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    const std::string lines = "key 5 down\nkey 5 up\nattach wired\nkey 4 down\n";
    ASSERT_EQ(::write(pipe, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(pipe);
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(5), [&] { return any; }));
    }
    const InputEvents events = softKeys.recordingDevice->Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, EvdevFromUsage(kKeyA));
    softKeys.recordingDevice->SetObserver(nullptr);
}

TEST(Platform, VellumuiPlatformChoosesTheBackEnd) {
    struct Case {
        const char* value;
        const char* expected; // null: no platform
    };
    // Without a display GTK cannot start, and nothing stands in for it.
    const Case cases[] = {
        {"headless", "headless"}, {"bogus", nullptr}, {"gtk", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        QuillonTesting::ScopedEnv env;
        env.Set("VELLUMUI_PLATFORM", c.value);
        env.Unset("DISPLAY");
        env.Unset("WAYLAND_DISPLAY");
        std::unique_ptr<VellumUI::Platform> platform = CreatePlatform();
        if (c.expected == nullptr) {
            EXPECT_EQ(platform, nullptr) << c.value;
        } else {
            ASSERT_NE(platform, nullptr) << c.value;
            EXPECT_STREQ(platform->Name(), c.expected) << c.value;
        }
    }
}

} // namespace
} // namespace Quillon

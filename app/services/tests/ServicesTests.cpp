// The composition root: the environment picks the device back ends and the
// toolkit back end, and what the simulated set needs lives as long as it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/device/HidapiBackend.h"
#include "app/services/Services.h"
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

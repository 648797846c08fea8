// The real back ends against the kernel: skipped (exit 77) where /dev/uinput
// or the keyboard's event nodes are absent, as on the build machines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "app/softkeys/EvdevKeyFilter.h"
#include "app/softkeys/InputNodes.h"
#include "app/softkeys/UinputDevice.h"
#include "app/softkeys/VHidev.h"

namespace {

using namespace Quillon;

constexpr int kSkipped = 77;

// The Q400's ids as config.xml gives them.
const std::vector<UsbIds> kKeyboard = {{0x37F1, 0x4A01}, {0x37F1, 0x4A02}, {0x37F1, 0x4A03}};

void SkipWithout(bool present, const char* what) {
    if (!present) {
        std::fprintf(stderr, "%s: skipped\n", what);
        std::fflush(stderr);
        _exit(kSkipped);
    }
}

TEST(RealDevices, UinputDeviceTypesThroughTheKernel) {
    SkipWithout(::access(kUinputPath, W_OK) == 0, "no writable /dev/uinput");
    auto device = std::make_shared<UinputDevice>();
    VHidev vhid(device);
    ASSERT_TRUE(vhid.LocateVirtualDevice());
    EXPECT_EQ(device->GetDeviceNode().rfind("/dev/input/event", 0), 0u);
    vhid.SendUsage(kUsageKeyboard, 0x73, true); // F24, harmless anywhere
    vhid.ReleaseAll();
    vhid.CloseVirtualDevice();
    EXPECT_FALSE(device->IsOpen());
}

TEST(RealDevices, KeyFilterGrabsTheKeyboardAndLetsItGo) {
    SkipWithout(::access(kUinputPath, W_OK) == 0, "no writable /dev/uinput");
    SkipWithout(!FindKeyboardEventNodes(kKeyboard).empty(), "no keyboard event nodes");
    auto device = std::make_shared<UinputDevice>();
    EvdevKeyFilter filter(kKeyboard, device);
    ASSERT_TRUE(filter.Open());
    ASSERT_TRUE(filter.AttachDevices());
    EXPECT_TRUE(filter.Activate());
    filter.Close();
    EXPECT_TRUE(filter.GetAttachedNodes().empty());
}

} // namespace

// The software key path's real back ends on their own, against the kernel:
// the uinput virtual keyboard comes and goes, and the key filter grabs the
// emulated keyboard's event nodes and lets them go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "app/softkeys/EvdevKeyFilter.h"
#include "app/softkeys/InputNodes.h"
#include "app/softkeys/UinputDevice.h"
#include "app/softkeys/VHidev.h"
#include "tests/kernel/KernelRig.h"

namespace {

using namespace KernelTesting;
using namespace std::chrono_literals;

class RealDevices : public ::testing::Test {
protected:
    void SetUp() override { RequireGuest(); }
};

TEST_F(RealDevices, UinputDeviceTypesThroughTheKernel) {
    auto device = std::make_shared<UinputDevice>();
    VHidev vhid(device);
    ASSERT_TRUE(vhid.LocateVirtualDevice());
    const std::string node = device->GetDeviceNode();
    EXPECT_EQ(node.rfind("/dev/input/event", 0), 0u);
    EventReader reader(node);
    ASSERT_TRUE(reader.IsOpen());
    vhid.SendUsage(kUsageKeyboard, 0x73, true); // F24, harmless anywhere
    vhid.ReleaseAll();
    EXPECT_EQ(reader.Keys(300ms), (KeyEvents{{KEY_F24, 1}, {KEY_F24, 0}}));
    vhid.CloseVirtualDevice();
    EXPECT_FALSE(device->IsOpen());
    SettleUdev();
    EXPECT_NE(::access(node.c_str(), F_OK), 0) << "the node outlived the device";
}

TEST_F(RealDevices, KeyFilterGrabsTheKeyboardAndLetsItGo) {
    EmulatedQ400 q400(kCable);
    auto device = std::make_shared<UinputDevice>();
    EvdevKeyFilter filter(kQ400Ids, device);
    ASSERT_TRUE(filter.Open());
    ASSERT_TRUE(filter.AttachDevices());
    EXPECT_EQ(filter.GetAttachedNodes(), FindKeyboardEventNodes(kQ400Ids));
    EXPECT_TRUE(filter.Activate());
    filter.Close();
    EXPECT_TRUE(filter.GetAttachedNodes().empty());
}

} // namespace

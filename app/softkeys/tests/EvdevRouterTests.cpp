#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/softkeys/EvdevRouter.h"
#include "app/softkeys/RecordingDevice.h"

namespace {

using namespace Quillon;

struct Offered {
    int key_code;
    int evdev_code;
    bool pressed;
    bool operator==(const Offered&) const = default;
};

// The grabbed keyboard withholds F (usage 0x09); the router gets one node's
// events in order.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Open()); }

    void Feed(const InputEvents& events) {
        for (const InputEvent& event : events) {
            router.Handle(event, 0);
        }
    }

    RecordingDevice device;
    std::vector<Offered> offered;
    EvdevRouter router{[this](int key_code, int evdev_code, bool pressed, std::int64_t) {
                           offered.push_back({key_code, evdev_code, pressed});
                           return key_code == 0x09;
                       },
                       device};
};

TEST_F(RouterTest, PassesReportsOnWholeAndWithholdsTheFilteredKeys) {
    const InputEvent scan{EV_MSC, MSC_SCAN, 0x70004};
    Feed({scan, KeyEvent(KEY_A, true), SynReport()});
    Feed({scan, KeyEvent(KEY_F, true), SynReport()}); // withheld: nothing passes
    Feed({{EV_KEY, KEY_A, kKeyRepeated},
          {EV_KEY, KEY_F, kKeyRepeated},
          SynReport()}); // repeats dropped
    Feed({{EV_REL, REL_WHEEL, -1}, KeyEvent(KEY_VOLUMEUP, true), SynReport()});
    Feed({{EV_LED, LED_CAPSL, 1}, SynReport()});
    const InputEvents expected = {
        KeyEvent(KEY_A, true),        SynReport(), {EV_REL, REL_WHEEL, -1},
        KeyEvent(KEY_VOLUMEUP, true), SynReport(),
    };
    EXPECT_EQ(device.Events(), expected);
    // Keys offered with their key codes: usages, or the media code 234.
    EXPECT_EQ(offered, (std::vector<Offered>{
                           {0x04, KEY_A, true}, {0x09, KEY_F, true}, {234, KEY_VOLUMEUP, true}}));
}

TEST_F(RouterTest, DroppedEventsCutTheBatch) {
    Feed({KeyEvent(KEY_A, true), {EV_SYN, SYN_DROPPED, 0}, KeyEvent(KEY_B, true), SynReport()});
    EXPECT_EQ(device.Events(), (InputEvents{KeyEvent(KEY_B, true), SynReport()}));
}

TEST_F(RouterTest, KeysHeldWhenTheNodeGoesAreReleased) {
    Feed({KeyEvent(KEY_A, true), KeyEvent(KEY_F, true), KeyEvent(KEY_C, true), SynReport()});
    Feed({KeyEvent(KEY_C, false), SynReport(), KeyEvent(KEY_D, true)}); // D's batch never ends
    device.TakeEvents();
    offered.clear();
    router.ReleaseHeld(0);
    // A passed through, released on the device; F withheld, released to the
    // filter; C already up; D never reached the device.
    EXPECT_EQ(device.Events(),
              (InputEvents{KeyEvent(KEY_A, false), KeyEvent(KEY_D, false), SynReport()}));
    EXPECT_EQ(offered, (std::vector<Offered>{
                           {0x04, KEY_A, false}, {0x07, KEY_D, false}, {0x09, KEY_F, false}}));
    router.ReleaseHeld(0);
    EXPECT_EQ(device.Events().size(), 3u); // nothing is held any more
}

} // namespace

// The device list over the simulated keyboard, the battery, the upgrade
// badge and the colour wheel.
#include "toolkit/device/tests/DeviceTestSupport.h"

#include "toolkit/device/BatteryCtrl.h"
#include "toolkit/device/CDeviceCtrl.h"
#include "toolkit/device/CirclePalette.h"
#include "toolkit/device/UpgradeButton.h"

#include "app/device/Clock.h"
#include "app/device/DeviceConnection.h"
#include "app/device/HidDeviceManager.h"
#include "sim/SimHidBackend.h"
#include "sim/SimKeyboard.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace VellumUI::Testing {
namespace {

// The main window's share of the loaders' values, as far as the device list
// goes: the models in the list, their modes as match rules.
void ApplyDeviceConfig(const Quillon::DeviceConfig& config, CDeviceCtrl& list,
                       Quillon::HidDeviceManager& manager) {
    // Each keyboard in the config becomes one list entry at position 0, 0, with its record's name
    // and type and false as the last argument. Each of its mode records becomes one manager rule
    // carrying that record's vid, pid, name, type, mode and HID interface.
    for (const Quillon::DeviceConfig::Keyboard& keyboard : config.keyboards) {
        list.AddDevice(keyboard.record.name, 0, 0, keyboard.record.device_type, false);
        for (const Quillon::DeviceRecord& m : keyboard.modes) {
            manager.AddRule(m.vid, m.pid, m.name, m.device_type, m.mode, m.hid_interface);
        }
    }
}

// The main window's share of the connection code, as far as the device list
// goes.
class DeviceListHost final : public Quillon::ConnectionHost {
public:
    explicit DeviceListHost(CDeviceCtrl& list) : m_list(list) {}
    void ShowConnectionState(const Quillon::ConnectionState& state) override {
        // A state without a set of connected types leaves the list untouched.
        if (!state.connected_types) {
            return;
        }
        // The reset comes before the marking, so a type missing from the new set cannot keep the
        // state it had. Detaching later in the test brings the connect count back to 0.
        m_list.ResetAllState();
        for (int type : *state.connected_types) {
            m_list.SetDeviceState(type, 1);
        }
    }

private:
    CDeviceCtrl& m_list;
};

// Posted tasks are dropped: the test calls ScanDevices and UpdateConnectionState itself, in the
// order it needs.
class NoTasks final : public Quillon::TaskPoster {
public:
    void PostTask(int) override {}
};

using SmallControlsTest = DeviceTest;

TEST_F(SmallControlsTest, DeviceListFollowsTheSimulatedKeyboardInEachMode) {
    auto* list = Create<CDeviceCtrl>(CDeviceCtrl::kClassName, 310, {20, 20, 220, 220});
    ASSERT_NE(list, nullptr);
    list->SetImage(L"img_device_state.png", 2);
    ASSERT_TRUE(
        list->SetModeIcons(L"icon\\mode_usb.png", L"icon\\mode_24g.png", L"icon\\mode_bt.png"));
    Quillon::VirtualClock clock;
    auto keyboard = std::make_shared<Quillon::SimKeyboard>(Quillon::Q400Description(), clock);
    Quillon::HidDeviceManager manager(std::make_unique<Quillon::SimHidBackend>(keyboard), clock);
    Quillon::KeyboardDef def;
    DeviceListHost host(*list);
    NoTasks tasks;
    Quillon::DeviceConnection connection(manager, def, host, tasks);
    ApplyDeviceConfig(LoadDefinition(def), *list, manager);
    ASSERT_EQ(list->GetDevices().size(), 1u);
    EXPECT_EQ(list->GetDevices()[0].name, L"Q400-RGB PT");
    Frame();
    // Sampled before any keyboard is attached, this pixel inside the first row is the baseline for
    // an empty row.
    const std::uint32_t empty = Pixel({120, 39});

    // Each mode runs a full cycle: attach, scan, update, check, detach, scan, update, check. So
    // every mode starts from an empty list.
    for (int mode : {0, 1, 2}) {
        keyboard->Attach(mode);
        connection.ScanDevices();
        connection.UpdateConnectionState();
        // The list does not take the mode from the connection state here; it is passed in for type
        // 201, the simulated keyboard's type.
        list->SetDeviceMode(201, connection.GetConnectionMode());
        EXPECT_EQ(list->GetConnectCount(), 1) << mode;
        EXPECT_EQ(list->GetCurDeviceType(), 201) << mode;
        Frame();
        EXPECT_NE(Pixel({120, 39}), empty) << mode; // the row is drawn
        // The mode's own icon sits at the row's left.
        EXPECT_EQ(list->GetDevices()[0].mode, mode);
        headless->Click(hwnd, 120, 39);
        Pump();
        ASSERT_FALSE(dialog->With(kNotifyButtonDown).empty());
        // The click lands on the only row, so the button-down notification carries index 0 in
        // wParam.
        EXPECT_EQ(dialog->With(kNotifyButtonDown).back().wParam, 0u);

        keyboard->Detach();
        connection.ScanDevices();
        connection.UpdateConnectionState();
        EXPECT_EQ(list->GetConnectCount(), 0) << mode;
        EXPECT_EQ(list->GetCurDeviceType(), 0) << mode; // no stale type
        Frame();
        EXPECT_EQ(Pixel({120, 39}), empty) << mode;
    }
}

TEST_F(SmallControlsTest, DeviceListOrderAndTheCurrentEntry) {
    auto* list = Create<CDeviceCtrl>(CDeviceCtrl::kClassName, 310, {20, 20, 220, 220});
    list->SetImage(L"img_device_state.png", 2);
    for (int type : {101, 102, 103}) {
        // All three are added with true as the last argument. Until one is marked connected, the
        // connect count stays 0.
        list->AddDevice(L"Model " + std::to_wstring(type), 0, 0, type, true);
    }
    Frame();
    const std::uint32_t empty = Pixel({120, 39});
    EXPECT_EQ(list->GetConnectCount(), 0); // known ones are not shown alone
    list->SetDeviceState(103, CDeviceCtrl::kConnected);
    Frame();
    const auto devices = list->GetDevices();
    // Once 103 is connected, its entry moves to the top row at y 0. The other two keep their added
    // order below it, in steps of 50 pixels, and every row is 38 pixels high.
    EXPECT_EQ(devices[2].rect, (Rect{0, 0, 200, 38}));
    EXPECT_EQ(devices[0].rect, (Rect{0, 50, 200, 88}));
    EXPECT_EQ(devices[1].rect, (Rect{0, 100, 200, 138}));
    EXPECT_NE(Pixel({120, 39}), empty);
    EXPECT_EQ(list->GetCurDeviceType(), 103);
    list->SetDeviceState(101, CDeviceCtrl::kConnected);
    list->SetDeviceState(101, CDeviceCtrl::kAbsent); // stays current
    EXPECT_EQ(list->GetCurDeviceType(), 101);
    // Marking the current type back to known leaves no connected entry, so the current type falls
    // to 0.
    list->SetDeviceState(103, CDeviceCtrl::kKnown);
    EXPECT_EQ(list->GetCurDeviceType(), 0); // nothing connected
}

TEST_F(SmallControlsTest, BatteryShowsItsLevelOrTheChargingSign) {
    auto* battery = Create<BatteryCtrl>(BatteryCtrl::kClassName, 311, {20, 20, 120, 50});
    ASSERT_NE(battery, nullptr);
    ASSERT_TRUE(battery->SetImage(L"icon\\icon_battery_bkg.png", 1));
    EXPECT_EQ(battery->SetBatteryIcon(L"icon\\icon_batteryvalue.png", L"icon\\icon_charge.png"), 1);
    // Reads the control's 100 × 30 rectangle row by row. Index y * 100 + x is then the
    // control-local pixel (x, y), the layout the later index sums rely on.
    auto picture = [&] {
        std::vector<std::uint32_t> out;
        for (int y = 20; y < 50; ++y) {
            for (int x = 20; x < 120; ++x) {
                out.push_back(Pixel({x, y}));
            }
        }
        return out;
    };
    struct Case {
        int level, charging;
    };
    // Full, half, empty, and half while charging. The loop below demands that every pair of the
    // four pictures differs.
    const Case cases[] = {{100, 0}, {50, 0}, {0, 0}, {50, 1}};
    std::vector<std::vector<std::uint32_t>> shots;
    for (const Case& c : cases) {
        battery->SetBatteryInfo(c.level, c.charging);
        Frame();
        shots.push_back(picture());
    }
    for (size_t i = 0; i < shots.size(); ++i) {
        for (size_t j = i + 1; j < shots.size(); ++j) {
            EXPECT_NE(shots[i], shots[j]) << i << " " << j;
        }
    }
    // The charging sign stands right of the body.
    EXPECT_NE(shots[3][static_cast<size_t>(15 * 100 + 44 + BatteryCtrl::kChargeGap + 7)],
              shots[1][static_cast<size_t>(15 * 100 + 44 + BatteryCtrl::kChargeGap + 7)]);
    // "100%" stays inside the outline: left of x = 3 and from the outline's
    // right side (x = 37, the terminal after it) on, the full battery looks
    // like the empty one.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (x >= 3 && x < 37) {
                continue;
            }
            // This is the same row-major index as the picture; only columns 0–2 and 37–99 are
            // compared.
            const auto at = static_cast<size_t>(y * 100 + x);
            ASSERT_EQ(shots[0][at], shots[2][at]) << "text at " << x << ", " << y;
        }
    }
}

TEST_F(SmallControlsTest, UpgradeBadgeLooksTheSameInEveryState) {
    auto* button = Create<UpgradeButton>(UpgradeButton::kClassName, 312, {300, 20, 400, 60});
    ASSERT_NE(button, nullptr);
    button->SetTitle(L"Update");
    // This point is the badge's top centre region: half a badge width left of the button's right
    // edge, 3 pixels below its top.
    const Point badge{400 - UpgradeButton::kBadgeSize / 2, 20 + 3};
    // The inside of the badge's circle, pixel by pixel (its rim blends
    // with the look under it).
    auto square = [&] {
        // Each call draws a fresh frame, so it samples the look the button has at that moment.
        Frame();
        constexpr int kRadius = UpgradeButton::kBadgeSize / 2;
        // Staying 2 pixels inside the radius keeps the blended rim out of the comparison.
        constexpr int kInside = kRadius - 2;
        const Point centre{400 - kRadius, 20 + kRadius};
        std::vector<std::uint32_t> out;
        for (int dy = -kInside; dy < kInside; ++dy) {
            for (int dx = -kInside; dx < kInside; ++dx) {
                if (dx * dx + dy * dy <= kInside * kInside) {
                    out.push_back(Pixel({centre.x + dx, centre.y + dy}));
                }
            }
        }
        return out;
    };
    Frame();
    // With no status set, no badge is drawn at this point.
    EXPECT_NE(Pixel(badge), UpgradeButton::kBadgeColour);
    button->SetUpgradeStatus(1);
    EXPECT_EQ(button->GetUpgradeStatus(), 1);
    const std::vector<std::uint32_t> normal = square();
    EXPECT_EQ(Pixel(badge), UpgradeButton::kBadgeColour);
    // The "1" shows in the button's text colour (white) over the red.
    EXPECT_TRUE(std::any_of(normal.begin(), normal.end(),
                            [](std::uint32_t v) { return ((v >> 8) & 0xFF) > 0xC0; }));

    // The steps run in order and each one builds on the last. Hover comes from the move, pressed
    // from a press at the same point. The release before disabling ends that press.
    const struct {
        const char* name;
        std::function<void()> to;
        int state;
    } looks[] = {
        {"hover", [&] { headless->MouseMove(hwnd, 320, 40); }, kStateHover},
        {"pressed", [&] { headless->LButtonDown(hwnd, 320, 40); }, kStatePressed},
        {"disabled",
         [&] {
             // This release finishes the one press on the button, and it is the click counted at
             // the end.
             headless->LButtonUp(hwnd, 320, 40);
             Pump();
             button->SetEnabled(false);
         },
         kStateDisabled},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        look.to();
        Pump();
        ASSERT_EQ(button->GetState(), look.state);
        // The badge's inside must match the normal look pixel for pixel in every state.
        EXPECT_EQ(square(), normal);
    }
    // Only the press and release inside the disabled step reach the button, so exactly one click
    // is expected.
    EXPECT_EQ(dialog->With(kNotifyClick).size(), 1u);
}

// The wheel's colour at a point, as the shipped picture defines it: hue by
// angle from the top, clockwise, saturation by distance, full value.
std::uint32_t WheelColour(double dx, double dy) {
    constexpr double kRadius = 66.0;
    // atan2(dx, -dy) is 0 straight up and grows clockwise, because screen y runs downward. Adding
    // 360 and taking fmod keeps the angle in [0, 360), and dividing by 60 gives the hue in sector
    // units.
    const double hue = std::fmod(std::atan2(dx, -dy) * 180.0 / M_PI + 360.0, 360.0) / 60.0;
    // Saturation grows linearly with distance and is capped at 1 from 66 pixels out.
    const double s = std::min(1.0, std::hypot(dx, dy) / kRadius);
    // The % 6 keeps the sector index inside the six table rows.
    const int sector = static_cast<int>(hue) % 6;
    const double f = hue - std::floor(hue);
    const double p = 1 - s, q = 1 - s * f, t = 1 - s * (1 - f);
    // These are the HSV-to-RGB rows at full value. Example: dx 0, dy -66 gives hue 0, sector 0, f
    // 0 and s 1. Then p is 0 and t is 0, so the row is (1, 0, 0) and the packed result is
    // 0x0000FF, the wheel's start-up selection.
    const double rgb[6][3] = {{1, t, p}, {q, 1, p}, {p, 1, t}, {p, q, 1}, {t, p, 1}, {1, p, q}};
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
    // Red goes in the low byte, green in the next, blue in bits 16–23.
    return byte(rgb[sector][0]) | (byte(rgb[sector][1]) << 8) | (byte(rgb[sector][2]) << 16);
}

TEST_F(SmallControlsTest, ColourWheelReportsTheColourUnderTheThumb) {
    auto* wheel = Create<CirclePalette>(CirclePalette::kClassName, 313, {500, 20, 640, 160});
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(wheel->SetImage(L"img_circlepalette.png", 1));
    EXPECT_EQ(wheel->GetSelectColor(), 0x0000FFu);
    const Point centre{570, 90};
    struct Case {
        double degrees; // clockwise from the top
        int radius;
    };
    const Case cases[] = {{0, 60}, {90, 40}, {180, 20}, {250, 64}, {315, 30}, {45, 0}};
    for (const Case& c : cases) {
        const double a = c.degrees * M_PI / 180.0;
        // Sine goes to x and minus cosine to y, so 0° is straight up and angles turn clockwise,
        // the same convention as WheelColour.
        const Point p{centre.x + static_cast<int>(std::lround(std::sin(a) * c.radius)),
                      centre.y - static_cast<int>(std::lround(std::cos(a) * c.radius))};
        headless->Click(hwnd, p.x, p.y);
        Pump();
        Frame();
        const std::uint32_t picked = wheel->GetSelectColor();
        // Pixel centres are half a pixel off the grid.
        EXPECT_TRUE(Near(picked, WheelColour(p.x + 0.5 - centre.x, p.y + 0.5 - centre.y), 6))
            << c.degrees << "/" << c.radius << std::hex << " 0x" << picked;
        // Each pick is reported to the dialog with the colour in lParam, equal to what
        // GetSelectColor returns.
        ASSERT_FALSE(dialog->With(CirclePalette::kNotifyColour).empty());
        EXPECT_EQ(
            static_cast<std::uint32_t>(dialog->With(CirclePalette::kNotifyColour).back().lParam),
            picked);
        // What the screen shows at the thumb's centre.
        const std::uint32_t shown = Pixel(p);
        // The screen pixel has blue in its low byte and red in bits 16–23. Swapping those two
        // bytes puts it in the wheel's red-low order before the comparison.
        const std::uint32_t shownRef =
            ((shown >> 16) & 0xFF) | (shown & 0xFF00) | ((shown & 0xFF) << 16);
        EXPECT_TRUE(Near(picked, shownRef, 2)) << c.degrees << "/" << c.radius;
    }
    // Outside the wheel a press changes nothing and reports nothing.
    const size_t reports = dialog->With(CirclePalette::kNotifyColour).size();
    const std::uint32_t before = wheel->GetSelectColor();
    // This press is 68 pixels right of the centre, further out than any case above.
    headless->Click(hwnd, centre.x + 68, centre.y);
    Pump();
    EXPECT_EQ(wheel->GetSelectColor(), before);
    EXPECT_EQ(dialog->With(CirclePalette::kNotifyColour).size(), reports);

    // A drag moves in steps of more than 5 pixels and stops at the rim.
    headless->MouseMove(hwnd, centre.x, centre.y + 10);
    headless->LButtonDown(hwnd, centre.x, centre.y + 10);
    Pump();
    const size_t afterPress = dialog->With(CirclePalette::kNotifyColour).size();
    // A 4-pixel move from the press point is too small to report anything.
    headless->MouseMove(hwnd, centre.x + 4, centre.y + 10, MK_LBUTTON);
    Pump();
    EXPECT_EQ(dialog->With(CirclePalette::kNotifyColour).size(), afterPress);
    // A 6-pixel move passes the threshold and yields exactly one more report.
    headless->MouseMove(hwnd, centre.x + 6, centre.y + 10, MK_LBUTTON);
    Pump();
    EXPECT_EQ(dialog->With(CirclePalette::kNotifyColour).size(), afterPress + 1);
    // Dragging 69 pixels out along the centre row, then releasing there, pushes the thumb past the
    // rim.
    headless->MouseMove(hwnd, centre.x + 69, centre.y, MK_LBUTTON);
    Pump();
    headless->LButtonUp(hwnd, centre.x + 69, centre.y);
    Pump();
    const Rect thumb = wheel->GetThumbRect();
    // The thumb's centre is the midpoint of its rect. The test expects it clamped to kWheelRadius
    // and still on the centre's row.
    const Point at{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    EXPECT_EQ(wheel->GetDistanse(at), CirclePalette::kWheelRadius);
    EXPECT_EQ(at.y, centre.y);
    EXPECT_TRUE(Near(wheel->GetSelectColor(), WheelColour(65.5, 0.5), 6)); // pure-ish cyan-blue
}

} // namespace
} // namespace VellumUI::Testing

// Connection state from device scans, and the device change handler.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "app/device/DeviceMonitor.h"
#include "app/device/tests/ConnectionRig.h"
#include "sim/SimDeviceMonitor.h"

namespace Quillon {
namespace {

using Testing::ProtocolRig;
using Testing::RecordingConnectionHost;
using Testing::RecordingTaskPoster;

// A rig that has the Q400 mode list in place, a recording window and task poster, and the
// connection under test. The connection is wired to the manager and definition that the base rig
// supplies.
struct ConnectionRig : ProtocolRig {
    ConnectionRig() { definition.mode_list = Testing::Q400Modes(); }
    // Runs the two steps in the order every caller here relies on. The scan sends the window only
    // the connected-type marks, and only the update that follows sends the display.
    void ScanAndUpdate() {
        connection.ScanDevices();
        connection.UpdateConnectionState();
    }
    RecordingConnectionHost window;
    RecordingTaskPoster tasks;
    // Declared after window and tasks because members are built in declaration order and the
    // connection is handed both when it is constructed. The manager and definition come from the
    // base class, which is built before any member.
    DeviceConnection connection{manager, definition, window, tasks};
};

TEST(DeviceConnection, ConnectedInEachMode) {
    // Each pass builds a fresh rig, so no present mark, recorded window call or posted task from
    // one mode carries into the next.
    for (int mode : {0, 1, 2}) {
        ConnectionRig rig;
        rig.keyboard->Attach(mode);
        // Preset to a value other than the expected result, so the check below proves the scan and
        // update overwrite page_flags (to 0x47 in every mode).
        rig.definition.page_flags = 0x7F;
        rig.ScanAndUpdate();
        EXPECT_TRUE(rig.connection.IsGateOpen()) << mode;
        EXPECT_EQ(rig.connection.GetConnectionMode(), mode);
        // GetPresent takes the mode as an index into the mode list. The scan sets the found mode's
        // mark to 1, e.g. index 2 after attaching in mode 2.
        EXPECT_EQ(rig.connection.GetPresent(static_cast<std::size_t>(mode)), 1);
        EXPECT_EQ(rig.manager.GetSelectedDeviceType(), 201);
        EXPECT_EQ(rig.definition.page_flags, 0x47u);
        EXPECT_EQ(rig.window.marks, std::vector<int>{201});
        const ConnectionState::Display& shown = rig.window.display;
        // The selected tab follows the mode: mode 0 selects tab 1, while modes 1 and 2 select tab
        // 0.
        EXPECT_EQ(shown.selected_tab, mode == 0 ? 1 : 0);
        EXPECT_TRUE(shown.factory_reset_shown);
        EXPECT_EQ(rig.window.status, 60);
        EXPECT_EQ(shown.connection_mode, mode);
        EXPECT_EQ(shown.page, 1);
        EXPECT_EQ(shown.device_name_text, 51);
        EXPECT_EQ(shown.device_picture, L"icon\\icon_keyboard.png");
        EXPECT_TRUE(shown.device_controls_visible);
        EXPECT_TRUE(rig.window.shown.back().close_dialogs);
        // The update posts task 13 before task 5, and the order is part of what is compared.
        EXPECT_EQ(rig.tasks.codes, (std::vector<int>{13, 5}));
        // Commands reach the keyboard now.
        EXPECT_TRUE(rig.manager.SendFeature({7, 0xF7}));
    }
}

TEST(DeviceConnection, DisconnectedLook) {
    ConnectionRig rig;
    rig.keyboard->Attach(0);
    rig.ScanAndUpdate();
    rig.keyboard->Detach();
    // Drops the tasks posted by the connecting pass, so the check below sees only what the
    // disconnecting pass posts.
    rig.tasks.codes.clear();
    rig.ScanAndUpdate();
    EXPECT_FALSE(rig.connection.IsDeviceOpen());
    EXPECT_FALSE(rig.connection.IsGateOpen());
    // -1 is the mode reported when nothing is connected, as opposed to a valid index 0 to 2.
    EXPECT_EQ(rig.connection.GetConnectionMode(), -1);
    EXPECT_EQ(rig.window.status, 61);
    EXPECT_EQ(rig.window.display.page, 0);
    EXPECT_EQ(rig.window.display.device_name_text, 0);
    EXPECT_TRUE(rig.window.display.device_picture.empty());
    EXPECT_FALSE(rig.window.display.device_controls_visible);
    EXPECT_TRUE(rig.window.shown.back().close_dialogs);
    // The scan cleared the model's mark.
    EXPECT_TRUE(rig.window.marks.empty());
    EXPECT_TRUE(rig.tasks.codes.empty());
    // A scan keeps the present marks of modes it did not find.
    EXPECT_EQ(rig.connection.GetPresent(0), 1);
}

TEST(DeviceConnection, WirelessWithoutMatchedModeShowsDisconnected) {
    ConnectionRig rig;
    rig.definition.mode_list.erase(rig.definition.mode_list.begin() + 1); // no receiver record
    rig.keyboard->Attach(1);
    rig.ScanAndUpdate();
    // The device still opens and reports mode 1. With no mode record to match it, the connection
    // is shown as disconnected and posts no task.
    EXPECT_TRUE(rig.connection.IsDeviceOpen());
    EXPECT_FALSE(rig.connection.IsModeMatched());
    EXPECT_EQ(rig.connection.GetConnectionMode(), 1);
    EXPECT_EQ(rig.window.status, 61);
    EXPECT_EQ(rig.window.display.page, 0);
    EXPECT_FALSE(rig.window.display.device_controls_visible);
    EXPECT_TRUE(rig.tasks.codes.empty());
}

// Only a keyboard with another product id is on the machine. Its rule gives it device type 100,
// while the definition's current type is 201.
TEST(DeviceConnection, OnlyAnotherModelConnectedLooksConnectedWithoutMode) {
    VirtualClock clock;
    SimKeyboardDesc other_desc = Q400Description();
    other_desc.modes[0].pid = 0x1234;
    auto other = std::make_shared<SimKeyboard>(other_desc, clock);
    other->Attach(0);
    HidDeviceManager manager(std::make_unique<SimHidBackend>(other), clock);
    manager.AddRule(0x37F1, 0x1234, L"", 100, 0, L"0003:37F1:1234");
    KeyboardDef definition;
    definition.current_device_type = 201;
    definition.mode_list = Testing::Q400Modes();
    RecordingConnectionHost window;
    RecordingTaskPoster tasks;
    DeviceConnection connection(manager, definition, window, tasks);
    connection.ScanDevices();
    connection.UpdateConnectionState();
    EXPECT_TRUE(connection.IsDeviceOpen());
    EXPECT_FALSE(connection.IsModeMatched());
    // Nothing matched, so the mode stays -1. The window still shows the connected status and the
    // controls, and the same two tasks are posted as for a real connection.
    EXPECT_EQ(connection.GetConnectionMode(), -1);
    EXPECT_EQ(window.status, 60);
    EXPECT_EQ(window.display.connection_mode, -1);
    EXPECT_TRUE(window.display.device_controls_visible);
    EXPECT_EQ(tasks.codes, (std::vector<int>{13, 5}));
    // The gate stays closed: no device task reaches the other model.
    EXPECT_FALSE(connection.IsGateOpen());
}

TEST(DeviceConnection, DeviceChangeHandler) {
    struct Case {
        const char* name;
        int event;
        std::wstring path;
        bool present_before;
        std::vector<int> tasks;
        int present_after;
    };
    // The path carries its interface id in lower case, and the arrival case still expects task 2
    // for it.
    const std::wstring cable = L"/sys/devices/pci0000:00/usb1/1-2/1-2:1.2/0003:37f1:4a01.0007/"
                               L"hidraw/hidraw5";
    const std::wstring gatt = L"/sys/devices/virtual/misc/uhid/{00001812-0000-1000-8000-"
                              L"00805f9b34fb}/0005:37F1:4A03.0001";
    // Arrival posts task 2 but leaves the present mark at 0. Removal posts task 3 only when the
    // mark was set, and then clears it. Any other event code posts nothing and keeps the mark.
    const Case cases[] = {
        {"arrival of the cable", kDeviceArrival, cable, false, {2}, 0},
        {"arrival of another device", kDeviceArrival, L"/sys/0003:046D:C52B.0001", false, {}, 0},
        {"Bluetooth GATT service", kDeviceArrival, gatt, false, {}, 0},
        {"removal of a mode not present", kDeviceRemoveComplete, cable, false, {}, 0},
        {"removal of the present cable", kDeviceRemoveComplete, cable, true, {3}, 0},
        {"other event", 0x8003, cable, true, {}, 1},
    };
    for (const Case& c : cases) {
        ConnectionRig rig;
        // Only mode 0's mark is primed, so each case exercises the cable record alone.
        rig.definition.mode_list[0].present = c.present_before ? 1 : 0;
        rig.connection.OnDeviceChange(c.event, c.path);
        EXPECT_EQ(rig.tasks.codes, c.tasks) << c.name;
        EXPECT_EQ(rig.connection.GetPresent(0), c.present_after) << c.name;
    }
}

TEST(DeviceConnection, ScanDoesNotHoldTheWindowThreadOffWhileTellingTheWindow) {
    // A window that carries the device list marks out on its own thread and
    // waits for it, while that thread is busy with a device notification.
    struct WaitingWindow final : ConnectionHost {
        void ShowConnectionState(const ConnectionState&) override {
            // Runs the device handler on a second thread while still inside the window callback,
            // then waits up to two seconds. The flag can only be set if OnDeviceChange is not held
            // off while ScanDevices is calling the window.
            auto window_thread = std::async(std::launch::async, [this] {
                connection->OnDeviceChange(kDeviceArrival, L"/sys/unrelated/hidraw0");
            });
            window_thread_finished =
                window_thread.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        }
        DeviceConnection* connection = nullptr;
        bool window_thread_finished = false;
    };
    ProtocolRig rig;
    rig.definition.mode_list = Testing::Q400Modes();
    rig.keyboard->Attach(0);
    WaitingWindow window;
    RecordingTaskPoster tasks;
    DeviceConnection connection(rig.manager, rig.definition, window, tasks);
    // Set before the scan, because the scan's first ShowConnectionState call already follows this
    // pointer.
    window.connection = &connection;
    connection.ScanDevices();
    // No UpdateConnectionState here: the scan's own call into the window is what is checked.
    EXPECT_TRUE(window.window_thread_finished);
}

TEST(DeviceConnection, EachScanAndUpdateIsOneValue) {
    ProtocolRig rig;
    rig.definition.mode_list = Testing::Q400Modes();
    RecordingConnectionHost window;
    RecordingTaskPoster tasks;
    DeviceConnection connection(rig.manager, rig.definition, window, tasks);
    // Connects on the receiver and then disconnects, so the window receives exactly four values in
    // the order scan, update, scan, update.
    rig.keyboard->Attach(1);
    connection.ScanDevices();
    connection.UpdateConnectionState();
    rig.keyboard->Detach();
    connection.ScanDevices();
    connection.UpdateConnectionState();

    // A scan carries only the marks; an update closes the dialogs and
    // carries the display, never marks.
    ASSERT_EQ(window.shown.size(), 4u);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_TRUE(window.shown[i].connected_types.has_value()) << i;
        EXPECT_FALSE(window.shown[i].close_dialogs) << i;
        EXPECT_FALSE(window.shown[i].display.has_value()) << i;
    }
    EXPECT_EQ(*window.shown[0].connected_types, std::vector<int>{201});
    // The second scan found nothing, so its marks are present but empty rather than absent.
    EXPECT_TRUE(window.shown[2].connected_types->empty());
    for (std::size_t i : {1u, 3u}) {
        EXPECT_FALSE(window.shown[i].connected_types.has_value()) << i;
        EXPECT_TRUE(window.shown[i].close_dialogs) << i;
        ASSERT_TRUE(window.shown[i].display.has_value()) << i;
    }
    const ConnectionState::Display& connected = *window.shown[1].display;
    EXPECT_EQ(connected.status_text, 60);
    EXPECT_EQ(connected.connection_mode, 1);
    EXPECT_TRUE(connected.device_tabs_shown);
    EXPECT_EQ(connected.selected_tab, 0); // wireless
    EXPECT_TRUE(connected.factory_reset_shown);
    EXPECT_TRUE(connected.device_controls_visible);
    EXPECT_EQ(connected.device_name_text, 51);
    EXPECT_EQ(connected.device_picture, L"icon\\icon_keyboard.png");
    EXPECT_EQ(connected.page, 1);
    const ConnectionState::Display& gone = *window.shown[3].display;
    EXPECT_EQ(gone.status_text, 61);
    EXPECT_EQ(gone.connection_mode, -1);
    EXPECT_FALSE(gone.device_controls_visible);
    EXPECT_EQ(gone.device_name_text, 0);
    EXPECT_TRUE(gone.device_picture.empty());
    EXPECT_EQ(gone.page, 0);
}

TEST(DeviceConnection, EmptyInterfaceTextMatchesEveryArrival) {
    ConnectionRig rig;
    // With mode 2's interface text emptied, an arrival from an unrelated device still posts task
    // 2. The removal posts nothing, because arrival never set the present mark.
    rig.definition.mode_list[2].hid_interface.clear();
    rig.connection.OnDeviceChange(kDeviceArrival, L"/sys/0003:046D:C52B.0001/hidraw/hidraw9");
    rig.connection.OnDeviceChange(kDeviceRemoveComplete, L"/sys/0003:046D:C52B.0001");
    EXPECT_EQ(rig.tasks.codes, std::vector<int>{2});
}

TEST(DeviceConnection, SimulatedHotplugPostsPathsTheHandlerRecognises) {
    // Every interface the simulated keyboard plugs in is a Q400 arrival.
    ConnectionRig rig;
    // Records each event the monitor posts, in order, so the test can replay every one into the
    // handler.
    struct Sink final : DeviceChangeSink {
        void PostDeviceChange(int event, const std::wstring& path) override {
            events.emplace_back(event, path);
        }
        std::vector<std::pair<int, std::wstring>> events;
    } sink;
    SimDeviceMonitor monitor(rig.keyboard);
    ASSERT_TRUE(monitor.Start(sink));
    rig.keyboard->Attach(1);
    // Attaching in mode 1 posts five arrivals, one per interface of that mode, and each one maps
    // to task 2.
    ASSERT_EQ(sink.events.size(), 5u);
    for (const auto& [event, path] : sink.events) {
        EXPECT_EQ(event, kDeviceArrival);
        EXPECT_NE(path.find(L"0003:37F1:4A02"), std::wstring::npos) << path;
        rig.connection.OnDeviceChange(event, path);
    }
    EXPECT_EQ(rig.tasks.codes, std::vector<int>(5, 2));

    // The scan sets mode 1's present mark, which the removals below need before any of them can
    // post task 3.
    rig.ScanAndUpdate();
    rig.tasks.codes.clear();
    rig.keyboard->Detach();
    ASSERT_EQ(sink.events.size(), 10u);
    for (std::size_t i = 5; i < sink.events.size(); ++i) {
        EXPECT_EQ(sink.events[i].first, kDeviceRemoveComplete);
        rig.connection.OnDeviceChange(sink.events[i].first, sink.events[i].second);
    }
    // The first removal clears the mode's mark; the others find none.
    EXPECT_EQ(rig.tasks.codes, std::vector<int>{3});

    // Once stopped, the monitor posts nothing, so a later attach leaves the count at ten.
    monitor.Stop();
    rig.keyboard->Attach(0);
    EXPECT_EQ(sink.events.size(), 10u);
}

} // namespace
} // namespace Quillon

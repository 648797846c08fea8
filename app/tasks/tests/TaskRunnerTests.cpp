// The task runner's passes over the simulated Q400: the connection gate, the
// task table, the live colour step and macro playback; the worker thread's
// start and stop; and hot-plug from the simulated keyboard to the connected
// state.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>

#include "app/device/tests/ConnectionRig.h"
#include "app/tasks/TaskRunner.h"
#include "sim/SimDeviceMonitor.h"

namespace Quillon {
namespace {

using Testing::ProtocolRig;
using Testing::RecordingConnectionHost;

// Records every host call as a string under a mutex, so the worker thread can add calls while the
// test thread reads them. The light-state fields feed GetLiveColourState.
class RecordingRunnerHost final : public TaskRunnerHost {
public:
    void EnableMainWindow(bool enable) override { Add(enable ? "enable" : "disable"); }
    void CloseBusyDialog() override { Add("close busy dialog"); }
    void RefreshPages(unsigned page_flags) override {
        char flags[16];
        // Formats the flags as two uppercase hex digits: 0x47 becomes "refresh pages 0x47" and
        // 0x01 becomes "refresh pages 0x01".
        std::snprintf(flags, sizeof flags, "0x%02X", page_flags);
        Add(std::string("refresh pages ") + flags);
    }
    LiveColourState GetLiveColourState() const override {
        ++visibility_asks;
        return {visible, light_page, light_flags};
    }
    void UpdateLiveKeyColours(bool screen) override {
        Add(screen ? "live screen" : "live music");
        if (view != nullptr) {
            // Paints every key of the shared view 0x00FF00, so the colour stream has lit keys to
            // send.
            for (KeyColour& key : *view) {
                key.colour = 0x00FF00;
            }
        }
    }
    void StartMusicVisualizer() override { Add("visualizer"); }
    void RunUpdateTask(int code) override {
        switch (code) {
        case kTaskSoftwareVersion:
            // The software check goes through its own method so tests can add a delay and wait on
            // a promise.
            CheckSoftwareVersion();
            return;
        case kTaskFirmwareVersion:
            return Add("firmware version");
        case kTaskSoftwareUpdate:
            return Add("software update");
        case kTaskFirmwareDownload:
            return Add("firmware download");
        case kTaskFirmwareTool:
            return Add("firmware tool");
        default:
            // Any other code is recorded with its number.
            return Add("update task " + std::to_string(code));
        }
    }
    void PlayMacro(int macro_id) override { Add("play " + std::to_string(macro_id)); }

    std::vector<std::string> Calls() const {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    int Count(const std::string& call) const {
        const auto calls = Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // Atomic: the thread tests change them while the worker reads them.
    std::atomic<bool> visible{true};
    std::atomic<bool> light_page{false};
    std::atomic<unsigned> light_flags{0};
    std::vector<KeyColour>* view = nullptr;
    // How long the version check sleeps, in milliseconds; 0 means no sleep.
    int software_check_ms = 0;
    // Asked by every pass with the keyboard open: counts the worker's passes.
    mutable std::atomic<int> visibility_asks{0};
    std::optional<std::promise<void>> software_checked;

private:
    void CheckSoftwareVersion() {
        Add("software version");
        if (software_check_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(software_check_ms));
        }
        if (software_checked) {
            // The promise is reset after it is fulfilled, because setting the value of a promise
            // twice throws std::future_error.
            software_checked->set_value();
            software_checked.reset();
        }
    }
    void Add(std::string call) {
        std::lock_guard lock(m_lock);
        m_calls.push_back(std::move(call));
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
};

struct RunnerRig : ProtocolRig {
    RunnerRig() {
        definition.mode_list = Testing::Q400Modes();
        // Wires the device at once, so passes do not return early for want of a connection.
        runner.SetDevice(connection, protocol);
    }
    // Runs passes until the queue is empty (each pass takes one task).
    void Drain() {
        // At most 100 passes, so a queue that never empties ends the loop instead of hanging the
        // test.
        for (int guard = 0; guard < 100 && !runner.GetPendingTasks().empty(); ++guard) {
            runner.RunPass();
        }
    }
    void ConnectThroughRunner(int mode) {
        keyboard->Attach(mode);
        runner.PostTask(kTaskDeviceArrived);
        Drain();
        // Gives the protocol host the mode the connection found, then clears the transfers and
        // pauses made while connecting, so each test counts only its own.
        host.connection_mode = connection.GetConnectionMode();
        keyboard->ClearTransfers();
        clock.ClearPauses();
    }

    RecordingRunnerHost runner_host;
    RecordingConnectionHost window;
    // The runner is declared before the connection because the connection takes it as its task
    // poster. Members are built in declaration order and destroyed in reverse.
    TaskRunner runner{runner_host, definition, clock};
    DeviceConnection connection{manager, definition, window, runner};
};

TEST(TaskRunner, LightTaskWhileConnectedChangesTheKeyboard) {
    RunnerRig rig;
    rig.ConnectThroughRunner(0);
    rig.AddLight(2, 4, 3, 1, 5, 0xFF, 0);
    rig.host.light_mode = 2;
    rig.runner.PostTask(kTaskWriteLighting);
    rig.runner.RunPass();

    EXPECT_TRUE(rig.runner.GetPendingTasks().empty());
    EXPECT_EQ(rig.keyboard->State().light, (std::array<std::uint8_t, 6>{1, 5, 1, 2, 3, 0}));
    const auto calls = rig.runner_host.Calls();
    // The last three calls are the window wrapper around the write, with the busy dialog closed
    // inside it.
    const std::vector<std::string> tail(calls.end() - 3, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"disable", "close busy dialog", "enable"}));
    // The last recorded pause is the 100 ms after-write delay.
    EXPECT_EQ(rig.clock.Pauses(), (std::vector<int>{16, 100}));
}

TEST(TaskRunner, AWriteTaskSendsThePageStateItWasQueuedWith) {
    // The user picks mode 2, the task is queued, and the page moves on to
    // mode 3 before the runner's pass: the keyboard gets mode 2.
    RunnerRig rig;
    rig.ConnectThroughRunner(0);
    rig.AddLight(2, 4, 3, 1, 5, 0xFF, 0);
    rig.AddLight(3, 2, 2, 2, 2, 0xFF, 0);
    rig.host.light_mode = 2;
    rig.runner.PostTask(kTaskWriteLighting);
    // Changing the mode after posting shows that the task's captured state, not the current page,
    // is what gets written.
    rig.host.light_mode = 3;
    rig.runner.RunPass();
    EXPECT_EQ(rig.keyboard->State().light, (std::array<std::uint8_t, 6>{1, 5, 1, 2, 3, 0}));
}

TEST(TaskRunner, DeviceTasksWithoutKeyboardAreDroppedSilently) {
    RunnerRig rig;
    rig.AddLight(2, 4, 3, 1, 5, 0xFF, 0);
    rig.host.light_mode = 2;
    rig.runner.PostTask(kTaskDeviceArrived); // scans and finds nothing
    for (int code : {kTaskWriteLighting, kTaskWriteKeys, kTaskFactoryReset, kTaskRefreshPages}) {
        rig.runner.PostTask(code);
    }
    rig.runner.PostMacro(4);
    // With no keyboard, every task is dropped at the gate: nothing is transferred, the window is
    // never disabled and no page refresh runs.
    rig.Drain();
    EXPECT_TRUE(rig.keyboard->Transfers().empty());
    EXPECT_EQ(rig.runner_host.Count("disable"), 0);
    EXPECT_EQ(rig.runner_host.Count("refresh pages 0x47"), 0);
    // Passes that end at the gate or with no device open play nothing.
    rig.runner.RunPass();
    EXPECT_EQ(rig.runner_host.Count("play 4"), 0);
    // 61 is also the status the hot-plug test expects after a detach.
    EXPECT_EQ(rig.window.status, 61);
}

TEST(TaskRunner, StartUpTasksRunInOrderAndTheFirstConnectionOnce) {
    RunnerRig rig;
    rig.keyboard->Attach(0);
    rig.runner.PostTask(kTaskSoftwareVersion);
    rig.runner.PostTask(kTaskFirstConnection);
    // The first pass runs only the version check, which happens before the gate, and no scan
    // happens yet.
    rig.runner.RunPass();
    EXPECT_EQ(rig.runner_host.Calls(), std::vector<std::string>{"software version"});
    EXPECT_TRUE(rig.window.shown.empty()) << "no scan before the version check";
    // The second pass scans, opens the gate and starts the visualizer. The connection then queues
    // the firmware version check and the page refresh.
    rig.runner.RunPass();
    EXPECT_TRUE(rig.connection.IsGateOpen());
    EXPECT_EQ(rig.runner.GetPendingTasks(),
              (std::vector<int>{kTaskFirmwareVersion, kTaskRefreshPages}));
    rig.Drain();
    // The visualizer comes from the first step. Then come the empty wrapper of the
    // first-connection task, and the firmware check and page refresh each inside their own
    // disable/enable pair.
    EXPECT_EQ(rig.runner_host.Calls(),
              (std::vector<std::string>{"software version", "visualizer", "disable", "enable",
                                        "disable", "firmware version", "enable", "disable",
                                        "refresh pages 0x47", "enable"}));

    rig.runner.PostTask(kTaskFirstConnection);
    // A repeated first-connection task only gets the gate wrapper: the scan count stays 1 and the
    // visualizer starts only once.
    rig.runner.RunPass();
    EXPECT_EQ(rig.runner_host.Count("visualizer"), 1);
    EXPECT_EQ(rig.window.Scans(), 1u);
}

TEST(TaskRunner, TaskTable) {
    struct Case {
        int code;
        std::vector<std::string> calls;
    };
    // Codes 4, 9 and 99 only pass through the gate. Codes 6 and 8 are writes, so the busy dialog
    // is closed. Codes 13 to 16 return from the second step before the dialog step.
    const Case cases[] = {
        {4, {"disable", "enable"}},
        {6, {"disable", "close busy dialog", "enable"}},
        {8, {"disable", "close busy dialog", "enable"}},
        {9, {"disable", "enable"}},
        {13, {"disable", "firmware version", "enable"}},
        {14, {"disable", "software update", "enable"}},
        {15, {"disable", "firmware download", "enable"}},
        {16, {"disable", "firmware tool", "enable"}},
        {99, {"disable", "enable"}},
    };
    for (const Case& c : cases) {
        RunnerRig rig;
        rig.ConnectThroughRunner(0);
        const std::size_t before = rig.runner_host.Calls().size();
        rig.runner.PostTask(c.code);
        rig.runner.RunPass();
        const auto calls = rig.runner_host.Calls();
        // Compares only the calls made after connecting.
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
                  c.calls)
            << "task " << c.code;
    }
}

TEST(TaskRunner, PageRefreshFollowsThePageFlags) {
    RunnerRig rig;
    rig.ConnectThroughRunner(0);
    // The refresh reads the page flags when it runs, so changing them after connecting takes
    // effect.
    rig.definition.page_flags = KeyboardDef::kPageKeys;
    rig.runner.PostTask(kTaskRefreshPages);
    rig.runner.RunPass();
    // The connection's refresh with the family's pages, then this one with
    // the key page alone.
    EXPECT_EQ(rig.runner_host.Count("refresh pages 0x47"), 1);
    EXPECT_EQ(rig.runner_host.Count("refresh pages 0x01"), 1);
}

TEST(TaskRunner, LiveColoursBetweenTasks) {
    struct Case {
        const char* name;
        bool visible;
        bool light_page;
        unsigned flags;
        int device_type;
        std::string live_call; // empty: no live update
    };
    // By these cases, flags 0x200 lead to "live music", 0x600 to "live screen", and 0x100 to no
    // stream. Device type 201 streams nothing.
    const Case cases[] = {
        {"music", true, true, 0x200, 100, "live music"},
        {"screen", true, true, 0x600, 100, "live screen"},
        {"hidden window", false, true, 0x200, 100, ""},
        {"other page", true, false, 0x200, 100, ""},
        {"no live mode", true, true, 0x100, 100, ""},
        {"family B", true, true, 0x200, 201, ""},
    };
    for (const Case& c : cases) {
        RunnerRig rig;
        rig.ConnectThroughRunner(0);
        rig.definition.current_device_type = c.device_type;
        // The protocol host's view with two keys, shared with the recording host so its live
        // update can light them.
        rig.host.view = {{0x04, 0}, {0x05, 0}};
        rig.runner_host.view = &rig.host.view;
        rig.runner_host.visible = c.visible;
        rig.runner_host.light_page = c.light_page;
        rig.runner_host.light_flags = c.flags;
        // Posted before the task, the macro still plays only after the task in the first pass.
        rig.runner.PostMacro(7);
        // The first pass runs this task, then the live colours of the now
        // empty queue.
        rig.runner.PostTask(kTaskModelChanged);
        rig.runner.RunPass();
        rig.runner.RunPass();

        const bool live = !c.live_call.empty();
        EXPECT_EQ(rig.runner_host.Count(c.live_call), live ? 2 : 0) << c.name;
        // The start report once, then six chunks per pass.
        EXPECT_EQ(rig.keyboard->Transfers().size(), live ? 13u : 0u) << c.name;
        // The macro plays once either way: with the device open and the queue empty, the pass does
        // not end early even when nothing streams.
        EXPECT_EQ(rig.runner_host.Count("play 7"), 1) << c.name;
    }
}

TEST(TaskRunner, PassesNeverReadTheWindowsPageState) {
    // A write takes the page state when it is queued; the passes, live
    // colours included, go by the task's copy and the connection's own mode.
    RunnerRig rig;
    rig.ConnectThroughRunner(0);
    rig.definition.current_device_type = 100;
    rig.host.view = {{0x04, 0x00FF00}, {0x05, 0}};
    rig.runner_host.light_page = true;
    rig.runner_host.light_flags = LightFeature::kMusic;
    // Setting this mode to 1 would change the stream if the runner asked the protocol host. The
    // count of cable frames shows that the connection's mode was used instead.
    rig.host.connection_mode = 1; // not what the connection says: must not be asked
    const int captures = rig.host.captures;
    rig.runner.PostTask(kTaskWriteLighting);
    rig.runner.RunPass();
    rig.runner.RunPass();
    // Exactly one capture happened, made at posting time; neither pass captured again.
    EXPECT_EQ(rig.host.captures, captures + 1);
    EXPECT_EQ(rig.Sent(SimTransferKind::Write).size(), 13u); // live frames on cable
}

TEST(TaskRunner, HiddenWindowStillRunsTasks) {
    RunnerRig rig;
    rig.runner_host.visible = false;
    rig.ConnectThroughRunner(0);
    EXPECT_TRUE(rig.connection.IsGateOpen());
    // A hidden window only stops the live colours; the connection's firmware check still runs.
    EXPECT_EQ(rig.runner_host.Count("firmware version"), 1);
}

TEST(TaskRunnerThread, StartsOnceRunsQueuedTasksAndStops) {
    RunnerRig rig;
    std::promise<void> checked;
    auto done = checked.get_future();
    rig.runner_host.software_checked.emplace(std::move(checked));
    rig.runner.PostTask(kTaskSoftwareVersion); // queued before the start: waits
    EXPECT_EQ(rig.runner.Start(), 1);
    // A second Start while the thread runs returns 0.
    EXPECT_EQ(rig.runner.Start(), 0);
    // The worker fulfills the promise when it runs the check; the test waits up to 5 seconds.
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    rig.runner.Stop();
    EXPECT_FALSE(rig.runner.IsRunning());
}

TEST(TaskRunnerThread, StopWaitsAtMostOneSecondForALongTask) {
    RunnerRig rig;
    // 1600 ms is longer than the 1000 ms limit on Stop.
    rig.runner_host.software_check_ms = 1600;
    std::promise<void> started;
    rig.runner.PostTask(kTaskSoftwareVersion);
    ASSERT_EQ(rig.runner.Start(), 1);
    // Let the worker reach the task.
    for (int i = 0; i < 100 && rig.runner_host.Count("software version") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto before = std::chrono::steady_clock::now();
    rig.runner.Stop();
    const auto waited = std::chrono::steady_clock::now() - before;
    // Stop gives up after about 1000 ms and leaves the worker running; the destructor then joins
    // it once the 1600 ms check ends.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(1400));
}

// Hot-plug from the simulated keyboard, through the device change handler
// (run here where the window would run it), to the connection state.
// Waits up to five seconds for `call` to be recorded `count` times.
bool WaitForCall(const RecordingRunnerHost& host, const std::string& call, int count = 1) {
    // Polls up to 500 times, 10 ms apart, which is the five seconds.
    for (int i = 0; i < 500 && host.Count(call) < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return host.Count(call) >= count;
}

TEST(TaskRunnerThread, SleepsWhileIdleAndWakesForTasksMacrosAndStop) {
    RunnerRig rig;
    rig.ConnectThroughRunner(0);
    ASSERT_EQ(rig.runner.Start(), 1);
    // Connecting already drained the queue and the light page is not shown, so after 100 ms the
    // worker should be blocked as idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int asks = rig.runner_host.visibility_asks;
    // A 16 ms cadence would make about twenty passes here.
    std::this_thread::sleep_for(std::chrono::milliseconds(320));
    // No new host queries means no passes ran while the worker was idle.
    EXPECT_EQ(rig.runner_host.visibility_asks, asks);

    rig.runner.PostMacro(7);
    EXPECT_TRUE(WaitForCall(rig.runner_host, "play 7"));
    rig.runner.PostTask(kTaskFirmwareVersion);
    // 2 firmware checks: one from connecting, one from this task.
    EXPECT_TRUE(WaitForCall(rig.runner_host, "firmware version", 2));

    const auto before = std::chrono::steady_clock::now();
    rig.runner.Stop();
    // Stopping while idle returns well under the 1 s limit, because Stop's notify ends the idle
    // wait.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_FALSE(rig.runner.IsRunning());
}

TEST(TaskRunnerThread, LiveColoursKeepThePassCadenceUntilTheLightPageCloses) {
    RunnerRig rig;
    rig.ConnectThroughRunner(0);
    rig.definition.current_device_type = 100; // a family with key colour frames
    rig.runner_host.light_flags = LightFeature::kMusic;
    ASSERT_EQ(rig.runner.Start(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.runner_host.Count("live music"), 0);

    // The window says the light page is shown: the stream starts without a task.
    rig.runner_host.light_page = true;
    // Without this Wake, the idle worker would not see that the light page is now shown.
    rig.runner.OnLightStateChanged();
    ASSERT_TRUE(WaitForCall(rig.runner_host, "live music", 5));
    const int streamed = rig.runner_host.Count("live music");
    std::this_thread::sleep_for(std::chrono::milliseconds(320));
    // 320 ms at a 16 ms cadence allows about 20 passes; at least 5 are required.
    EXPECT_GE(rig.runner_host.Count("live music") - streamed, 5);

    // Closing the page ends the stream and the passes with it.
    rig.runner_host.light_page = false;
    // The 100 ms lets the next pass see that the page is closed and go idle before the count is
    // taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int asks = rig.runner_host.visibility_asks;
    std::this_thread::sleep_for(std::chrono::milliseconds(320));
    EXPECT_EQ(rig.runner_host.visibility_asks, asks);
    rig.runner.Stop();
}

TEST(TaskRunnerHotplug, AttachAndDetachTheSimulatedKeyboard) {
    RunnerRig rig;
    struct WindowSink final : DeviceChangeSink {
        explicit WindowSink(DeviceConnection& c) : connection(c) {}
        // Forwards each change straight to the connection on the monitor's thread, where the
        // window would handle it.
        void PostDeviceChange(int event, const std::wstring& path) override {
            connection.OnDeviceChange(event, path);
        }
        DeviceConnection& connection;
    } sink(rig.connection);
    SimDeviceMonitor monitor(rig.keyboard);
    monitor.Start(sink);

    // For each mode, attaching opens the gate with that mode and status 60; detaching closes it,
    // with mode -1 and status 61.
    for (int mode : {1, 0, 2}) {
        rig.keyboard->Attach(mode);
        rig.Drain();
        EXPECT_TRUE(rig.connection.IsGateOpen()) << mode;
        EXPECT_EQ(rig.connection.GetConnectionMode(), mode);
        EXPECT_EQ(rig.window.status, 60);
        // Keeps the protocol host's mode in step with the connection.
        rig.host.connection_mode = rig.connection.GetConnectionMode();

        rig.keyboard->Detach();
        rig.Drain();
        EXPECT_FALSE(rig.connection.IsGateOpen()) << mode;
        EXPECT_EQ(rig.connection.GetConnectionMode(), -1);
        EXPECT_EQ(rig.window.status, 61);
    }
    // The monitor is stopped before the rig it posts into is destroyed.
    monitor.Stop();
}

} // namespace
} // namespace Quillon

// The quillon program driven like a user, with xdotool on a private Xvfb and
// the simulated Q400: the fixture every window flow shares. It starts the
// program against the simulator (transfer log and control fifo in a private
// HOME), finds its window, clicks, grabs parts of the screen and writes one
// line to the simulator. Every step waits for the condition it expects,
// never for a fixed time. SetUp exits 77 (skipped) without Xvfb, xdotool or
// the PNG to PPM converter.
#pragma once
#include "tools/testing/Processes.h"
#include "tools/testing/TestEnvironment.h"
#include "tools/testing/XServer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace QuillonFlows {

namespace fs = std::filesystem;
using QuillonTesting::kSkipped;

// How long one condition may take to come true under the sanitizers on a
// loaded machine, and how often it is looked at meanwhile.
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kLookEvery = std::chrono::milliseconds(150);
// A click that shows nothing within this time is given again (the first may
// have reached a window that was not yet taking input).
constexpr auto kClickAgainAfter = std::chrono::seconds(8);

constexpr QuillonTesting::ScreenSize kScreen{1920, 1080};
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

// Places in the main window, in its own coordinates.
struct Spot {
    int x, y;
};
constexpr Spot kCloseButton{1245, 35};
constexpr Spot kFirstDevice{640, 318 + 19}; // the device list's first row
constexpr Spot kFactoryReset{200, 379};
constexpr Spot kLanguageBox{200, 169};
// The tab bar's tabs by index: 80 x 80 stacked from y 60 with a 1-pixel
// gap, the configuration tab at the foot of the bar (top 106 px above the
// bar's bottom at 710).
constexpr std::array<Spot, 5> kTabs = {{{40, 100}, {40, 181}, {40, 262}, {40, 343}, {40, 644}}};
constexpr int kKeyTab = 1, kConfigTab = 4;

struct Area {
    int x, y, w, h;
};
constexpr Area kPageArea{80, 50, kWindowWidth - 81, kWindowHeight - 51};
constexpr Area kTitleArea{200, 15, 220, 30};
constexpr Area kModeIcon{kWindowWidth - 200, 17, 26, 26};
constexpr Area kDeviceRow{410, 318, 472, 38};

// What a tool printed; empty when it failed.
inline std::string Output(const std::vector<std::string>& args) {
    return QuillonTesting::ProgramOutput(args, kPatience);
}

// Looks at `condition` until it holds or the patience runs out.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds patience = kPatience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(kLookEvery);
    }
    return true;
}

// An RGB picture of part of the screen.
struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool operator==(const Shot&) const = default;
    bool Empty() const { return rgb.empty(); }
    // More than one colour: something is drawn there.
    bool HasContent() const {
        for (std::size_t i = 3; i + 2 < rgb.size(); i += 3)
            if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2])
                return true;
        return false;
    }
};

// Binary PPM (P6, maxval 255) as the converter prints it.
inline Shot ParsePpm(const std::string& data) {
    Shot shot;
    int maxval = 0, used = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &maxval, &used) !=
            3 ||
        maxval != 255 || shot.width <= 0 || shot.height <= 0)
        return {};
    const std::size_t size = static_cast<std::size_t>(shot.width) * shot.height * 3;
    const std::size_t start = static_cast<std::size_t>(used) + 1; // one whitespace byte
    if (data.size() < start + size)
        return {};
    shot.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                    data.begin() + static_cast<std::ptrdiff_t>(start + size));
    return shot;
}

class GuiFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "convert"}) {
            if (!QuillonTesting::OnPath(tool)) {
                std::fprintf(stderr, "%s missing: skipped\n", tool);
                std::fflush(nullptr);
                _exit(kSkipped);
            }
        }
        ASSERT_TRUE(QuillonTesting::EnsurePrivateXServer(kScreen));
        env.Unset("WAYLAND_DISPLAY");
        env.Set("XDG_SESSION_TYPE", "x11");
        env.Unset("DBUS_SESSION_BUS_ADDRESS");
        env.Unset("VELLUMUI_PLATFORM");
        env.Set("QUILLON_TRAY", "none");
        env.Set("LANG", "en_US.UTF-8");
        env.Unset("LC_ALL");
        env.Unset("LC_MESSAGES");
        fs::create_directories(home.RuntimeDir());
        env.Set("QUILLON_SIM_LOG", Log().string());
        fifo = home.Home() / "sim-control";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        env.Set("QUILLON_SIM_CONTROL", fifo.string());
        program = (QuillonTesting::RuntimeDir() / "quillon").string();
        screenshot = (QuillonTesting::RuntimeDir() / "quillon_screenshot").string();
        ASSERT_TRUE(fs::exists(program));
        ASSERT_TRUE(fs::exists(screenshot));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        shots = fs::path(QUILLON_BUILD_DIR) / "gui-flows" / info->name();
        fs::create_directories(shots);
    }
    void TearDown() override {
        if (control >= 0)
            close(control);
        for (pid_t pid : started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    fs::path Log() const { return home.Home() / "sim.log"; }
    std::string LogText() const {
        std::ifstream in(Log());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Starts quillon with the keyboard in `mode` and waits for its main
    // window to be mapped and painted.
    pid_t Start(const std::string& mode = "wired") {
        env.Set("QUILLON_SIMULATE", mode);
        pid_t pid = QuillonTesting::SpawnProcess({program});
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }
    bool ShowUp(pid_t pid) {
        window = WindowOf(pid, "Quillon");
        if (window.empty())
            return false;
        std::string text = Output({"xdotool", "getwindowgeometry", "--shell", window});
        origin = {-1, -1};
        std::sscanf(text.c_str(), "WINDOW=%*d X=%d Y=%d", &origin.x, &origin.y);
        // Painted: the caption bar and the device list show something.
        return origin.x >= 0 && WaitFor([&] { return Grab(kDeviceRow).HasContent(); });
    }
    void Ended(pid_t pid, int code) {
        EXPECT_EQ(QuillonTesting::WaitProcessExit(pid, kPatience), code);
        std::erase(started, pid);
    }
    // The visible window of the process named exactly `name`, or empty.
    // (xdotool's name search also reports windows whose name differs, so
    // each one's name is read back.)
    static std::string VisibleWindow(pid_t pid, const std::string& name) {
        std::string ids = Output({"xdotool", "search", "--onlyvisible", "--pid",
                                  std::to_string(pid), "--name", "^" + name + "$"});
        for (std::size_t start = 0, end; (end = ids.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string id = ids.substr(start, end - start);
            std::string title = Output({"xdotool", "getwindowname", id});
            if (title.substr(0, title.find('\n')) == name)
                return id;
        }
        return {};
    }
    static bool IsVisible(pid_t pid, const std::string& name) {
        return !VisibleWindow(pid, name).empty();
    }
    // Waits for the window to be shown.
    static std::string WindowOf(pid_t pid, const std::string& name) {
        std::string id;
        WaitFor([&] { return !(id = VisibleWindow(pid, name)).empty(); });
        return id;
    }

    Shot Grab(const Area& a, const std::string& keep = {}) const {
        const fs::path png = shots / (keep.empty() ? std::string("last.png") : keep + ".png");
        if (QuillonTesting::RunProgram({screenshot, std::to_string(origin.x + a.x),
                                        std::to_string(origin.y + a.y), std::to_string(a.w),
                                        std::to_string(a.h), png.string()}) != 0)
            return {};
        return ParsePpm(Output({"convert", png.string(), "ppm:-"}));
    }
    Shot Whole(const std::string& keep) const {
        return Grab({0, 0, kWindowWidth, kWindowHeight}, keep);
    }

    static bool ClickIn(const std::string& target, Spot at) {
        return QuillonTesting::RunProgram({"xdotool", "mousemove", "--window", target,
                                           std::to_string(at.x), std::to_string(at.y), "click",
                                           "1"}) == 0;
    }
    // Clicks until `shown` holds: a click that reached a window not yet
    // taking input is given again.
    static bool ClickUntil(const std::string& target, Spot at, const std::function<bool()>& shown) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            if (ClickIn(target, at) && WaitFor(shown, kClickAgainAfter))
                return true;
        }
        return false;
    }
    // Clicks in the main window until the area's picture changes.
    bool ClickChanging(Spot at, const Area& area) {
        const Shot before = Grab(area);
        return ClickUntil(window, at, [&] {
            Shot now = Grab(area);
            return !now.Empty() && now != before;
        });
    }
    // Chooses the keyboard on the home page: the tab bar and the key page
    // come up.
    bool ChooseKeyboard() { return ClickChanging(kFirstDevice, kPageArea); }

    // Answers the close dialog with its preselected "Hide": Apply sits at
    // its foot on the right. True once the main window has gone.
    bool ApplyCloseDialog(pid_t pid) {
        const std::string dialog = WindowOf(pid, "CloseWindowTipDlg");
        if (dialog.empty())
            return false;
        std::string text = Output({"xdotool", "getwindowgeometry", "--shell", dialog});
        int w = 0, h = 0;
        std::sscanf(text.c_str(), "WINDOW=%*d X=%*d Y=%*d WIDTH=%d HEIGHT=%d", &w, &h);
        return w > 0 &&
               ClickUntil(dialog, {w - 70, h - 35}, [&] { return !IsVisible(pid, "Quillon"); });
    }

    // One line to the simulator's control fifo.
    bool Control(const std::string& line) {
        if (control < 0)
            control = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string text = line + "\n";
        return control >= 0 &&
               write(control, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    QuillonTesting::TempHome home;
    QuillonTesting::ScopedEnv env;
    std::string program, screenshot, window;
    fs::path fifo, shots;
    int control = -1;
    Spot origin{-1, -1};
    std::vector<pid_t> started;
};

} // namespace QuillonFlows

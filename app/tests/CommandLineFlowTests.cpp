// The command line through the built program, on a private Xvfb with the
// simulated Q400: with the window running, a command is carried out by it
// and sends the bytes the window's own clicks send, and the window shows the
// change; without a running copy the same command sends the same bytes from
// a window-less run. The simulator's transfer log is the oracle. The
// round trip of `quillon profile use` is measured and printed as a figure.
// Exits 77 (skipped) without Xvfb, xdotool or the PNG to PPM converter.
#include "app/tests/GuiFlowRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <spawn.h>
#include <sstream>

extern char** environ;

// Named, not anonymous: the flow files build in one batch.
namespace QuillonCliFlows {

using namespace QuillonFlows;
using namespace std::chrono_literals;

constexpr int kLightTab = 3;
// The effect list's rows: 32 px from the page's top at 50.
constexpr Spot EffectRow(int index) {
    return {200, 50 + 32 * index + 16};
}
constexpr int kBreathingRow = 2;

struct Outcome {
    int code = -1;
    std::string out, err;
};

// Runs the program with `args` to its end; what it printed and its status.
Outcome RunQuillon(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& folder) {
    const fs::path out = folder / "cli.out";
    const fs::path err = folder / "cli.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0)
        return outcome;
    outcome.code = QuillonTesting::WaitProcessExit(pid, kPatience).value_or(-1);
    std::ifstream o(out), e(err);
    outcome.out.assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
    outcome.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return outcome;
}

// The log's transfers from byte `from` on, without time stamps.
std::vector<std::string> Transfers(const std::string& log, std::size_t from) {
    std::vector<std::string> lines;
    std::istringstream in(log.substr(std::min(from, log.size())));
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            lines.push_back(line.substr(space + 1));
    }
    return lines;
}

class CommandLineFlowTest : public GuiFlowTest {
protected:
    Outcome Quillon(const std::vector<std::string>& args) {
        return RunQuillon(program, args, home.Home());
    }
    // The log's transfers once no new one came for a while: a write that
    // has ended.
    std::vector<std::string> SettledTransfers(std::size_t from) {
        std::size_t size = LogText().size();
        for (;;) {
            std::this_thread::sleep_for(400ms);
            const std::size_t now = LogText().size();
            if (now == size)
                break;
            size = now;
        }
        return Transfers(LogText(), from);
    }
};

TEST_F(CommandLineFlowTest, CommandsSendWhatTheWindowSendsWithAndWithoutARunningCopy) {
    // No display is needed to ask for help or the version.
    {
        QuillonTesting::ScopedEnv noDisplay;
        noDisplay.Unset("DISPLAY");
        const Outcome version = Quillon({"--version"});
        EXPECT_EQ(version.code, 0);
        EXPECT_EQ(version.out.rfind("quillon ", 0), 0u) << version.out;
        const Outcome help = Quillon({"--help"});
        EXPECT_EQ(help.code, 0);
        EXPECT_NE(help.out.find("profile use NAME|ID"), std::string::npos);
    }

    const pid_t pid = Start();
    ASSERT_TRUE(ShowUp(pid));
    ASSERT_TRUE(ChooseKeyboard());
    ASSERT_TRUE(ClickChanging(kTabs[kLightTab], kPageArea));
    // The window's own path: the effect row clicked.
    std::size_t mark = LogText().size();
    ASSERT_TRUE(ClickUntil(window, EffectRow(kBreathingRow),
                           [&] { return LogText().find("07 f7", mark) != std::string::npos; }));
    const std::vector<std::string> byWindow = SettledTransfers(mark);
    ASSERT_FALSE(byWindow.empty());

    // Away to the first effect, then back by command: the same bytes, and
    // the page shows the effect the command chose.
    const Outcome list = Quillon({"light", "list", "--json"});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("\"current\":true"), std::string::npos) << list.out;
    const std::size_t name = list.out.find("\"name\":\"", list.out.find("\"mode\":3"));
    ASSERT_NE(name, std::string::npos) << list.out;
    const std::string breathing =
        list.out.substr(name + 8, list.out.find('"', name + 8) - (name + 8));
    ASSERT_EQ(Quillon({"light", "set", "1"}).code, 0);
    SettledTransfers(0);
    const Shot before = Grab(kPageArea);
    mark = LogText().size();
    const Outcome set = Quillon({"light", "set", breathing});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(SettledTransfers(mark), byWindow);
    EXPECT_TRUE(WaitFor([&] { return Grab(kPageArea) != before; }))
        << "the light page shows the chosen effect";

    // Profiles: the switch is shown on the key page; errors change nothing.
    ASSERT_TRUE(ClickChanging(kTabs[kKeyTab], kPageArea));
    const Shot keys = Grab(kPageArea);
    const Outcome use = Quillon({"profile", "use", "Profile 2"});
    EXPECT_EQ(use.code, 0) << use.err;
    EXPECT_TRUE(WaitFor([&] { return Grab(kPageArea) != keys; })) << "the list marks Profile 2";
    EXPECT_NE(Quillon({"profile", "list"}).out.find("* 2\tProfile 2\n"), std::string::npos);
    const Outcome missing = Quillon({"profile", "use", "Nothing"});
    EXPECT_EQ(missing.code, 3);
    EXPECT_EQ(missing.err, "quillon: no such profile: Nothing\n");
    EXPECT_EQ(Quillon({"frobnicate"}).code, 2);
    // The kernel passes no single argument past 128 KiB; one just below is
    // refused by the program.
    EXPECT_EQ(Quillon({"profile", "use", std::string(100 << 10, 'a')}).code, 2);
    const Outcome status = Quillon({"status", "--json"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_NE(status.out.find("\"profile\":{\"id\":2,\"name\":\"Profile 2\"}"), std::string::npos)
        << status.out;

    // The round trip of a profile switch through the running copy: the
    // program started, the command carried out (the filter re-armed), the
    // answer read.
    std::vector<double> trips;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome trip = Quillon({"profile", "use", i % 2 ? "Profile 1" : "Profile 3"});
        trips.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        ASSERT_EQ(trip.code, 0) << trip.err;
    }
    std::sort(trips.begin(), trips.end());
    std::printf("[ figures  ] command round trip (profile use, running copy): p50 %.1f ms, "
                "p99 %.1f ms\n",
                trips[trips.size() / 2], trips.back());

    // Without a running copy: the same command from a window-less run of
    // its own, no display at all, ends with the window's bytes.
    kill(pid, SIGTERM);
    Ended(pid, 0);
    QuillonTesting::ScopedEnv noDisplay;
    noDisplay.Unset("DISPLAY");
    ASSERT_EQ(Quillon({"light", "set", "1"}).code, 0);
    mark = LogText().size();
    const Outcome alone = Quillon({"light", "set", breathing});
    ASSERT_EQ(alone.code, 0) << alone.err;
    const std::vector<std::string> byRun = Transfers(LogText(), mark);
    ASSERT_GE(byRun.size(), byWindow.size());
    EXPECT_TRUE(std::equal(byWindow.begin(), byWindow.end(), byRun.end() - byWindow.size()))
        << "the run ends with the window's bytes";
    const Outcome noKeyboardNeeded = Quillon({"profile", "use", "Profile 3"});
    EXPECT_EQ(noKeyboardNeeded.code, 0) << noKeyboardNeeded.err;
    EXPECT_NE(Quillon({"profile", "list"}).out.find("* 3\tProfile 3"), std::string::npos);
}

} // namespace QuillonCliFlows

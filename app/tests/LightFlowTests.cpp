// The light page's live effects through the running program, on a private
// Xvfb with the simulated keyboard: music played into a private PulseAudio
// server moves the Q400's music level reports and silence brings them down;
// the Q400's screen effect is shown but sends nothing and costs nothing. The
// simulator's transfer log is the oracle; screenshots are kept under the
// build folder. Exits 77 (skipped) without Xvfb, xdotool, the PNG to PPM
// converter or, for the music flow, pulseaudio.
#include "app/tests/GuiFlowRig.h"
#include "tools/testing/ColourBlocks.h"
#include "tools/testing/PulseServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using namespace QuillonFlows;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kLightTab = 3;
// The effect list's rows: 32 px from the page's top at 50.
constexpr Spot EffectRow(int index) {
    return {200, 50 + 32 * index + 16};
}

// One transfer line of the simulator's log: "<ms> <kind> <interface> <hex>".
struct Transfer {
    std::string kind, role;
    std::vector<int> bytes;
};

std::vector<Transfer> Transfers(const std::string& log, std::size_t from = 0) {
    std::vector<Transfer> transfers;
    std::istringstream lines(log.substr(std::min(from, log.size())));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string stamp;
        Transfer t;
        if (!(fields >> stamp >> t.kind >> t.role))
            continue;
        for (std::string hex; fields >> hex;)
            t.bytes.push_back(std::stoi(hex, nullptr, 16));
        transfers.push_back(std::move(t));
    }
    return transfers;
}

// CPU time the process has used, user and system, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields 14 and 15, counted after the command name's closing bracket.
    std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 2)));
    std::string skip;
    for (int field = 3; field < 14; ++field)
        fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

// Share of one core the process used in `ticks` clock ticks over `wall`.
double CorePercent(long ticks, std::chrono::milliseconds wall) {
    return 100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
           (static_cast<double>(wall.count()) / 1000.0);
}

class LightFlowTest : public GuiFlowTest {
protected:
    // Chooses the keyboard, opens the light page and chooses the effect in
    // row `row`; `chosen` tells when the effect has reached the keyboard.
    void ChooseEffect(pid_t pid, int row, const std::function<bool()>& chosen) {
        ASSERT_TRUE(ShowUp(pid));
        ASSERT_TRUE(ChooseKeyboard());
        ASSERT_TRUE(ClickChanging(kTabs[kLightTab], kPageArea));
        ASSERT_TRUE(ClickUntil(window, EffectRow(row), chosen)) << LogText().substr(0, 3000);
    }
};

// ---- music ----

// Music level reports (07 23 45 67 89 effect colour level) in the log from
// byte `from` on: their level bytes, oldest first.
std::vector<int> MusicLevels(const std::string& log, std::size_t from = 0) {
    std::vector<int> levels;
    for (const Transfer& t : Transfers(log, from)) {
        const std::vector<int> head = {0x07, 0x23, 0x45, 0x67, 0x89};
        if (t.kind == "set_feature" && t.bytes.size() == 8 &&
            std::equal(head.begin(), head.end(), t.bytes.begin()))
            levels.push_back(t.bytes[7]);
    }
    return levels;
}

// The Q400's music effect is the eighth of its list. Choosing it reads the
// sensitivity slider, which stands at 100: sensitivity 2. A tone at half of
// full scale has samples up to 16383, levels up to 63 x 2 = 126.
TEST_F(LightFlowTest, PlayedMusicMovesTheLevelReportsAndSilenceBringsThemDown) {
    QuillonTesting::PrivatePulseServer pulse;
    if (!pulse.IsUp()) {
        std::fprintf(stderr, "no private PulseAudio server (pulseaudio, pactl, pacat): skipped\n");
        std::fflush(nullptr);
        _exit(kSkipped);
    }
    env.Set("PULSE_SERVER", pulse.Server());
    constexpr int kMusicRow = 7;
    const pid_t pid = Start();
    ASSERT_NO_FATAL_FAILURE(
        ChooseEffect(pid, kMusicRow, [&] { return !MusicLevels(LogText()).empty(); }));
    Whole("music-effect");
    EXPECT_TRUE(WaitFor([&] { return MusicLevels(LogText()).size() >= 10; }));
    const std::vector<int> quiet = MusicLevels(LogText());
    EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 0) << "nothing plays yet";

    std::size_t mark = LogText().size();
    const pid_t tone = pulse.StartTone("quillon_a", 0.5, 60.0);
    ASSERT_GT(tone, 0);
    auto loud = [&] {
        const std::vector<int> levels = MusicLevels(LogText(), mark);
        return std::count_if(levels.begin(), levels.end(), [](int l) { return l > 0; }) >= 30;
    };
    EXPECT_TRUE(WaitFor(loud));
    Whole("music-playing");
    // The keyboard animates the level itself; the window has nothing to
    // draw for it. (Under the sanitizers the view drawn anew for every
    // block, 30 times a second, took some 15 % of a core; unchanged, some
    // 2 %.)
    const long before = CpuTicks(pid);
    constexpr auto kWatch = 4000ms;
    std::this_thread::sleep_for(kWatch);
    const double percent = CorePercent(CpuTicks(pid) - before, kWatch);
    EXPECT_LT(percent, 8.0) << "of a core while the tone plays";
    const std::vector<int> playing = MusicLevels(LogText(), mark);
    QuillonTesting::PrivatePulseServer::StopTone(tone);
    ASSERT_FALSE(playing.empty());
    EXPECT_GE(*std::max_element(playing.begin(), playing.end()), 64) << "the tone is heard";
    EXPECT_LE(*std::max_element(playing.begin(), playing.end()), 128) << "and not louder";

    // Silence: the levels fall back to 0 and stay there.
    mark = LogText().size();
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<int> levels = MusicLevels(LogText(), mark);
        return levels.size() >= 20 &&
               std::all_of(levels.end() - 10, levels.end(), [](int l) { return l == 0; });
    })) << "levels after the tone stopped";
}

// ---- screen ----

// The screen light's key colours are a family A stream (device types below
// 200), and the program only ever takes the Q400 (type 201) as its keyboard;
// for it a screen effect is shown and written nowhere. These flows run the
// Q400's layout with a screen effect (feature bit 0x400) added as the ninth
// effect, in a program folder of their own.
class LightFlowScreenTest : public LightFlowTest {
protected:
    static constexpr int kStaticColourRow = 3;
    static constexpr int kScreenRow = 8;

    void SetUp() override {
        LightFlowTest::SetUp();
        const fs::path runtime = QuillonTesting::RuntimeDir();
        const fs::path folder = programFolder.Path();
        std::error_code error;
        fs::create_hard_link(program, folder / "quillon", error);
        if (error)
            fs::copy_file(program, folder / "quillon");
        // The shared libraries (toolkit, common) lie beside the program.
        for (const char* library : {"libvellumui.so", "libquillon_common.so"})
            fs::create_symlink(runtime / library, folder / library);
        for (const char* shared : {"skins", "font", "driver", "config.xml"})
            if (fs::exists(runtime / shared))
                fs::create_symlink(runtime / shared, folder / shared);
        fs::create_directories(folder / "layouts");
        ASSERT_TRUE(CopyReplacing(
            runtime / "layouts/Q400.xml", folder / "layouts/Q400.xml",
            "<info name=\"1407\" mode=\"8\" attribute=\"512\"/>",
            "<info name=\"1407\" mode=\"8\" attribute=\"512\"/><info name=\"1408\" mode=\"9\" "
            "attribute=\"1024\"/>"));
        fs::create_directories(folder / "language");
        for (const auto& file : fs::directory_iterator(runtime / "language"))
            ASSERT_TRUE(CopyReplacing(file.path(), folder / "language" / file.path().filename(),
                                      "\n1407=", "\n1408=Screen\n1407="));
        program = (folder / "quillon").string();
    }

    // Copies a text file with `from` replaced by `to`; false when `from` is
    // not in it.
    static bool CopyReplacing(const fs::path& source, const fs::path& target,
                              const std::string& from, const std::string& to) {
        std::ifstream in(source);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find(from);
        if (at == std::string::npos)
            return false;
        text.replace(at, from.size(), to);
        std::ofstream(target) << text;
        return true;
    }

    // Light reports (07 F7 ...) in the log from byte `from` on.
    std::size_t LightReports(std::size_t from = 0) const {
        const std::vector<Transfer> transfers = Transfers(LogText(), from);
        return static_cast<std::size_t>(
            std::count_if(transfers.begin(), transfers.end(), [](const Transfer& t) {
                return t.kind == "set_feature" && t.bytes.size() == 8 && t.bytes[0] == 0x07 &&
                       t.bytes[1] == 0xF7;
            }));
    }

    // Waits until no light report has come for `quiet`: on a loaded machine
    // a click repeated while the first one's write was on its way writes
    // once more.
    bool LightReportsSettle(std::chrono::milliseconds quiet) const {
        std::size_t count = LightReports();
        auto since = std::chrono::steady_clock::now();
        return WaitFor([&] {
            const std::size_t now = LightReports();
            if (now != count) {
                count = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since >= quiet;
        });
    }

    QuillonTesting::TempDir programFolder;
};

// The screen effect shows the keyboard view in its music display, sends the
// keyboard nothing, and leaves the screen alone: the program stays idle
// while the screen changes under it.
TEST_F(LightFlowScreenTest, ScreenEffectOnTheQ400IsShownAndSendsNothing) {
    const pid_t pid = Start();
    ASSERT_NO_FATAL_FAILURE(
        ChooseEffect(pid, kStaticColourRow, [&] { return LightReports() >= 1; }));
    ASSERT_TRUE(LightReportsSettle(3s));
    const std::size_t mark = LogText().size();
    const Shot before = Grab(kPageArea);
    ASSERT_TRUE(ClickUntil(window, EffectRow(kScreenRow), [&] {
        const Shot now = Grab(kPageArea);
        return !now.Empty() && now != before;
    }));
    Whole("screen-effect");

    QuillonTesting::ColourBlocksWindow screen(3, 2,
                                              {QuillonTesting::kRedRgb, QuillonTesting::kGreenRgb,
                                               QuillonTesting::kBlueRgb, QuillonTesting::kWhiteRgb,
                                               0xFFFF00, 0xFF00FF});
    ASSERT_TRUE(screen.IsShown());
    const long start = CpuTicks(pid);
    constexpr auto kWatch = 3000ms;
    for (auto end = std::chrono::steady_clock::now() + kWatch;
         std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(500ms);
        screen.Paint({0x00FFFF, 0x808080, 0x102030, 0xFF8000, 0x000000, 0x40C0FF});
    }
    // Sampling a 1920 x 1080 screen back to back would take a good part of
    // a core.
    EXPECT_LT(CorePercent(CpuTicks(pid) - start, kWatch), 8.0) << "of a core";
    EXPECT_EQ(LightReports(mark), 0u) << "a screen effect is written nowhere";
    EXPECT_TRUE(MusicLevels(LogText(), mark).empty());
}

} // namespace

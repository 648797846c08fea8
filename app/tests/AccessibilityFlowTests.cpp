// The program worked through the desktop's accessibility layer, as a screen
// reader or switch access does: on a private Xvfb and a private session bus
// (on which the AT-SPI bus and registry start on demand), a client finds
// the keyboard, the "Settings" page tab, the "Restore factory settings"
// button and the question's "Yes" by role and name and carries out their
// actions (app/tests/atspi_factory_reset.py); the reset reaches the
// simulated keyboard. Exits 77 (skipped) without Xvfb, xdotool, the PNG to
// PPM converter, dbus-run-session, the AT-SPI bus launcher or pyatspi.
#include "app/tests/GuiFlowRig.h"

#include <gtest/gtest.h>

namespace {

using namespace QuillonFlows;

// The wired reset as the transfer log shows it.
constexpr const char* kWiredReset = " 07 f0 aa 00 00 00 00 00";
constexpr auto kDriverPatience = std::chrono::minutes(4);
constexpr int kSkippedByDriver = 77;
// Debian's Python, which the pyatspi package serves (another python3 may
// come first on PATH).
constexpr const char* kPython = "/usr/bin/python3";

class AccessibilityFlowTest : public GuiFlowTest {
protected:
    void SetUp() override {
        if (!QuillonTesting::OnPath("dbus-run-session") ||
            !fs::exists("/usr/libexec/at-spi-bus-launcher") ||
            QuillonTesting::ProgramOutput({kPython, "-c", "import pyatspi; print('ok')"},
                                          std::chrono::seconds(30))
                .empty()) {
            std::fprintf(stderr, "dbus-run-session, at-spi2-core or pyatspi missing: skipped\n");
            std::fflush(nullptr);
            _exit(kSkipped);
        }
        GuiFlowTest::SetUp();
        env.Unset("NO_AT_BRIDGE");
        env.Set("QUILLON_SIMULATE", "wired");
    }
};

TEST_F(AccessibilityFlowTest, FactoryResetWorkedThroughAtSpiReachesTheKeyboard) {
    const fs::path driver = fs::path(__FILE__).parent_path() / "atspi_factory_reset.py";
    const pid_t pid =
        QuillonTesting::SpawnProcess({"dbus-run-session", "--", kPython, driver.string(), program,
                                      "Settings", "Restore factory settings", "Yes"});
    ASSERT_GT(pid, 0);
    const std::optional<int> code = QuillonTesting::WaitProcessExit(pid, kDriverPatience);
    if (!code) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(code.has_value()) << "the AT-SPI client did not end";
    if (*code == kSkippedByDriver) {
        GTEST_SKIP() << "pyatspi missing";
    }
    EXPECT_EQ(*code, 0);
    EXPECT_NE(LogText().find(kWiredReset), std::string::npos) << LogText().substr(0, 2000);
}

} // namespace

// The command-line driver against the simulated keyboard: a whole run in each
// connection mode with its transfer log, and its refusals.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "sim/driver/SimDriver.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

using QuillonTesting::ReadLines;

TEST(SimDriver, RunsEachModeAndLeavesALog) {
    // Each log line must be a time in seconds with three decimals, the transfer kind, the
    // interface, then any number of two-digit lower-case hex bytes, such as 12.345 write main 01
    // ff.
    const std::regex line_format(
        R"(^\d+\.\d{3} (set_feature|get_feature|write) (main|aux)( [0-9a-f]{2})*$)");
    for (const char* mode : {"wired", "wireless", "bluetooth"}) {
        // Every mode gets its own temporary folder, log and environment.
        QuillonTesting::TempDir dir;
        const auto log = dir.Path() / "sim.log";
        QuillonTesting::ScopedEnv env;
        env.Set("QUILLON_SIMULATE", mode);
        env.Set("QUILLON_SIM_LOG", log.string());
        std::ostringstream out;
        EXPECT_EQ(RunSimDriver(out, {QuillonTesting::RuntimeDir(), dir.Path()}), 0) << mode << "\n"
                                                                                    << out.str();
        // These lines pin the driver's formats: the Bluetooth rule printed as padded upper-case
        // hex, the firmware word split into its bytes, every layout key shown at its light index,
        // and the remap slot in lower-case hex.
        for (const char* expected :
             {"match rule: mode 2, 37F1:4A03 (0005:37F1:4A03)", "layout: 105 keys",
              "firmware version 1.3", "per-key colours: 105 keys stored, 105 shown",
              "keyboard remap slot 1: 39 -> e0"}) {
            EXPECT_NE(out.str().find(expected), std::string::npos) << expected << "\n" << out.str();
        }
        // A data folder that is passed in is kept, so the model's database file is still there for
        // this check.
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "db" / "Q400-RGB PT_data_v2.db"));
        const auto lines = ReadLines(log);
        EXPECT_GE(lines.size(), 5u) << mode;
        for (const std::string& line : lines) {
            EXPECT_TRUE(std::regex_match(line, line_format)) << line;
        }
    }
}

TEST(SimDriver, RefusesToRunWithoutTheSimulation) {
    QuillonTesting::ScopedEnv env;
    env.Unset("QUILLON_SIMULATE");
    std::ostringstream out;
    // The run is refused before any folder is touched, so an empty data folder is fine here.
    EXPECT_EQ(RunSimDriver(out, {QuillonTesting::RuntimeDir(), {}}), 2);
}

TEST(SimDriver, SaysSoWhenTheProgramFolderHoldsNoKeyboardDefinition) {
    QuillonTesting::TempDir dir;
    QuillonTesting::ScopedEnv env;
    env.Set("QUILLON_SIMULATE", "wired");
    std::ostringstream out;
    // An empty program folder holds no config.xml, so CheckDefinition fails and the run returns 1.
    EXPECT_EQ(RunSimDriver(out, {dir.Path(), dir.Path()}), 1);
    EXPECT_NE(out.str().find("did not load"), std::string::npos) << out.str();
}

} // namespace
} // namespace Quillon

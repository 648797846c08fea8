/*
 * Tests LogFault's output under several QUILLON_LOG settings, and shows that an installed sink
 * takes lines instead of standard error until an empty sink replaces it.
 */
#include "common/Log.h"

#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Common {
namespace {

// Standard error is captured only around the one LogFault call, so the result is exactly that line
// or empty. This needs no sink to be installed; with one, nothing would reach standard error.
std::string LoggedWith(const char* setting, Fault fault, std::string_view what) {
    QuillonTesting::ScopedEnv env;
    if (setting == nullptr) {
        env.Unset("QUILLON_LOG");
    } else {
        env.Set("QUILLON_LOG", setting);
    }
    testing::internal::CaptureStderr();
    LogFault(fault, what);
    return testing::internal::GetCapturedStderr();
}

TEST(Log, QuietByDefaultAndNamesWhoseFaultItIs) {
    struct Case {
        const char* setting; // QUILLON_LOG, null when unset
        Fault fault;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, Fault::Device, ""},
        {"", Fault::Input, ""},
        {"0", Fault::Program, ""},
        {"1", Fault::Device, "quillon: device: no answer\n"},
        {"1", Fault::Input, "quillon: input file: no answer\n"},
        {"yes", Fault::Program, "quillon: program: no answer\n"},
    };
    // The unset, empty and "0" settings must stay silent; any other value, "yes" included, turns
    // output on.
    for (const Case& c : cases) {
        EXPECT_EQ(LoggedWith(c.setting, c.fault, "no answer"), c.line)
            << (c.setting ? c.setting : "(unset)");
    }
}

TEST(Log, ASinkTakesEveryLineUntilRemoved) {
    std::vector<std::pair<Fault, std::string>> lines;
    SetLogSink([&](Fault fault, std::string_view what) { lines.emplace_back(fault, what); });
    LogInputFault("layout has no keys");
    LogProgramFault("wrong thread");
    // Once the empty sink is set, "after the sink" must not reach the vector, which is why exactly
    // two entries are expected.
    SetLogSink({});
    LogDeviceFault("after the sink");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(Fault::Input, std::string("layout has no keys")));
    EXPECT_EQ(lines[1], std::make_pair(Fault::Program, std::string("wrong thread")));
}

} // namespace
} // namespace Common

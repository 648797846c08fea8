// The control pipe's key command: keys of the simulated keyboard typed from
// outside the running program.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "sim/SimControl.h"

namespace Quillon {
namespace {

TEST(SimControlKeys, KeyCommandsReachTheHandler) {
    SimControl control(std::make_shared<SimKeyboard>(Q400Description()));
    EXPECT_FALSE(control.Execute("key 4 down")); // nobody takes keys yet
    std::vector<std::pair<int, bool>> keys;
    control.SetKeyHandler([&](int code, bool down) {
        keys.emplace_back(code, down);
        return true;
    });
    const struct {
        const char* line;
        bool understood;
    } cases[] = {
        {"key 4 down", true},   {"key 224 up", true},     {"key 65535 down", true},
        {"key 4", false},       {"key 4 pressed", false}, {"key x down", false},
        {"key -1 down", false}, {"key 65536 up", false},  {"key 4 down extra", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(control.Execute(c.line), c.understood) << c.line;
    }
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{4, true}, {224, false}, {65535, true}}));
}

} // namespace
} // namespace Quillon

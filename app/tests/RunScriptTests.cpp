// scripts/run on a machine without a display: it starts its own Xvfb, runs
// the program with the simulated keyboard and leaves a screenshot of the
// window. Run against this build folder, so nothing is built again. Exits
// 77 (skipped) without Xvfb or xdotool.
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

// Big-endian 32-bit number at `at`.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(RunScriptTest, WithoutADisplayItLeavesAScreenshotOfTheWindow) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) {
        std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
        std::fflush(nullptr);
        _exit(kSkipped);
    }
    QuillonTesting::TempHome home;
    QuillonTesting::ScopedEnv env;
    fs::create_directories(home.RuntimeDir());
    const fs::path shot = home.Home() / "window.png";
    env.Unset("DISPLAY");
    env.Unset("WAYLAND_DISPLAY");
    env.Unset("QUILLON_SIMULATE");
    env.Set("QUILLON_RUN_BUILD", QuillonTesting::RuntimeDir().parent_path().string());
    env.Set("QUILLON_RUN_SHOT", shot.string());
    env.Set("QUILLON_RUN_TIMEOUT", "30");

    // A short limit for the whole run: the build is already there.
    const std::string command =
        "timeout 120 " + (QuillonTesting::SourceDir() / "scripts/run").string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find(shot.string()), std::string::npos) << output;

    std::ifstream in(shot, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The picture is the whole window: the width and height of its header.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian(png, 16), 1280u);
    EXPECT_EQ(BigEndian(png, 20), 720u);
}

} // namespace

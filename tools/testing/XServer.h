// A private X server for the tests of the GTK back ends: one Xvfb per test
// process on a display number it picks itself, with DISPLAY pointed at it.
// GTK keeps its display open until the process ends, so the server lives as
// long as the process and dies with it, even when the process crashes.
#pragma once

#include <string>
#include <vector>

namespace QuillonTesting {

// CTest's SKIP_RETURN_CODE: a test without what it needs exits with it.
inline constexpr int kSkipped = 77;

// True when `tool` is an executable file in one of PATH's folders.
bool OnPath(const std::string& tool);

// The screen of the private server, in pixels.
struct ScreenSize {
    int width = 1024;
    int height = 768;
};

// Starts the server with `screen` on the first call; true once it accepts
// connections. False when Xvfb is missing or does not start, and when a
// later call asks for another screen than the running server has (one
// server per process: its screen cannot change).
bool EnsurePrivateXServer(ScreenSize screen = {});

// Runs a program found on PATH (xdotool, setxkbmap, ...) to its end: its
// exit code, or -1 when it could not run or did not exit normally.
int RunProgram(std::vector<std::string> args);

} // namespace QuillonTesting

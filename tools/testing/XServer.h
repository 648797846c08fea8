// A private X server for the tests of the GTK back ends: one Xvfb per test
// process on a display number it picks itself, with DISPLAY pointed at it.
// GTK keeps its display open until the process ends, so the server lives as
// long as the process and dies with it, even when the process crashes.
#pragma once

#include <string>

namespace QuillonTesting {

// CTest's SKIP_RETURN_CODE: a test without what it needs exits with it.
inline constexpr int kSkipped = 77;

// True when `tool` is an executable file in one of PATH's folders.
bool OnPath(const std::string& tool);

// Starts the server on the first call; true once it accepts connections.
// False when Xvfb is missing or does not start.
bool EnsurePrivateXServer();

} // namespace QuillonTesting

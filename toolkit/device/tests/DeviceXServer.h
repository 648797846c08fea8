// The device controls' tests on a real window: the GTK back end installed on
// the private X server at its default screen, or the test skipped (exit 77)
// without Xvfb or xdotool. The loop and xdotool helpers are the toolkit's
// (toolkit/controls/tests/XServer.h).
#pragma once

#include "toolkit/controls/tests/XServer.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace VellumUI::Testing::X {

inline void StartGtkOnDefaultScreen(Platform*& gtk) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) {
        std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
        std::fflush(stderr);
        _exit(kSkipped);
    }
    ASSERT_TRUE(QuillonTesting::EnsurePrivateXServer());
    std::unique_ptr<Platform> created = CreatePlatform("gtk");
    ASSERT_NE(created, nullptr);
    gtk = created.get();
    Platform::Install(std::move(created));
}

} // namespace VellumUI::Testing::X

// The toolkit's side of the X tests: the GTK platform installed on the
// private X server (tools/testing/XServer.h) with a 1600 × 900 screen,
// xdotool to drive the pointer and keys, and the message loop run between
// steps. A test without Xvfb or xdotool exits with 77 (skipped).
#pragma once

#include "toolkit/core/MDialog.h"
#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/gtk/GtkPlatform.h"
#include "toolkit/platform/select/PlatformSelect.h"
#include "tools/testing/XServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace VellumUI::Testing::X {

using QuillonTesting::kSkipped;
using QuillonTesting::OnPath;

// The screen is larger than the shared default so that the whole
// 1280 × 720 gallery window can be captured.
inline constexpr QuillonTesting::ScreenSize kScreen{1600, 900};

inline int Run(std::vector<std::string> args) {
    return QuillonTesting::RunProgram(std::move(args));
}

// Skips the test without the X tools; else installs GTK on the server.
inline void StartGtk(GtkPlatform*& gtk) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) {
        std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
        std::fflush(stderr);
        _exit(kSkipped);
    }
    ASSERT_TRUE(QuillonTesting::EnsurePrivateXServer(kScreen));
    std::unique_ptr<Platform> created = CreatePlatform("gtk");
    ASSERT_NE(created, nullptr);
    gtk = dynamic_cast<GtkPlatform*>(created.get());
    ASSERT_NE(gtk, nullptr);
    Platform::Install(std::move(created));
}

// Runs the loop for up to `ms` (a timer ends it) or until `done`.
inline void Loop(
    Platform& platform, MDialog& dialog, unsigned ms,
    const std::function<bool()>& done = [] { return false; }) {
    constexpr WPARAM kStopTimer = 4000;
    platform.SetTimer(dialog.GetSafeHwnd(), kStopTimer, ms);
    Msg msg;
    while (!done() && platform.GetMessage(msg)) {
        if (msg.message == WM_TIMER && msg.wParam == kStopTimer &&
            msg.hwnd == dialog.GetSafeHwnd()) {
            break;
        }
        if (!dialog.PreTranslateMessage(msg)) {
            platform.DispatchMessage(msg);
        }
    }
    platform.KillTimer(dialog.GetSafeHwnd(), kStopTimer);
}

// xdotool with the arguments, then the loop for `settleMs`.
inline void Tool(Platform& platform, MDialog& dialog, std::vector<std::string> args,
                 unsigned settleMs = 150) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(Run(args), 0);
    Loop(platform, dialog, settleMs);
}

} // namespace VellumUI::Testing::X

// The GTK back end on a real X server: a private Xvfb started by the test,
// a click sent with xdotool, a screenshot compared with the headless
// rendering of the same window, and the idle cost of a shown window. Exits
// with 77 (skipped) when Xvfb or xdotool is missing.
#include "toolkit/core/MenuWnd.h"
#include "toolkit/core/tests/TestControls.h"

#include "toolkit/platform/gtk/GtkPlatform.h"
#include "toolkit/platform/select/PlatformSelect.h"
#include "tools/testing/TestEnvironment.h"
#include "tools/testing/XServer.h"

#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace VellumUI::Testing {
namespace {

using QuillonTesting::kSkipped;
using QuillonTesting::OnPath;
// 320×200 at (100,100). The pixel comparison further down spans exactly this size.
const Rect kWindow{100, 100, 420, 300};

int RunTool(std::vector<std::string> args) {
    return QuillonTesting::RunProgram(std::move(args));
}

// Counts CPU time used by this process, not wall time, so the idle check is unaffected by time
// spent sleeping. Seconds plus nanoseconds divided by 1e9.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Runs the message loop for `ms` (a timer ends it) or until `done`.
template <typename Done> void RunLoop(Platform& platform, MDialog& dialog, unsigned ms, Done done) {
    // The stop timer uses id 4000 on the dialog's window. The loop leaves on that timer's
    // WM_TIMER, when done() turns true, or when GetMessage returns false.
    constexpr WPARAM kStopTimer = 4000;
    platform.SetTimer(dialog.GetSafeHwnd(), kStopTimer, ms);
    Msg msg;
    while (!done() && platform.GetMessage(msg)) {
        if (msg.message == WM_TIMER && msg.wParam == kStopTimer) {
            break;
        }
        // The dialog sees each message first, as it would in the program's own loop; dispatch only
        // happens if the dialog does not take the message.
        if (!dialog.PreTranslateMessage(msg)) {
            platform.DispatchMessage(msg);
        }
    }
    // Removed on every exit path, including an early done(), so the timer does not keep firing
    // after the loop returns.
    platform.KillTimer(dialog.GetSafeHwnd(), kStopTimer);
}

// Both tests build the same window, so the screenshot and the headless rendering can be compared.
// There are three 80×60 blocks with ids 10, 11 and 12 at x = 20, 120 and 220 (20 + i×100),
// spanning y 60..120, coloured red, green and blue.
void BuildWindow(TestDialog& dialog) {
    ASSERT_NE(dialog.Create(kNoWindow, L"Smoke", 0, 0, kWindow), kNoWindow);
    const std::uint32_t colours[] = {0xFFC03030, 0xFF30C030, 0xFF3030C0};
    for (unsigned i = 0; i < 3; ++i) {
        const int left = 20 + static_cast<int>(i) * 100;
        auto* block = static_cast<TestBlock*>(
            dialog.CreateControl(L"TestBlock", 10 + i, {left, 60, left + 80, 120}, L"", 1, 1));
        ASSERT_NE(block, nullptr);
        block->colour = colours[i];
    }
    dialog.ShowWindow(SW_SHOW);
}

// Skips the test (exit 77) without the X tools; else installs the GTK
// platform on the private server.
void StartGtk(GtkPlatform*& gtk) {
    // _exit ends the process at once, without running gtest's reporting or static destructors, so
    // the process exit code is kSkipped.
    if (!OnPath("Xvfb") || !OnPath("xdotool")) {
        std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
        std::fflush(stderr);
        _exit(kSkipped);
    }
    ASSERT_TRUE(QuillonTesting::EnsurePrivateXServer());
    RegisterTestControls();
    std::unique_ptr<Platform> created = CreatePlatform("gtk");
    ASSERT_NE(created, nullptr);
    // A raw pointer is kept before ownership moves into Platform::Install. It stays usable until
    // another platform is installed.
    gtk = dynamic_cast<GtkPlatform*>(created.get());
    ASSERT_NE(gtk, nullptr);
    Platform::Install(std::move(created));
}

TEST(GtkWindow, ClickReachesTheDialogAndTheScreenMatchesTheHeadlessPicture) {
    GtkPlatform* gtk = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartGtk(gtk));

    // Kept beside the test program for review, wherever it was started from.
    const std::filesystem::path shotPath =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gtk_window.png";
    {
        TestDialog dialog;
        BuildWindow(dialog);
        // Half a second for the window to be mapped and painted before its rectangle is read.
        RunLoop(*gtk, dialog, 500, [] { return false; });
        const Rect at = dialog.GetWindowRect();
        EXPECT_EQ(at.Width(), kWindow.Width());

        // Click the middle block.
        const int x = at.left + 160, y = at.top + 90;
        ASSERT_EQ(
            RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}),
            0);
        // Returns as soon as the click arrives, or after 3 s at most.
        RunLoop(*gtk, dialog, 3000, [&] { return !dialog.With(kNotifyClick).empty(); });
        ASSERT_EQ(dialog.With(kNotifyClick).size(), 1u);
        EXPECT_EQ(dialog.With(kNotifyClick)[0].id, 11u);
        EXPECT_EQ(dialog.With(kNotifyButtonDown).size(), 1u);
        RunLoop(*gtk, dialog, 200, [] { return false; });
        ASSERT_TRUE(gtk->CaptureScreen(at, shotPath.string()));
        std::printf("screenshot: %s\n", shotPath.c_str());

        // A press on empty space drags the window with the pointer.
        const int ex = at.left + 10, ey = at.top + 180;
        auto step = [&](std::vector<std::string> args) {
            args.insert(args.begin(), "xdotool");
            ASSERT_EQ(RunTool(args), 0);
            RunLoop(*gtk, dialog, 200, [] { return false; });
        };
        step({"mousemove", std::to_string(ex), std::to_string(ey)});
        step({"mousedown", "1"});
        step({"mousemove", std::to_string(ex + 20), std::to_string(ey + 15)});
        step({"mousemove", std::to_string(ex + 40), std::to_string(ey + 30)});
        step({"mouseup", "1"});
        const Rect moved = dialog.GetWindowRect();
        EXPECT_EQ(moved.left, at.left + 40);
        EXPECT_EQ(moved.top, at.top + 30);
        // The drag press on empty space adds no button-down notification to the one from the block
        // click.
        EXPECT_EQ(dialog.With(kNotifyButtonDown).size(), 1u);

        // Shown and idle: no animation, so the loop sleeps.
        const double before = CpuSeconds();
        RunLoop(*gtk, dialog, 1000, [] { return false; });
        const double used = CpuSeconds() - before;
        std::printf("idle CPU over 1 s: %.4f s\n", used);
        // Over one second of idle time, the process may use less than 0.05 s of CPU.
        EXPECT_LT(used, 0.05);
    }

    // The same window rendered without a display.
    auto headlessOwned = std::make_unique<HeadlessPlatform>();
    HeadlessPlatform* headless = headlessOwned.get();
    // Replacing the installed platform ends the GTK one. The block below renders the same layout
    // without a display.
    Platform::Install(std::move(headlessOwned));
    {
        TestDialog same;
        BuildWindow(same);
        headless->RunFor(20);
        cairo_surface_t* shot = cairo_image_surface_create_from_png(shotPath.c_str());
        ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(shot);
        const int stride = cairo_image_surface_get_stride(shot);
        const unsigned char* data = cairo_image_surface_get_data(shot);
        int differing = 0;
        for (int py = 0; py < kWindow.Height(); ++py) {
            for (int px = 0; px < kWindow.Width(); ++px) {
                std::uint32_t screen;
                // Each screenshot pixel is read as one native-order 32-bit word, in the same
                // layout PixelAt returns.
                std::memcpy(&screen, data + py * stride + px * 4, 4);
                const std::uint32_t rendered = headless->PixelAt(same.GetSafeHwnd(), px, py);
                // Only the three colour bytes are compared; alpha at shift 24 is skipped. A pixel
                // counts once if any channel differs by more than 2.
                for (int shift = 0; shift < 24; shift += 8) {
                    if (std::abs(int((screen >> shift) & 0xFF) - int((rendered >> shift) & 0xFF)) >
                        2) {
                        ++differing;
                        break;
                    }
                }
            }
        }
        cairo_surface_destroy(shot);
        // Same layout and colours, pixel for pixel within rounding.
        EXPECT_EQ(differing, 0);
    }
    // Installing null leaves no platform behind for the next test.
    Platform::Install(nullptr);
}

TEST(GtkWindow, HostedEntryTakesTypedTextAndReportsChanges) {
    GtkPlatform* gtk = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartGtk(gtk));
    {
        TestDialog dialog;
        BuildWindow(dialog);
        std::unique_ptr<TextEntry> entry = gtk->CreateTextEntry(dialog.GetSafeHwnd());
        ASSERT_NE(entry, nullptr);
        int changes = 0;
        // Each change also wakes the loop below.
        entry->SetListener({[&] {
                                ++changes;
                                gtk->PostMessage(dialog.GetSafeHwnd(), WM_USER, 0, 0);
                            },
                            {},
                            {}});
        TextEntry::Style style;
        // With a limit of 8, "ab" plus the typed "cdefghijk" keeps only up to h; "ijk" is refused.
        style.limit = 8;
        style.fontPixels = 14;
        entry->SetStyle(style);
        entry->SetRect({20, 140, 200, 170});
        entry->SetText(L"ab");
        entry->Show(true);
        RunLoop(*gtk, dialog, 300, [] { return false; });
        const Rect at = dialog.GetWindowRect();
        // (100,155) lies inside the entry's rect of 20..200 by 140..170.
        ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(at.left + 100),
                           std::to_string(at.top + 155)}),
                  0);
        gtk->SetForegroundWindow(dialog.GetSafeHwnd());
        entry->Focus();
        RunLoop(*gtk, dialog, 300, [] { return false; });
        EXPECT_TRUE(entry->HasFocus());
        ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "20", "cdefghijk"}), 0);
        // Waits until the text reaches the limit, or 3 s at most.
        RunLoop(*gtk, dialog, 3000, [&] { return entry->GetText().size() >= 8; });
        EXPECT_EQ(entry->GetText(), L"abcdefgh"); // the limit holds
        EXPECT_GE(changes, 7);
        // Keys typed into the entry are not the dialog's.
        EXPECT_TRUE(dialog.notifications.empty());
    }
    Platform::Install(nullptr);
}

TEST(GtkWindow, AMenuOpensOverItsWindowAndAClickOnAnItemReachesTheOwner) {
    GtkPlatform* gtk = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartGtk(gtk));
    // The message id the menu is created with. The owner receives the chosen item's id in lParam.
    constexpr UINT kMenuMessage = 1825;
    {
        struct Owner : TestDialog {
            std::vector<LPARAM> chosen;
            LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
                if (msg == kMenuMessage) {
                    chosen.push_back(lParam);
                    return 0;
                }
                return TestDialog::OnWindowMessage(msg, wParam, lParam);
            }
        } dialog;
        BuildWindow(dialog);
        RunLoop(*gtk, dialog, 300, [] { return false; });
        const Rect at = dialog.GetWindowRect();
        MenuWnd* menu = MenuWnd::New(&dialog);
        ASSERT_TRUE(menu->Create(dialog.GetSafeHwnd(), {at.left + 40, at.top + 40}, kMenuMessage));
        menu->AddMenu(L"Copy", 101, -1);
        menu->AddMenu(L"Paste", 102, -1);
        menu->ShowWindow(SW_SHOW);
        const HWND menuHwnd = menu->GetSafeHwnd();
        RunLoop(*gtk, dialog, 500, [] { return false; });
        const Rect shown = gtk->GetWindowRect(menuHwnd);
        // Two items of 35 pixels between margins of 6, as the expected height reads.
        EXPECT_EQ(shown.Height(), 6 + 2 * 35 + 6);

        // The middle of the second item.
        const int x = shown.left + 100, y = shown.top + 6 + 35 + 17;
        ASSERT_EQ(
            RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}),
            0);
        RunLoop(*gtk, dialog, 3000, [&] { return !dialog.chosen.empty(); });
        ASSERT_EQ(dialog.chosen.size(), 1u);
        EXPECT_EQ(dialog.chosen[0], 102);
        // After a choice the menu window goes away on its own; the loop waits up to 300 ms for
        // that.
        RunLoop(*gtk, dialog, 300, [&] { return !gtk->IsWindow(menuHwnd); });
        EXPECT_FALSE(gtk->IsWindow(menuHwnd));
        // The click was taken by the menu, so the blocks underneath reported nothing.
        EXPECT_TRUE(dialog.With(kNotifyClick).empty()); // the blocks below saw nothing
    }
    Platform::Install(nullptr);
}

} // namespace
} // namespace VellumUI::Testing

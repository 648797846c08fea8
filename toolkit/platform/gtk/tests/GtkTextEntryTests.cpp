// The GTK back end's hosted text entry on a private X server, typed into with
// xdotool: Enter activates a single-line entry and adds a line to a
// multi-line one, whose text wraps and scrolls downward to the caret; any
// entry, however narrow its rect, stays inside the rect and leaves the
// window's size alone. Exits with 77 (skipped) without Xvfb or xdotool.
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/gtk/GtkPlatform.h"
#include "tools/testing/XServer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace VellumUI {
namespace {

// Screen rect the window is created with. Tests compare the window rect against it to catch an
// entry that made the window grow, and they use its top-left as the client-area origin when
// clicking.
constexpr Rect kWindow{60, 60, 460, 360};

// Leaves every message to DefWindowProc; platform is dereferenced without a check, so the fixture
// sets it before CreateWindow.
struct PlainWindow : WindowProc {
    Platform* platform = nullptr;
    LRESULT WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        return platform->DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

// The widgets below `widget` (itself included) of the GTK type `type`.
void Collect(GtkWidget* widget, GType type, std::vector<GtkWidget*>& out) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) {
        out.push_back(widget);
    }
    if (GTK_IS_CONTAINER(widget)) {
        // The returned list is newly allocated and freed below; the child widgets in it are not
        // owned here.
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next) {
            Collect(GTK_WIDGET(c->data), type, out);
        }
        g_list_free(children);
    }
}

class GtkTextEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // _exit ends the whole process with kSkipped, without running destructors or any later
        // test.
        if (!QuillonTesting::OnPath("Xvfb") || !QuillonTesting::OnPath("xdotool")) {
            std::fprintf(stderr, "Xvfb or xdotool missing: skipped\n");
            std::fflush(stderr);
            _exit(QuillonTesting::kSkipped);
        }
        ASSERT_TRUE(QuillonTesting::EnsurePrivateXServer());
        gtk = GtkPlatform::Create();
        ASSERT_NE(gtk, nullptr);
        ASSERT_TRUE(gtk->RegisterClass(L"EntryHost"));
        proc.platform = gtk.get();
        WindowParams params;
        params.className = L"EntryHost";
        params.title = L"Entries";
        params.rect = kWindow;
        hwnd = gtk->CreateWindow(params, &proc);
        ASSERT_NE(hwnd, kNoWindow);
        gtk->ShowWindow(hwnd, SW_SHOW);
        gtk->SetForegroundWindow(hwnd);
        // Waits up to 500 ms for the X server to give the window its rect, then insists on that
        // rect.
        Loop(500, [&] { return gtk->GetWindowRect(hwnd) == kWindow; });
        ASSERT_EQ(gtk->GetWindowRect(hwnd), kWindow);
    }
    void TearDown() override {
        // The entry goes first, while the window it was created on still exists.
        entry.reset();
        if (gtk && hwnd != kNoWindow) {
            gtk->DestroyWindow(hwnd);
        }
    }
    // Runs the loop for up to `ms`, or until `done`.
    void Loop(
        unsigned ms, const std::function<bool()>& done = [] { return false; }) {
        constexpr WPARAM kStop = 1;
        gtk->SetTimer(hwnd, kStop, ms);
        Msg msg;
        // done is checked again only when a message arrives, and the kStop timer bounds the wait
        // to about ms. If done is already true, no message is pumped.
        while (!done() && gtk->GetMessage(msg)) {
            if (msg.message == WM_TIMER && msg.wParam == kStop) {
                break;
            }
            gtk->DispatchMessage(msg);
        }
        gtk->KillTimer(hwnd, kStop);
    }
    // Arguments are taken by value so that xdotool can be put in front; the 200 ms loop lets GTK
    // handle the synthetic events before the next step.
    void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ASSERT_EQ(QuillonTesting::RunProgram(std::move(args)), 0);
        Loop(200);
    }
    // An entry over `rect`, shown with the keyboard focus.
    void Open(const Rect& rect, bool multiLine, int limit = 0) {
        // Assigning over an earlier entry destroys that entry through the unique_ptr.
        entry = gtk->CreateTextEntry(hwnd);
        ASSERT_NE(entry, nullptr);
        // The first callback counts changes and the third counts activations; the middle one is
        // left empty.
        entry->SetListener({[this] { ++changes; }, {}, [this] { ++activations; }});
        TextEntry::Style style;
        style.multiLine = multiLine;
        style.limit = limit;
        style.fontPixels = 14;
        style.textColor = 0xFF000000;
        style.backColor = 0xFFFFFFFF;
        entry->SetStyle(style);
        entry->SetRect(rect);
        entry->Show(true);
        entry->Focus();
        // The 300 ms loop lets the entry be shown and take the focus before anything is typed.
        Loop(300);
    }
    // What stands in the window's GtkFixed for the entry, and the edit.
    GtkWidget* Host() const {
        // Gathers every widget under each GtkFixed of a visible toplevel, including the fixed
        // widgets themselves.
        std::vector<GtkWidget*> found;
        GList* tops = gtk_window_list_toplevels();
        for (GList* t = tops; t; t = t->next) {
            if (gtk_widget_get_visible(GTK_WIDGET(t->data))) {
                std::vector<GtkWidget*> fixed;
                Collect(GTK_WIDGET(t->data), GTK_TYPE_FIXED, fixed);
                for (GtkWidget* f : fixed) {
                    Collect(f, GTK_TYPE_WIDGET, found);
                }
            }
        }
        g_list_free(tops);
        for (GtkWidget* w : found) {
            if (GTK_IS_FIXED(w) || !gtk_widget_get_visible(w)) {
                continue;
            }
            // Only a direct child of a GtkFixed counts, so an edit nested inside a scrolled window
            // is passed over in favour of the scrolled window; the first such visible child found
            // wins.
            if (GTK_IS_FIXED(gtk_widget_get_parent(w))) {
                return w;
            }
        }
        return nullptr;
    }
    // The widget's place in the window's client area.
    Rect Placed(GtkWidget* widget) const {
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        int x = 0;
        int y = 0;
        // Translates the widget's origin into toplevel coordinates; if that fails, x and y stay 0.
        gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
        return {x, y, x + a.width, y + a.height};
    }

    std::unique_ptr<Platform> gtk;
    PlainWindow proc;
    HWND hwnd = kNoWindow;
    std::unique_ptr<TextEntry> entry;
    int changes = 0;
    int activations = 0;
};

TEST_F(GtkTextEntryTest, EnterActivatesOneLineAndAddsALineToSeveral) {
    const struct {
        const char* name;
        bool multiLine;
        std::wstring text;
        int activations;
    } cases[] = {
        {"single line", false, L"onetwo", 1},
        {"multi-line", true, L"one\ntwo", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters live in the fixture, which lasts across both cases, so they are reset here.
        changes = activations = 0;
        ASSERT_NO_FATAL_FAILURE(Open({20, 20, 220, 80}, c.multiLine));
        ASSERT_TRUE(entry->HasFocus());
        Xdotool({"type", "--delay", "30", "one"});
        Xdotool({"key", "Return"});
        Xdotool({"type", "--delay", "30", "two"});
        // Single line: Return inserts nothing and activates once, giving onetwo. Multi-line:
        // Return becomes a newline and nothing activates.
        Loop(1000, [&] { return entry->GetText() == c.text; });
        EXPECT_EQ(entry->GetText(), c.text);
        EXPECT_EQ(activations, c.activations);
        EXPECT_GT(changes, 0);
    }
}

TEST_F(GtkTextEntryTest, SeveralLinesWrapAndScrollDownToTheCaret) {
    // 120 by 40 pixels, with the 14-pixel font set in Open.
    const Rect rect{20, 20, 140, 60}; // two lines or so
    // A limit of 200 leaves room for the six lineN rows (36 characters) and the 43-character long
    // line.
    ASSERT_NO_FATAL_FAILURE(Open(rect, true, 200));
    GtkWidget* host = Host();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(host));
    for (int line = 0; line < 6; ++line) {
        Xdotool({"type", "--delay", "20", "line" + std::to_string(line)});
        Xdotool({"key", "Return"});
    }
    // A line far wider than the box wraps instead of scrolling sideways.
    Xdotool({"type", "--delay", "10", "a long line of words that cannot fit across"});
    // More than 60 characters means at least 25 of the long line's characters have arrived.
    Loop(1000, [&] { return entry->GetText().size() > 60; });
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(host));
    GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(host));
    EXPECT_GT(gtk_adjustment_get_value(v), 0.0); // followed the caret down
    // An upper bound no greater than the page size leaves nothing to scroll sideways, so the long
    // line wrapped.
    EXPECT_LE(gtk_adjustment_get_upper(h), gtk_adjustment_get_page_size(h));
    // The scrolled window keeps exactly the rect it was given, and the window's size is untouched.
    EXPECT_EQ(Placed(host), rect);
    EXPECT_EQ(gtk->GetWindowRect(hwnd), kWindow);
    EXPECT_NE(entry->GetText().find(L"line5\na long"), std::wstring::npos);
}

TEST_F(GtkTextEntryTest, ANarrowEntryStaysInsideItsRectAndTheWindowKeepsItsSize) {
    const struct {
        const char* name;
        bool multiLine;
        Rect rect;
    } cases[] = {
        {"narrow, mid-window", false, {100, 100, 124, 124}},
        {"narrow, at the right edge", false, {370, 40, 396, 64}},
        {"several lines, narrow, at the right edge", true, {370, 140, 396, 170}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Open(c.rect, c.multiLine));
        // Centre of the rect in client coordinates, shifted by kWindow's top-left; the first case
        // gives (60 + 112, 60 + 112) = (172, 172).
        const Point middle{kWindow.left + (c.rect.left + c.rect.right) / 2,
                           kWindow.top + (c.rect.top + c.rect.bottom) / 2};
        Xdotool({"mousemove", std::to_string(middle.x), std::to_string(middle.y), "click", "1"});
        Xdotool({"type", "--delay", "20", "12345678"});
        // Ends early only if the window's rect changes; otherwise it runs the full 500 ms before
        // the check.
        Loop(500, [&] { return gtk->GetWindowRect(hwnd) != kWindow; });
        EXPECT_EQ(gtk->GetWindowRect(hwnd), kWindow);
        GtkWidget* host = Host();
        ASSERT_NE(host, nullptr);
        const Rect placed = Placed(host);
        EXPECT_TRUE(c.rect.ContainsRect(placed))
            << placed.left << "," << placed.top << "," << placed.right << "," << placed.bottom;
        EXPECT_EQ(entry->GetText(), L"12345678");
        // The entry is destroyed and the loop is run so that Host cannot find it in the next case.
        entry.reset();
        Loop(100);
    }
}

} // namespace
} // namespace VellumUI

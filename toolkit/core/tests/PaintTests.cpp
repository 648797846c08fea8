// Painting: background, caches and update requests, visibility repaints,
// image cache, timers, the tick, the overlay.
#include "toolkit/core/Resources.h"
#include "toolkit/core/tests/TestControls.h"

#include "common/Utf.h"
#include "tools/testing/TestEnvironment.h"

#include <atomic>
#include <functional>
#include <thread>

namespace VellumUI::Testing {
namespace {

using PaintTest = HeadlessTest;

// The background is filled with alpha 254: compare colours within a step of
// rounding and alpha at least 254.
::testing::AssertionResult IsColour(std::uint32_t pixel, int r, int g, int b) {
    // Each channel may differ by one: 0xFE0A0D12 still counts as (9, 13, 19).
    auto near = [](std::uint32_t value, int want) {
        return std::abs(int(value & 0xFF) - want) <= 1;
    };
    // Only alpha 254 or 255 passes; the lambda masks each shifted value down to its low byte.
    if ((pixel >> 24) >= 0xFE && near(pixel >> 16, r) && near(pixel >> 8, g) && near(pixel, b)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << std::hex << "pixel 0x" << pixel;
}
bool IsBody(std::uint32_t pixel) {
    return IsColour(pixel, 9, 13, 19);
}

TEST_F(PaintTest, DefaultBackgroundIsABorderAroundTheBody) {
    Frame();
    // The window is 400 × 300: corners are border colour and (1, 1) is already body, so the border
    // is one pixel thick there.
    EXPECT_TRUE(IsColour(headless->PixelAt(hwnd, 0, 0), 40, 80, 85));
    EXPECT_TRUE(IsColour(headless->PixelAt(hwnd, 399, 299), 40, 80, 85));
    EXPECT_TRUE(IsColour(headless->PixelAt(hwnd, 1, 1), 9, 13, 19));
    EXPECT_TRUE(IsColour(headless->PixelAt(hwnd, 200, 150), 9, 13, 19));
}

TEST_F(PaintTest, OnlyTheDirtyControlAndThoseAboveItThatOverlapRedraw) {
    // Stacked in creation order: bottom, middle and top overlap; apart and aboveButApart overlap
    // none of them.
    TestBlock* bottom = AddBlock(1, {10, 10, 110, 110});
    TestBlock* middle = AddBlock(2, {50, 50, 150, 150});
    TestBlock* top = AddBlock(3, {100, 100, 200, 200});
    TestBlock* apart = AddBlock(4, {300, 10, 350, 60});
    TestBlock* aboveButApart = AddBlock(5, {300, 200, 350, 250});
    // A colour of its own for top, so its pixels differ from the default 0xFF3070C0 the others
    // draw.
    top->colour = 0xFF20C040;
    Frame();
    for (TestBlock* b : {bottom, middle, top, apart, aboveButApart}) {
        EXPECT_EQ(b->draws, 1);
    }
    middle->colour = 0xFFC02020;
    // Only middle is marked dirty; top redraws because it lies above and overlaps it, while
    // aboveButApart lies above but does not overlap.
    middle->UpdateControl(true);
    Frame();
    EXPECT_EQ(bottom->draws, 1);
    EXPECT_EQ(middle->draws, 2);
    EXPECT_EQ(top->draws, 2);
    EXPECT_EQ(apart->draws, 1);
    EXPECT_EQ(aboveButApart->draws, 1);
    // The cached bottom control still shows where the middle one is not.
    EXPECT_EQ(headless->PixelAt(hwnd, 20, 20), 0xFF3070C0u);
    EXPECT_EQ(headless->PixelAt(hwnd, 60, 60), 0xFFC02020u);
    EXPECT_EQ(headless->PixelAt(hwnd, 120, 120), 0xFF20C040u);
}

TEST_F(PaintTest, RepaintsAreMergedIntoOneFrame) {
    TestBlock* block = AddBlock(1, {10, 10, 60, 60});
    Frame();
    const int paints = dialog->GetManager().GetPaintCount();
    // Ten requests before one frame still give one paint and one more draw.
    for (int i = 0; i < 10; ++i) {
        block->UpdateControl(true);
    }
    Frame();
    EXPECT_EQ(dialog->GetManager().GetPaintCount(), paints + 1);
    EXPECT_EQ(block->draws, 2);
}

TEST_F(PaintTest, APartialRepaintRebuildsACacheOverTheBackgroundNotItsOldPicture) {
    // Half-transparent: drawn over its own old picture it would come out
    // lighter than over the background.
    TestBlock* glass = AddBlock(1, {10, 10, 110, 110});
    // Half-transparent white, so any second blend over the old picture would shift the pixel.
    glass->colour = 0x80FFFFFF;
    Frame();
    // (100, 100) lies inside the glass but far from the small rect invalidated below.
    const std::uint32_t once = headless->PixelAt(hwnd, 100, 100);
    ASSERT_NE(once, 0u);
    glass->SetUpdate(false, 0);
    // A rect inside the glass makes it draw again (draws 2); (15, 15) keeps its first value only
    // if the cache was rebuilt over the background.
    dialog->GetManager().InvalidateRect({10, 10, 20, 20}, false);
    Frame();
    EXPECT_EQ(glass->draws, 2);
    // Far from the small rect: only a cache copy shows it again.
    dialog->GetManager().InvalidateRect({95, 95, 105, 105}, false);
    Frame();
    // No third draw: this rect is served from the cache, yet (100, 100) still matches the first
    // frame.
    EXPECT_EQ(glass->draws, 2);
    EXPECT_EQ(headless->PixelAt(hwnd, 15, 15), once);
    EXPECT_EQ(headless->PixelAt(hwnd, 100, 100), once);
}

TEST_F(PaintTest, TheKeptPictureFollowsBackgroundChangesAndNewSizes) {
    Frame();
    const struct {
        const char* name;
        std::function<void(PaintManager&)> change;
        Point probe;
        std::uint8_t r, g, b;
    } cases[] = {
        {"colours",
         [](PaintManager& m) { m.SetBackColor(0x203040, 0x605040); },
         {200, 150},
         0x40,
         0x30,
         0x20},
        {"size",
         [&](PaintManager&) {
             const Rect bigger{100, 100, 700, 600};
             // The size case runs after the colours case and relies on it: (599, 499) is the
             // corner of the 600 × 500 window, so it shows the second colour, 0x605040, as border.
             headless->SetWindowPos(hwnd, ZOrder::Keep, &bigger);
         },
         {599, 499},
         0x40,
         0x50,
         0x60},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output.
        SCOPED_TRACE(c.name);
        c.change(dialog->GetManager());
        Frame();
        EXPECT_TRUE(IsColour(headless->PixelAt(hwnd, c.probe.x, c.probe.y), c.r, c.g, c.b));
    }
}

TEST_F(PaintTest, HidingRepaintsButShowingWithoutRepaintDoesNot) {
    TestBlock* block = AddBlock(1, {10, 10, 60, 60});
    Frame();
    EXPECT_EQ(headless->PixelAt(hwnd, 20, 20), 0xFF3070C0u);
    block->SetVisible(false);
    // Hiding asks for a repaint of exactly the block's rect.
    EXPECT_EQ(headless->GetUpdateRect(hwnd), (Rect{10, 10, 60, 60}));
    Frame();
    EXPECT_TRUE(IsBody(headless->PixelAt(hwnd, 20, 20)));

    // A false second argument shows the block without asking for a repaint, so the body still
    // shows through until something else repaints.
    block->SetVisible(true, false);
    EXPECT_TRUE(headless->GetUpdateRect(hwnd).IsEmpty());
    Frame();
    EXPECT_TRUE(IsBody(headless->PixelAt(hwnd, 20, 20)));
    block->SetVisible(false, false);
    // Showing with the default argument does ask for a repaint.
    block->SetVisible(true);
    EXPECT_FALSE(headless->GetUpdateRect(hwnd).IsEmpty());
}

TEST_F(PaintTest, ControlTimersAreReusedAfterKill) {
    TestBlock* a = AddBlock(1, {0, 0, 10, 10});
    TestBlock* b = AddBlock(2, {20, 0, 30, 10});
    PaintManager& manager = dialog->GetManager();
    EXPECT_TRUE(manager.SetTimer(a, 7, 100));
    // A running entry is not started again: false, and the first period stays.
    EXPECT_FALSE(manager.SetTimer(a, 7, 100)); // running
    const WPARAM id = manager.GetTimerId(a, 7);
    EXPECT_NE(id, 0u);
    // Ticks at 100, 200 and 300 ms give 3 within 350.
    Run(350);
    EXPECT_EQ(a->timerTicks, 3);
    EXPECT_TRUE(manager.KillTimer(a, 7));
    // A second kill of the same entry reports false.
    EXPECT_FALSE(manager.KillTimer(a, 7));
    Run(300);
    EXPECT_EQ(a->timerTicks, 3);
    EXPECT_TRUE(manager.SetTimer(b, 7, 100)); // another control, another id
    EXPECT_NE(manager.GetTimerId(b, 7), id);
    // The stopped entry keeps its id and takes the new 50 ms period.
    EXPECT_TRUE(manager.SetTimer(a, 7, 50)); // stopped entry: same id again
    EXPECT_EQ(manager.GetTimerId(a, 7), id);
    Run(120);
    // Two more ticks at 50 and 100 ms within 120 give 5.
    EXPECT_EQ(a->timerTicks, 5);
    // KillTimer without a key removes all of the control's entries, so the id reads 0 afterwards,
    // unlike the single kill above.
    manager.KillTimer(a);
    EXPECT_EQ(manager.GetTimerId(a, 7), 0u);
}

// A stopped entry keeps its id for its restart: no other entry may take it
// meanwhile, or both would run on one platform timer.
TEST_F(PaintTest, ControlTimerIdsNeverTakeTheOverlaysIdsNorAStoppedEntrysId) {
    PaintManager& manager = dialog->GetManager();
    TestBlock* block = AddBlock(1, {0, 0, 10, 10});
    TestBlock* stopped = AddBlock(2, {20, 0, 30, 10});
    ASSERT_TRUE(manager.SetTimer(stopped, 1, 1000));
    const WPARAM kept = manager.GetTimerId(stopped, 1);
    ASSERT_TRUE(manager.KillTimer(stopped, 1));
    // Up to 300 keys, or until SetTimer refuses; each id must avoid 0, the three manager ids and
    // the stopped entry's id.
    for (unsigned key = 0; key < 300; ++key) {
        if (!manager.SetTimer(block, key, 1000)) {
            break;
        }
        const WPARAM id = manager.GetTimerId(block, key);
        EXPECT_TRUE(id != 0 && id != PaintManager::kMessageHoldTimerId &&
                    id != PaintManager::kOverlayFadeTimerId &&
                    id != PaintManager::kProgressStepTimerId && id != kept)
            << id;
    }
    // The restart gets the kept id back.
    EXPECT_TRUE(manager.SetTimer(stopped, 1, 1000));
    EXPECT_EQ(manager.GetTimerId(stopped, 1), kept);
}

TEST_F(PaintTest, MessageHoldsThreeSecondsThenFades) {
    dialog->SetMessage(L"Saved");
    PaintManager& manager = dialog->GetManager();
    // 200 wide, centred, from 60 to 2 pixels above the bottom.
    EXPECT_EQ(manager.GetOverlayRect(), (Rect{100, 240, 300, 298}));
    // Still 10 ms before the hold ends: full alpha, and the overlay shows a near-white pixel.
    Run(2990);
    EXPECT_EQ(manager.GetOverlayAlpha(), 255);
    EXPECT_EQ(headless->PixelAt(hwnd, 110, 290), 0xFFFEFEFEu);
    // Hold ends at 3000 ms; each 50 ms takes 10 off; below 20 is gone.
    Run(10 + 50);
    EXPECT_EQ(manager.GetOverlayAlpha(), 245);
    // 1140 ms more brings the clock to 4190: 23 steps past 3000, so 255 − 230 = 25.
    Run(23 * 50 - 10);
    EXPECT_EQ(manager.GetOverlayAlpha(), 25);
    // The 24th step would leave 15, below 20, so the overlay is gone at 0.
    Run(50);
    EXPECT_EQ(manager.GetOverlayAlpha(), 0);
    Frame();
    EXPECT_TRUE(IsBody(headless->PixelAt(hwnd, 110, 290)));
    // A new message restarts the hold.
    dialog->SetMessage(L"Again");
    // 4000 ms is 20 steps into the fade, 255 − 200 = 55, still above 0.
    Run(4000);
    EXPECT_GT(manager.GetOverlayAlpha(), 0);
}

TEST_F(PaintTest, ProgressStepsByTwoThenFadesAndIgnoresTheSameTarget) {
    PaintManager& manager = dialog->GetManager();
    dialog->SetProgress(4, L"Downloading");
    // 4 is less than 6 ahead of 0, so it is shown at once.
    EXPECT_EQ(manager.GetProgressShown(), 4); // less than 6 ahead: jumps
    dialog->SetProgress(10, L"Downloading");
    // 4 to 10 is 6 ahead, so it steps: 6, 8 and 10 at 10 ms each.
    Run(30);
    EXPECT_EQ(manager.GetProgressShown(), 10);
    dialog->SetProgress(100, L"Downloading");
    EXPECT_EQ(manager.GetProgressShown(), 10);
    Run(10);
    // Steps come every 10 ms: 12 after 10 ms, 32 after 100 ms more, and 100 within the 350 ms
    // after.
    EXPECT_EQ(manager.GetProgressShown(), 12);
    Run(100);
    EXPECT_EQ(manager.GetProgressShown(), 32);
    Run(350);
    EXPECT_EQ(manager.GetProgressShown(), 100);
    EXPECT_EQ(manager.GetOverlayAlpha(), 255);
    // 1210 ms covers the 24 steps of 10 that take 255 below 20.
    Run(24 * 50 + 10);
    EXPECT_EQ(manager.GetOverlayAlpha(), 0);

    dialog->SetProgress(50, L"First");
    Run(300);
    EXPECT_EQ(manager.GetProgressShown(), 50);
    // Same target with only new text: the shown value stays at 50 and does not start over.
    dialog->SetProgress(50, L"Second");
    Frame();
    EXPECT_EQ(manager.GetProgressShown(), 50);
}

TEST_F(PaintTest, TickReachesOnlyControlsWhoseAncestorsAreVisible) {
    auto* page =
        static_cast<MPanel*>(dialog->CreateControl(L"TestPage", 100, {0, 0, 200, 200}, L"", 1, 1));
    auto* inPage =
        static_cast<TestBlock*>(page->CreateControl(L"TestBlock", 101, {0, 0, 20, 20}, L"", 1, 1));
    TestBlock* direct = AddBlock(102, {300, 0, 320, 20});
    std::atomic<bool> stop{false};
    for (TestBlock* b : {inPage, direct}) {
        // Running and registered with the tick; SetMTimer(2) then calls every registered control
        // on another thread.
        b->SetRunTimer(true);
        b->AddMTimer();
    }
    dialog->SetMTimer(2);
    // Polls up to 500 × 2 ms, about a second, for the tick thread to reach the count.
    auto waitTicks = [](TestBlock* b, int atLeast) {
        for (int i = 0; i < 500 && b->timerTicks < atLeast; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return b->timerTicks >= atLeast;
    };
    EXPECT_TRUE(waitTicks(inPage, 3));
    page->SetVisible(false, false);
    // Lets a tick already inside inPage finish, so frozen is not counted before its last
    // increment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a tick under way ends
    const int frozen = inPage->timerTicks;
    const int before = direct->timerTicks;
    EXPECT_TRUE(waitTicks(direct, before + 5));
    EXPECT_EQ(inPage->timerTicks, frozen);
    // Stops the tick thread before the blocks can be destroyed.
    dialog->KillMTimer();
}

// With nothing to animate the tick rests instead of waking the thread every
// interval; a control that starts its timer, or a page shown again with a
// running control inside, starts it again at once.
TEST_F(PaintTest, TheTickRestsWhileNothingAnimatesAndWakesForARunningShownControl) {
    auto* page =
        static_cast<MPanel*>(dialog->CreateControl(L"TestPage", 100, {0, 0, 200, 200}, L"", 1, 1));
    auto* block =
        static_cast<TestBlock*>(page->CreateControl(L"TestBlock", 101, {0, 0, 20, 20}, L"", 1, 1));
    block->AddMTimer();
    // The returned id is what IsMTimerResting is asked about.
    const unsigned tick = dialog->SetMTimer(2);
    auto until = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    PaintManager& manager = dialog->GetManager();
    // The block is registered but not running, so the tick rests.
    EXPECT_TRUE(until([&] { return manager.IsMTimerResting(tick); }));

    block->SetRunTimer(true);
    // Checked without waiting: starting the control's timer wakes the tick at once.
    EXPECT_FALSE(manager.IsMTimerResting(tick));
    EXPECT_TRUE(until([&] { return block->timerTicks >= 3; }));

    page->SetVisible(false, false);
    // With the only running control inside a hidden page, the tick rests again.
    EXPECT_TRUE(until([&] { return manager.IsMTimerResting(tick); }));
    const int hidden = block->timerTicks;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Resting, the tick reaches nothing: no new ticks in 20 ms.
    EXPECT_EQ(block->timerTicks, hidden);

    page->SetVisible(true, false);
    EXPECT_TRUE(until([&] { return block->timerTicks >= hidden + 3; }));
    block->SetRunTimer(false);
    EXPECT_TRUE(until([&] { return manager.IsMTimerResting(tick); }));
    dialog->KillMTimer();
}

// Another thread (a tick, a worker) asks for a repaint while the window
// is routing input to the controls: the request must not wait for the
// routing to end, and the controls above are still redrawn with it.
class MoveHookBlock : public TestBlock {
public:
    std::function<void()> onMove;
    // Called on the thread that routes input, while the move is being routed.
    bool OnControlMouseMove(WPARAM, Point) override {
        if (onMove) {
            onMove();
        }
        return false;
    }
};

TEST_F(PaintTest, UpdatesFromAnotherThreadNeitherWaitForInputNorSkipControlsAbove) {
    ControlFactory::Register<MoveHookBlock>(L"MoveHookBlock", ControlFactory::kDialog,
                                            ControlFactory::Args::TextVisibleEnabled);
    TestBlock* animated = AddBlock(1, {10, 10, 60, 60});
    TestBlock* above = AddBlock(2, {40, 40, 90, 90});
    auto* hook = static_cast<MoveHookBlock*>(
        dialog->CreateControl(L"MoveHookBlock", 3, {200, 200, 250, 250}, L"", 1, 1));
    Frame();
    std::thread worker;
    bool answered = false;
    // Inside routing, a worker asks for a repaint; waiting up to 400 × 5 ms, answered records
    // whether that request returned before routing ended.
    hook->onMove = [&] {
        auto done = std::make_shared<std::atomic<bool>>(false);
        worker = std::thread([animated, done] {
            animated->UpdateControl(true);
            *done = true;
        });
        for (int i = 0; i < 400 && !*done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        answered = *done;
    };
    // (220, 220) lies inside the hook block's rect.
    headless->MouseMove(hwnd, 220, 220);
    Pump();
    // Cleared before join, so no later move starts a second worker into the same thread object.
    hook->onMove = nullptr;
    worker.join();
    EXPECT_TRUE(answered);
    Frame();
    EXPECT_EQ(animated->draws, 2);
    // above overlaps animated (40..60), so the request from the worker also redraws it.
    EXPECT_EQ(above->draws, 2);
}

// A ticking control removed while its tick runs is destroyed only after
// the tick has left it.
std::atomic<bool> g_tickEntered{false};
std::atomic<bool> g_tickerDestroyed{false};
std::atomic<bool> g_tickSawDestruction{false};

class SlowTicker : public TestBlock {
public:
    ~SlowTicker() override { g_tickerDestroyed = true; }
    // Stays inside the tick for 40 ms and records whether the destructor ran in the meantime.
    void OnControlTimer() override {
        g_tickEntered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (g_tickerDestroyed) {
            g_tickSawDestruction = true;
        }
    }
};

TEST_F(PaintTest, RemovingATickingControlWaitsForItsTickToEnd) {
    ControlFactory::Register<SlowTicker>(L"SlowTicker", ControlFactory::kDialogAndPanel,
                                         ControlFactory::Args::TextVisibleEnabled);
    auto* page =
        static_cast<MPanel*>(dialog->CreateControl(L"TestPage", 100, {0, 0, 200, 200}, L"", 1, 1));
    for (MObject* owner : {static_cast<MObject*>(dialog.get()), static_cast<MObject*>(page)}) {
        // Reset each round; the chained assignment stores false in all three.
        g_tickEntered = g_tickerDestroyed = g_tickSawDestruction = false;
        MControl* ticker =
            owner == page ? page->CreateControl(L"SlowTicker", 101, {0, 0, 20, 20}, L"", 1, 1)
                          : dialog->CreateControl(L"SlowTicker", 102, {300, 0, 320, 20}, L"", 1, 1);
        ticker->SetRunTimer(true);
        ticker->AddMTimer();
        dialog->SetMTimer(2);
        for (int i = 0; i < 500 && !g_tickEntered; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(g_tickEntered);
        // A page-owned control is removed through its page, a dialog-owned one through the
        // manager.
        if (owner == page) {
            page->RemoveControl(ticker);
        } else {
            dialog->GetManager().RemoveControl(ticker);
        }
        // Read right after RemoveControl returns: destruction has already happened, and the tick
        // never saw it while inside.
        EXPECT_TRUE(g_tickerDestroyed);
        EXPECT_FALSE(g_tickSawDestruction);
        dialog->KillMTimer();
    }
}

TEST_F(PaintTest, SkinImagesAreCachedByNameWithTheFirstFrameCount) {
    QuillonTesting::TempDir folder;
    std::filesystem::create_directories(folder.Path() / "skins/theme1/icon");
    // 120 wide, so 4 frames are 30 wide each and 3 would be 40.
    Surface strip = Surface::CreateARGB32(120, 10);
    ASSERT_EQ(cairo_surface_write_to_png(strip.Get(),
                                         (folder.Path() / "skins/theme1/icon/strip.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    Manager::SetProgramFolder(Common::Utf8ToWide(folder.Path().string()));
    TestBlock* a = AddBlock(1, {0, 0, 10, 10});
    TestBlock* b = AddBlock(2, {0, 0, 10, 10});
    EXPECT_TRUE(a->SetImage(L"icon\\strip.png", 4));
    // Double and back slashes resolve to the same cached entry, so the first frame count of 4 wins
    // and b also gets 30.
    EXPECT_TRUE(b->SetImage(L"icon//strip.png", 3));
    EXPECT_EQ(a->GetFrameWidth(), 30);
    EXPECT_EQ(b->GetFrameWidth(), 30);
    EXPECT_EQ(a->GetImage(), b->GetImage());
    EXPECT_FALSE(b->SetImage(L"icon/missing.png", 3));
    // A failed load leaves the earlier image in place.
    EXPECT_EQ(b->GetFrameWidth(), 30); // keeps the previous image
    // A picture that exists, but outside the skin folder, is never read.
    std::filesystem::copy_file(folder.Path() / "skins/theme1/icon/strip.png",
                               folder.Path() / "outside.png");
    // Both spellings climb out of the skin folder and are refused.
    EXPECT_FALSE(b->SetImage(L"..\\..\\outside.png", 3));
    EXPECT_FALSE(b->SetImage(L"icon/../../../outside.png", 3));
    // Restores an empty program folder so later cases do not use this one.
    Manager::SetProgramFolder(L"");
}

TEST_F(PaintTest, ToolkitScrollStripsAreCompiledIn) {
    PaintManager& manager = dialog->GetManager();
    // The vertical strip is 102 and the horizontal one 101.
    EXPECT_EQ(manager.GetScrollVID(), 102u);
    EXPECT_EQ(manager.GetScrollHID(), 101u);
    const ImgResInfo* vertical = manager.AddImgResInfo(102, L"PNG", 4, false);
    const ImgResInfo* horizontal = manager.AddImgResInfo(101, L"PNG", 4, false);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_GT(vertical->frameWidth, 0);
    // 9999 has no resource, so nullptr.
    EXPECT_EQ(manager.AddImgResInfo(9999, L"PNG", 4, false), nullptr);
}

TEST_F(PaintTest, CaretBlinksOnlyForAFocusedEditInTheActiveWindow) {
    TestBlock* edit = AddBlock(1, {20, 20, 120, 50});
    edit->SetTextColor(0xFFFF0000);
    PaintManager& manager = dialog->GetManager();
    manager.SetFocusControl(edit);
    manager.CreateCaret(2, 16);
    manager.SetCaretPos(edit, 30, 25);
    manager.ShowCaret(true);
    Frame();
    // The block's own colour at (30, 30) means no caret there; the 2 × 16 caret at (30, 25) covers
    // that pixel.
    auto caretShown = [&] { return (headless->PixelAt(hwnd, 30, 30) & 0xFFFFFF) != 0x3070C0; };
    EXPECT_TRUE(caretShown());
    // Each blink period toggles the caret.
    Run(headless->GetCaretBlinkTime());
    EXPECT_FALSE(caretShown());
    Run(headless->GetCaretBlinkTime());
    EXPECT_TRUE(caretShown());
    // Losing the focus hides it at the next paint.
    manager.SetFocusControl(nullptr);
    // The rect is exactly the caret, 2 wide and 16 high from (30, 25).
    manager.InvalidateRect({30, 25, 32, 41}, false);
    Run(2 * headless->GetCaretBlinkTime());
    EXPECT_FALSE(caretShown());
    EXPECT_FALSE(manager.IsCaretVisible());
}

TEST_F(PaintTest, LayeredWindowsRepaintWholeAndKeepAlpha) {
    TestBlock* block = AddBlock(1, {10, 10, 60, 60});
    block->colour = 0x80FF0000; // half transparent
    dialog->SetLayeredWindow(true);
    Frame();
    block->UpdateControl(true);
    // A layered window asks for the whole 400 × 300 even when one control changes.
    EXPECT_EQ(headless->GetUpdateRect(hwnd), (Rect{0, 0, 400, 300}));
    Frame();
    // Over the background the block blends; the picture keeps per-pixel
    // alpha.
    const std::uint32_t pixel = headless->PixelAt(hwnd, 20, 20);
    EXPECT_GE(pixel >> 24, 0xFEu);
    // Half red blended over the background keeps red above 0x70 and alpha at 254 or more.
    EXPECT_GT((pixel >> 16) & 0xFF, 0x70u);
}

TEST_F(PaintTest, ProgressStepsEndExactlyOnTheTargetAndOnlyAHundredFades) {
    PaintManager& manager = dialog->GetManager();
    const struct {
        int from;
        int to;
    } cases[] = {{11, 100}, {10, 55}, {20, 97}, {40, 99}};
    for (const auto& c : cases) {
        dialog->SetProgress(c.from, L"Working");
        Run(200);
        ASSERT_EQ(manager.GetProgressShown(), c.from);
        dialog->SetProgress(c.to, L"Working");
        Run(600);
        EXPECT_EQ(manager.GetProgressShown(), c.to) << c.from << " to " << c.to;
        // Long enough for the 1200 ms fade; only a target of 100 starts it.
        Run(1300);
        if (c.to >= 100) {
            EXPECT_EQ(manager.GetOverlayAlpha(), 0);
        } else {
            EXPECT_EQ(manager.GetOverlayAlpha(), 255) << c.to;
            EXPECT_EQ(manager.GetProgressShown(), c.to);
            // Finish it, which fades it and starts the next case from 0.
            dialog->SetProgress(100, L"Working");
            // After this fade the shown value returns to 0 for the next case.
            Run(2000);
        }
        ASSERT_EQ(manager.GetOverlayAlpha(), 0);
        ASSERT_EQ(manager.GetProgressShown(), 0);
    }
}

TEST_F(PaintTest, AFontResourceRegistersUnderTheGivenFace) {
    PaintManager& manager = dialog->GetManager();
    // No resource 9999, so nothing is registered.
    EXPECT_FALSE(manager.AddTempFont(L"Nothing", 9999u));
    if (Resources::Find(false, PaintManager::kEmbeddedFontResId, L"ttf").empty()) {
        GTEST_SKIP() << "built without the embedded face";
    }
    EXPECT_TRUE(manager.AddTempFont(L"Embedded", PaintManager::kEmbeddedFontResId));
}

} // namespace
} // namespace VellumUI::Testing

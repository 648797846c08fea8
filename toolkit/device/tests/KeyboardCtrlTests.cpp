// The keyboard view over the shipped Q400 layout: hit testing of every key,
// clicks and their notifications, the rubber band, per-key colours on
// screen, the light previews and their tick, the key tip.
#include "toolkit/device/tests/DeviceTestSupport.h"

#include "toolkit/device/KeyboardTips.h"
#include "toolkit/device/LightPreview.h"

#include <chrono>
#include <thread>

namespace VellumUI::Testing {
namespace {

// The id that FromView uses to pick this view's notifications out of the dialog's.
constexpr unsigned kViewId = 300;

class KeyboardViewTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Loads the shipped Q400 layout into a new view and fills def, whose light index table is
        // checked below. 105 keys are expected.
        view = LoadQ400View(kViewId, def);
        ASSERT_NE(view, nullptr);
        keys = view->GetKeyItems();
        ASSERT_EQ(keys.size(), 105u);
        view->SetKeyboardCtrlMode(KeyboardCtrl::kModeSelect);
        Frame();
    }
    Point Centre(int index) const {
        const Rect r = view->GetKeyWindowRect(index);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The pixels of the view's rect.
    std::vector<std::uint32_t> Picture() const {
        std::vector<std::uint32_t> out;
        const Rect r = view->GetRect();
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                out.push_back(headless->PixelAt(hwnd, x, y));
            }
        }
        return out;
    }
    // Keeps only the notifications with the given code that come from this view.
    std::vector<Notification> FromView(unsigned code) const {
        std::vector<Notification> out;
        for (const Notification& n : dialog->With(code)) {
            if (n.id == kViewId) {
                out.push_back(n);
            }
        }
        return out;
    }

    Quillon::KeyboardDef def;
    KeyboardCtrl* view = nullptr;
    std::vector<KEY_INFO> keys;
};

TEST_F(KeyboardViewTest, EveryKeyIsClickedAtItsCentreAndAGapSelectsNone) {
    // The 899-pixel-wide layout image is centred in a span of 920: (920 − 899) / 2 = 10, since
    // integer division drops the half pixel.
    EXPECT_EQ(view->GetImageOffset(), (Point{(920 - 899) / 2, 0}));
    for (size_t i = 0; i < keys.size(); ++i) {
        const Point c = Centre(static_cast<int>(i));
        // A key's centre hits that key and no other, for every one of the 105 keys.
        ASSERT_EQ(view->HitTest(c), static_cast<int>(i)) << i;
        headless->Click(hwnd, c.x, c.y);
        Pump();
        const auto clicks = FromView(KeyboardCtrl::kNotifyKeyClick);
        // Each click adds exactly one click notification, so after key i there are i + 1.
        ASSERT_EQ(clicks.size(), i + 1);
        EXPECT_EQ(clicks.back().wParam, i);
        EXPECT_EQ(clicks.back().lParam, static_cast<LPARAM>(keys[i].keyValue));
        // The key's colour reaches the keyboard through its light index.
        EXPECT_EQ(def.light_index_table.count(static_cast<int>(keys[i].keyValue)), 1u) << i;
        EXPECT_EQ(view->GetCurrentKeyValue(), keys[i].keyValue);
    }
    // Between Esc and F1.
    const Rect esc = view->GetKeyWindowRect(0);
    const Point gap{esc.right + 10, (esc.top + esc.bottom) / 2};
    EXPECT_EQ(view->HitTest(gap), -1);
    headless->Click(hwnd, gap.x, gap.y);
    Pump();
    const auto last = FromView(KeyboardCtrl::kNotifyKeyClick).back();
    // A click on no key reports index -1 as an unsigned WPARAM, with key value 0, and the current
    // key value becomes 0.
    EXPECT_EQ(last.wParam, 0xFFFFFFFFu);
    EXPECT_EQ(last.lParam, 0);
    EXPECT_EQ(view->GetCurrentKeyValue(), 0u);
}

TEST_F(KeyboardViewTest, HoverRightClickAndRubberBand) {
    headless->MouseMove(hwnd, Centre(3).x, Centre(3).y);
    Pump();
    // The hovered key follows the pointer, and a right click also selects that key.
    EXPECT_EQ(view->GetHoverItem(), 3);
    headless->RButtonDown(hwnd, Centre(3).x, Centre(3).y);
    headless->RButtonUp(hwnd, Centre(3).x, Centre(3).y);
    Pump();
    ASSERT_EQ(FromView(KeyboardCtrl::kNotifyKeyRightClick).size(), 1u);
    EXPECT_EQ(FromView(KeyboardCtrl::kNotifyKeyRightClick)[0].wParam, 3u);
    EXPECT_EQ(view->GetSelectItem(), 3);

    view->EnableFrameSelect(true);
    struct Case {
        int dx, dy; // band from the centre of Esc
        bool moves; // the band point follows
        int checkedAtLeast;
    };
    const Case cases[] = {
        {20, 20, false, 0}, // within 20 pixels on both axes: ignored
        {21, 0, true, 0},   // 21 across, 0 down: narrower than 6 pixels high
        {5, 40, true, 0},   // 40 down but 5 across: the band counts as empty
        {120, 60, true, 4}, // Esc, F1, F2 and the row below at least
    };
    for (const Case& c : cases) {
        // All checks are cleared before each case, so the counts below come from this band alone.
        view->ResetAllItemCheck(1);
        const Point from = Centre(0);
        headless->RButtonDown(hwnd, from.x, from.y);
        headless->MouseMove(hwnd, from.x + c.dx, from.y + c.dy, MK_RBUTTON);
        Pump();
        EXPECT_EQ(view->IsBandActive(), c.moves) << c.dx << "," << c.dy;
        if (c.moves) {
            EXPECT_GE(view->GetCheckItemCount(), c.checkedAtLeast);
            if (c.checkedAtLeast == 0) {
                EXPECT_EQ(view->GetCheckItemCount(), 0);
            }
        }
        // Counts the band-done notifications before release; releasing adds exactly one only when
        // the band moved.
        const size_t bands = FromView(KeyboardCtrl::kNotifyBandDone).size();
        headless->RButtonUp(hwnd, from.x + c.dx, from.y + c.dy);
        Pump();
        EXPECT_EQ(FromView(KeyboardCtrl::kNotifyBandDone).size(), bands + (c.moves ? 1 : 0));
    }
}

// The outline of each key is drawn in the key's own colour, inside the
// key's rect: the colours the program hands the keyboard are what shows.
TEST_F(KeyboardViewTest, PerKeyColoursAreDrawnOnEachKeysOutline) {
    std::vector<KeyColorValue> colours;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // Gives each key a different colour in the layout 0x00BBGGRR. Example for n = 1: 2 | (254
        // << 8) | (37 << 16) = 0x25FE02.
        colours.push_back({keys[i].keyValue, (n * 2u) | ((255 - n) << 8) | ((n * 37 % 256) << 16)});
    }
    view->SetKeyColors(colours);
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePaint);
    Frame();
    for (size_t i = 0; i < keys.size(); ++i) {
        const Rect r = view->GetKeyWindowRect(static_cast<int>(i));
        const std::uint32_t c = colours[i].colour;
        // Swaps the red and blue bytes and sets full alpha to match the screen pixel. Example:
        // 0x25FE02 becomes 0xFF02FE25.
        const std::uint32_t want = 0xFF000000 | ((c & 0xFF) << 16) | (c & 0xFF00) | (c >> 16);
        EXPECT_EQ(Pixel({r.left, (r.top + r.bottom) / 2}), want) << i;
        // The key's centre is not in the outline colour, so only the outline takes it.
        EXPECT_NE(Pixel(Centre(static_cast<int>(i))), want) << i;
    }
    // The getter returns the colour that was set for the key at index 7.
    EXPECT_EQ(view->GetKeyColors()[7].colour, colours[7].colour);
}

TEST_F(KeyboardViewTest, PartsOfTheViewRepaintAsTheWholeView) {
    // A hovered key, a checked one and the keys' colours in the parts; parts
    // that cut keys in two or reach past the view's edges.
    headless->MouseMove(hwnd, Centre(10).x, Centre(10).y);
    Pump();
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePaint);
    Frame();
    const Rect key = view->GetKeyWindowRect(10);
    // The parts are inside the hovered key, a thin strip wider than the view by 5 pixels on each
    // side, and a strip across the view's right edge.
    EXPECT_TRUE(PartsRepaintAsTheWhole({
        {key.left + 2, key.top + 3, key.right - 3, key.bottom - 2},
        {kViewRect.left - 5, 120, kViewRect.right + 5, 126},
        {kViewRect.right - 20, 0, kViewRect.right + 20, 420},
    }));
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeBlocks);
    Frame();
    // Blocks mode is compared too, with one tall part and one full-width strip.
    EXPECT_TRUE(PartsRepaintAsTheWhole({{100, 100, 140, 300}, {0, 200, 1000, 204}}));
}

TEST_F(KeyboardViewTest, PaintModeClickTogglesBetweenBlackAndTheCustomColour) {
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePaint);
    view->SetCustomColor(0x00FF8000);
    view->SetKeyColor(keys[5].keyValue, 0);
    // The key starts at 0, so the first click sets the custom colour and the second goes back to
    // 0.
    const std::uint32_t expected[] = {0x00FF8000, 0};
    for (std::uint32_t want : expected) {
        headless->Click(hwnd, Centre(5).x, Centre(5).y);
        Pump();
        EXPECT_EQ(view->GetKeyColor(keys[5].keyValue), want);
    }
    // A key value absent from the layout reads as 0.
    EXPECT_EQ(view->GetKeyColor(0x12345), 0u); // no such key
}

TEST_F(KeyboardViewTest, SettersOfColourAndSpeed) {
    // Speeds 0 to 4 map to divisors 5 down to 1; 7 and -1, outside that range, give 1.
    const std::pair<int, int> speeds[] = {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {7, 1}, {-1, 1}};
    for (auto [speed, divisor] : speeds) {
        view->SetLightSpeed(speed);
        EXPECT_EQ(view->GetSpeedDivisor(), divisor) << speed;
    }
    view->ResetAllItemsColor(0x123456);
    // Setting 255 leaves the key at the colour from ResetAllItemsColor, while 128 changes it.
    view->SetMusicBrightness(255); // the stored value: nothing changes
    EXPECT_EQ(view->GetKeyColor(keys[0].keyValue), 0x123456u);
    view->SetMusicBrightness(128);
    EXPECT_EQ(view->GetKeyColor(keys[0].keyValue), 0xFFFF00u);
    view->SetLightModeColor(true, 0x0000FF);
    EXPECT_EQ(view->GetKeyColor(keys[9].keyValue), 0xFFFFFFu);
}

TEST_F(KeyboardViewTest, PreviewWithoutFramesOutlinesEveryKeyInOpaqueCyan) {
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    // With 105 keys, 3 bytes make 3 / 105 = 0 whole frames, so no timer runs and every key is
    // outlined in opaque cyan.
    const std::uint8_t shortData[] = {1, 2, 3}; // less than a byte per key
    view->SetLightModeData(shortData, 3);
    EXPECT_EQ(view->GetFrameCount(), 0);
    EXPECT_FALSE(view->IsRunTimer());
    Frame();
    for (int i : {0, 50, 104}) {
        const Rect r = view->GetKeyWindowRect(i);
        EXPECT_EQ(Pixel({r.left, (r.top + r.bottom) / 2}), 0xFF00FFFFu) << i;
    }
}

// Keys added after the frames shrink the frames to whole ones: drawing
// never reads past the data.
TEST_F(DeviceTest, KeysAddedAfterTheFramesKeepDrawingWithinTheData) {
    // This test uses the bare fixture, so only the image and three hand-made 36-pixel keys, spaced
    // 40 apart, are in the view.
    auto* view = Create<KeyboardCtrl>(KeyboardCtrl::kClassName, kViewId, kViewRect);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->SetKeyboardImage(L"keyboard\\q400.png"));
    view->SetWidthAndHeight(899, 309);
    for (int i = 0; i < 3; ++i) {
        view->AddKeyItem(L"K", L"K", 10u + i, {40 * i, 0, 40 * i + 36, 36}, L"");
    }
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    // With three keys, 6 bytes hold two frames, so the timer runs.
    const std::uint8_t frames[] = {10, 20, 30, 40, 50, 60}; // two frames of three keys
    view->SetLightModeData(frames, 6);
    EXPECT_EQ(view->GetFrameCount(), 2);
    EXPECT_TRUE(view->IsRunTimer());
    // Divisor 1 (see the speeds test), so one OnTimer call advances exactly one frame.
    view->SetLightSpeed(4);
    view->OnTimer();
    EXPECT_EQ(view->GetCurrentFrame(), 1);
    view->AddKeyItem(L"L", L"L", 13u, {120, 0, 156, 36}, L"");
    // A fourth key leaves 6 / 4 = 1 whole frame. The current frame goes back to 0, and with one
    // frame the timer stops.
    EXPECT_EQ(view->GetFrameCount(), 1); // 6 bytes, 4 keys
    EXPECT_EQ(view->GetCurrentFrame(), 0);
    EXPECT_FALSE(view->IsRunTimer());
    Frame(); // under the address sanitizer, a read past the frames fails here
}

TEST_F(KeyboardViewTest, EachMovingEffectAnimatesTickByTick) {
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    view->SetLightSpeed(4); // a frame per tick
    // Every effect from kWave through kMusic is covered in turn.
    for (int effect = LightPreview::kWave; effect <= LightPreview::kMusic; ++effect) {
        view->SetLightPreview(effect);
        const bool animated = LightPreview::IsAnimated(effect);
        EXPECT_EQ(view->IsRunTimer(), animated) << effect;
        Frame();
        const auto first = Picture();
        view->OnTimer();
        Frame();
        const auto second = Picture();
        if (animated) {
            // An animated effect moves to frame 1 on one tick and changes the picture; a still one
            // has a single frame and repaints the same.
            EXPECT_EQ(view->GetCurrentFrame(), 1) << effect;
            EXPECT_NE(first, second) << effect;
        } else {
            EXPECT_EQ(view->GetFrameCount(), 1) << effect;
            EXPECT_EQ(first, second) << effect;
        }
    }
    // Leaving the preview stops the ticks.
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeSelect);
    EXPECT_FALSE(view->IsRunTimer());
}

TEST_F(KeyboardViewTest, TheWindowTickPlaysThePreviewOnlyWhileShown) {
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    view->SetLightSpeed(4);
    view->SetLightPreview(LightPreview::kWave);
    // The dialog's own tick now drives the view's timer, in place of direct OnTimer calls.
    dialog->SetMTimer(2);
    // Polls every 2 ms for up to ms milliseconds and returns true as soon as the current frame
    // changes.
    auto advancesWithin = [&](int ms) {
        const int from = view->GetCurrentFrame();
        for (int i = 0; i < ms / 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (view->GetCurrentFrame() != from) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(advancesWithin(2000));
    view->SetVisible(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a tick under way ends
    // While hidden, the frame stays put for 100 ms; after the view is shown again, it advances.
    EXPECT_FALSE(advancesWithin(100));
    view->SetVisible(true);
    EXPECT_TRUE(advancesWithin(2000));
    dialog->KillMTimer();
}

TEST_F(KeyboardViewTest, KeyTipShowsTheDescriptionAroundTheTitleOrTheTipTexts) {
    view->EnableKBTips(true);
    view->SetTitle(L"Assign");
    view->SetTipKey(keys[2].keyValue, L"Macro", L"Copy");
    headless->MouseMove(hwnd, Centre(1).x, Centre(1).y);
    Pump();
    CKeyboardTips* tip = view->GetTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsShown());
    // F1 has no tip key set, so the tip shows the key's name, the title, and the name again.
    EXPECT_EQ(tip->GetLines(), (CKeyboardTips::Lines{L"F1", L"Assign", L"F1"}));
    const Rect f1 = view->GetKeyWindowRect(1);
    const Point screen = Manager::GetPlatform()->ClientToScreen(hwnd, {0, 0});
    // The tip is anchored at the top centre of the key, moved from client to screen coordinates by
    // the client origin.
    EXPECT_EQ(tip->GetAnchor(), (Point{screen.x + (f1.left + f1.right) / 2, screen.y + f1.top}));
    headless->MouseMove(hwnd, Centre(2).x, Centre(2).y);
    Pump();
    // For F2, the tip texts set with SetTipKey take the place of the title and the second name.
    EXPECT_EQ(tip->GetLines(), (CKeyboardTips::Lines{L"F2", L"Macro", L"Copy"}));
    headless->MouseMove(hwnd, 5, 5); // outside the view
    Pump();
    // A pointer outside the view hides the tip.
    EXPECT_FALSE(tip->IsShown());
}

} // namespace
} // namespace VellumUI::Testing

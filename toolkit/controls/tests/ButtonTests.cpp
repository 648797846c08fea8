// The button family: states and notifications under the mouse and keys,
// groups, disabled buttons, and the skin frame each state shows.
#include "toolkit/controls/tests/ControlsTest.h"

#include "toolkit/core/MAirBladder.h"
#include "toolkit/platform/Messages.h"

#include <tuple>

namespace VellumUI::Testing {
namespace {

using ButtonTest = ControlsTest;
const Rect kButton{20, 20, 140, 58}; // one 120 × 38 frame of btn_apply.png

// A scripted mouse gesture with the notification codes it must produce and the button state it
// must leave.
struct Gesture {
    const char* name;
    std::vector<Point> path; // press at the first point, move along, release at the last
    std::vector<unsigned> codes;
    int stateAfter;
};

// Each case builds a fresh button, hovers it, then presses and releases along the path. A click
// yields codes 1 and 2, while a release outside yields only 1.
TEST_F(ButtonTest, PressMoveReleaseSequences) {
    const std::vector<Gesture> cases = {
        {"click", {{50, 30}, {50, 30}}, {1, 2}, kStateHover},
        {"release outside", {{50, 30}, {200, 200}, {200, 200}}, {1}, kStateNormal},
        {"out and back in", {{50, 30}, {200, 200}, {60, 40}, {60, 40}}, {1, 2}, kStateHover},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = Make<MButton>(L"MButton", 7, kButton, L"Apply");
        Move(c.path[0].x, c.path[0].y);
        // The hover must register before the press, or the press would not find the button under
        // the pointer.
        EXPECT_EQ(button->GetState(), kStateHover);
        Down(c.path[0].x, c.path[0].y);
        EXPECT_EQ(button->GetState(), kStatePressed);
        for (size_t i = 1; i < c.path.size(); ++i) {
            Move(c.path[i].x, c.path[i].y);
            // Every move after the press, even one far outside, keeps the pressed state until the
            // release.
            EXPECT_EQ(button->GetState(), kStatePressed); // moves are ignored while pressed
        }
        Up(c.path.back().x, c.path.back().y);
        EXPECT_EQ(Codes(), c.codes);
        // Every notification carries the control id 7 and zero parameters.
        for (const auto& n : dialog->notifications) {
            EXPECT_EQ(n.id, 7u);
            EXPECT_EQ(n.wParam, 0u);
            EXPECT_EQ(n.lParam, 0);
        }
        EXPECT_EQ(button->GetState(), c.stateAfter);
        // Removing the button, moving away and clearing notifications resets the window, so the
        // next case starts with no hover and no codes.
        dialog->GetManager().RemoveControl(button);
        Move(300, 250);
        dialog->notifications.clear();
    }
}

// The cursor follows the hover: a hand over the button and the arrow once the pointer leaves it.
TEST_F(ButtonTest, HoverSetsTheHandCursor) {
    Make<MButton>(L"MButton", 7, kButton);
    Move(50, 30);
    EXPECT_EQ(headless->GetCursor(hwnd), CursorKind::Hand);
    Move(300, 250);
    EXPECT_EQ(headless->GetCursor(hwnd), CursorKind::Arrow);
}

TEST_F(ButtonTest, DisabledButtonsNeitherReactNorNotify) {
    for (const wchar_t* cls : {L"MButton", L"CImageButton", L"CCheckButton", L"CRadioButton",
                               L"CTextButton", L"CColorButton"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(cls)));
        // The final 0 creates the control disabled, as the empty notification list after a full
        // click and Space shows.
        MControl* c = dialog->CreateControl(cls, 9, kButton, L"x", 1, 0);
        ASSERT_NE(c, nullptr);
        Move(50, 30);
        Down(50, 30);
        Up(50, 30);
        Key(VK_SPACE);
        EXPECT_TRUE(dialog->notifications.empty());
        if (auto* check = dynamic_cast<CCheckButton*>(c)) {
            EXPECT_FALSE(check->SetCheck(true)); // ignored while disabled
        }
        c->SetEnabled(true);
        // Moving out and back in lets the re-enabled control register a fresh hover before the
        // click.
        Move(300, 250);
        Move(50, 30);
        Down(50, 30);
        Up(50, 30);
        EXPECT_FALSE(dialog->notifications.empty());
        dialog->GetManager().RemoveControl(c);
        dialog->notifications.clear();
    }
}

// The four-frame strip maps normal, hover, pressed and disabled to frames 0, 1, 2 and 3. After
// each step the drawn pixels must match the expected frame.
TEST_F(ButtonTest, EachStateShowsItsSkinFrame) {
    ImagePtr skin = Skin(L"btn_apply.png");
    ASSERT_TRUE(skin);
    auto* button = Make<MButton>(L"MButton", 7, kButton);
    ASSERT_TRUE(button->SetImage(L"btn_apply.png", 4));
    const int w = button->GetFrameWidth(), h = button->GetFrameHeight();
    ASSERT_EQ(w, kButton.Width());
    struct Step {
        const char* name;
        std::function<void()> act;
        int frame;
    };
    const std::vector<Step> steps = {
        {"normal", [] {}, 0},
        {"hover", [&] { Move(50, 30); }, 1},
        {"pressed", [&] { Down(50, 30); }, 2},
        {"hover after release", [&] { Up(50, 30); }, 1},
        {"left", [&] { Move(300, 250); }, 0},
        {"disabled", [&] { button->SetEnabled(false); }, 3},
        {"enabled again", [&] { button->SetEnabled(true); }, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        Frame();
        EXPECT_TRUE(ShowsFrame(skin.get(), s.frame * w, w, h, {kButton.left, kButton.top}));
        // The neighbouring frames differ, so a wrong frame would show.
        const int other = (s.frame + 1) % 4;
        EXPECT_FALSE(ShowsFrame(skin.get(), other * w, w, h, {kButton.left, kButton.top}));
    }
}

// The notifications expected are 1 and 2 from the click, then code 7 with lParam 0 from Space
// unchecking the box, then code 7 with lParam 1 from the hotkey checking it again. Tab sends none.
TEST_F(ButtonTest, CheckButtonTogglesByClickSpaceAndHotkey) {
    auto* other = Make<CCheckButton>(L"CCheckButton", 6, {20, 120, 200, 140}, L"Other");
    auto* check = Make<CCheckButton>(L"CCheckButton", 5, {20, 80, 200, 100}, L"Option");
    Move(25, 90);
    Down(25, 90);
    Up(25, 90);
    EXPECT_TRUE(check->GetCheck());
    // The click gave the focus: Space toggles this one, not the other.
    ASSERT_TRUE(check->IsFocused());
    Key(VK_SPACE);
    EXPECT_FALSE(other->GetCheck());
    EXPECT_FALSE(check->GetCheck());
    check->SetHotKey('K', 0);
    Key('K');
    EXPECT_TRUE(check->GetCheck());
    // Tab takes the focus away to the other one.
    Key(VK_TAB);
    EXPECT_FALSE(check->IsFocused());
    EXPECT_TRUE(other->IsFocused());
    ASSERT_EQ(dialog->notifications.size(), 4u);
    const std::vector<std::pair<unsigned, LPARAM>> want = {{1, 0}, {2, 0}, {7, 0}, {7, 1}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(dialog->notifications[i].code, want[i].first);
        EXPECT_EQ(dialog->notifications[i].lParam, want[i].second);
    }
}

TEST_F(ButtonTest, CheckedAndUncheckedShowTheirFrames) {
    ImagePtr skin = Skin(L"btn_checkbox.png");
    ASSERT_TRUE(skin);
    const Rect r{20, 80, 200, 110};
    auto* check = Make<CCheckButton>(L"CCheckButton", 5, r);
    ASSERT_TRUE(check->SetImage(L"btn_checkbox.png", 8));
    const int w = check->GetFrameWidth(), h = check->GetFrameHeight();
    // The check box image is drawn at the left edge and vertically centred: for a frame 20 high, y
    // is 80 + (30 - 20) / 2 = 85.
    const Point at{r.left, r.top + (r.Height() - h) / 2};
    for (int round = 0; round < 2; ++round) {
        const bool on = round == 1;
        check->SetCheck(on);
        Frame();
        // In this eight-frame strip, unchecked shows from frame 0 and checked from frame 4.
        EXPECT_TRUE(ShowsFrame(skin.get(), (on ? 4 : 0) * w, w, h, at));
        EXPECT_FALSE(ShowsFrame(skin.get(), (on ? 0 : 4) * w, w, h, at));
    }
}

// Groups are scoped by both parent and name: inPanel shares name A but lives in another panel, so
// a click on a2 clears only a1. Group B is unaffected.
TEST_F(ButtonTest, RadioGroupsAreSiblingsWithEqualNames) {
    auto* a1 = Make<CRadioButton>(L"CRadioButton", 1, {10, 10, 100, 30}, L"a1");
    auto* a2 = Make<CRadioButton>(L"CRadioButton", 2, {10, 40, 100, 60}, L"a2");
    auto* b1 = Make<CRadioButton>(L"CRadioButton", 3, {10, 70, 100, 90}, L"b1");
    auto* page =
        static_cast<MPanel*>(dialog->CreateControl(L"TestPage", 20, {200, 0, 400, 200}, L"", 1, 1));
    auto* inPanel = static_cast<CRadioButton*>(
        page->CreateControl(L"CRadioButton", 4, {210, 10, 300, 30}, L"p", 1, 1));
    ASSERT_NE(inPanel, nullptr);
    a1->SetGroupName(L"A");
    a2->SetGroupName(L"A");
    b1->SetGroupName(L"B");
    inPanel->SetGroupName(L"A");
    ASSERT_TRUE(a1->SetCheck(true));
    ASSERT_TRUE(b1->SetCheck(true));
    ASSERT_TRUE(inPanel->SetCheck(true));
    // A click on a2 unchecks a1 only.
    Move(20, 50);
    Down(20, 50);
    Up(20, 50);
    EXPECT_FALSE(a1->GetCheck());
    EXPECT_TRUE(a2->GetCheck());
    EXPECT_TRUE(b1->GetCheck());
    EXPECT_TRUE(inPanel->GetCheck());
    // Clicking the checked one keeps it checked and still notifies.
    dialog->notifications.clear();
    Down(20, 50);
    Up(20, 50);
    EXPECT_TRUE(a2->GetCheck());
    // A click on an already checked radio still produces the full 1, 2 pair.
    EXPECT_EQ(Codes(), (std::vector<unsigned>{1, 2}));
    // SetControlCheck leaves the group alone.
    a1->SetControlCheck(true);
    // After this call a1 and a2 are both checked, because this setter does not clear siblings.
    EXPECT_TRUE(a2->GetCheck());
}

TEST_F(ButtonTest, ColorButtonChecksOnPressAndKeepsThePressedLook) {
    const Rect r1{20, 20, 60, 60}, r2{80, 20, 120, 60};
    auto* c1 = Make<CColorButton>(L"CColorButton", 1, r1);
    auto* c2 = Make<CColorButton>(L"CColorButton", 2, r2);
    // COLORREF byte order, so red reads back as 0xFF0000 once masked from the ARGB pixel below.
    c1->SetColor(0x0000FF); // red
    c2->SetColor(0x00FF00);
    ASSERT_TRUE(c2->SetCheck(true));
    Move(40, 40);
    Down(40, 40);
    // Only code 1 arrives at the press, yet the check has already moved from c2 to c1.
    EXPECT_EQ(Codes(), (std::vector<unsigned>{1})); // checked on the press
    EXPECT_TRUE(c1->GetCheck());
    EXPECT_FALSE(c2->GetCheck());
    Up(40, 40);
    EXPECT_EQ(Codes(), (std::vector<unsigned>{1, 2}));
    Frame();
    // Checked and hovered: the pressed cell with its light outline.
    const std::uint32_t outline = headless->PixelAt(hwnd, r1.left + 1, r1.top + 10);
    // One pixel inside the left edge shows the outline colour, and the centre pixel shows the
    // button's colour.
    EXPECT_EQ(outline & 0xFFFFFF, 0xF5F5F5u);
    const std::uint32_t inside = headless->PixelAt(hwnd, 40, 40);
    EXPECT_EQ(inside & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ButtonTest, SwitchButtonTogglesOnClick) {
    auto* sw = Make<CSwitchButton>(L"CSwitchButton", 3, kButton);
    // The first click checks the switch and reports lParam 1; the second unchecks it and reports
    // lParam 0.
    for (LPARAM want : {1, 0}) {
        Move(50, 30);
        Down(50, 30);
        Up(50, 30);
        EXPECT_EQ(sw->GetCheck(), want == 1);
        EXPECT_EQ(dialog->notifications.back().lParam, want);
    }
}

TEST_F(ButtonTest, TimerButtonClicksItselfAfterItsPeriod) {
    auto* timer = Make<CTimerButton>(L"CTimerButton", 4, kButton, L"Wait");
    timer->SetRun(true);
    // 200 ms before the period nothing has fired. After 400 ms more the period has passed: exactly
    // one code 2 arrives and the timer stops itself.
    Run(CTimerButton::kRunMs - 200);
    EXPECT_TRUE(dialog->notifications.empty());
    Run(400);
    EXPECT_EQ(Codes(), (std::vector<unsigned>{2}));
    EXPECT_FALSE(timer->IsRun());
}

// Image and help buttons show their title in the window's bubble (not a
// platform tooltip) at the edge their mode names, and hide it on leaving.
TEST_F(ButtonTest, BubbleButtonsShowTheTitleInTheWindowsBubble) {
    // The help button's expected anchor uses y 60 + 25 = 85, which is 25 below the button's top.
    const Rect r{40, 60, 80, 100}; // centre y 80; the client starts at (100, 100) on screen
    const Point origin = headless->ClientToScreen(hwnd, {0, 0});
    const struct {
        const char* name;
        const wchar_t* cls;
        int mode;    // CImageButton's bubble mode
        int type;    // the bubble's type
        int placing; // the bubble's placement mode
        Point anchor;
    } cases[] = {
        {"right edge", L"CImageButton", AIRBLADDER_RIGHT, 1, 1, {80, 80}},
        {"left edge", L"CImageButton", AIRBLADDER_LEFT, 2, 2, {40, 80}},
        {"help",
         L"CHelpButton",
         0,
         MAirBladder::kTypeDefault,
         MAirBladder::kModeBelow,
         {40, 60 + 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = Make<MButton>(c.cls, 5, r, L"Record a macro");
        if (auto* image = dynamic_cast<CImageButton*>(button)) {
            image->SetAlrBladderMode(c.mode);
        }
        Move(60, 80);
        Frame();
        MAirBladder* bubble = dialog->GetManager().GetAirBladder();
        ASSERT_NE(bubble, nullptr);
        const HWND own = bubble->GetSafeHwnd();
        EXPECT_TRUE(headless->IsWindowVisible(own));
        EXPECT_EQ(bubble->GetText(), L"Record a macro");
        EXPECT_EQ(bubble->GetType(), c.type);
        EXPECT_EQ(bubble->GetMode(), c.placing);
        const Point anchor{origin.x + c.anchor.x, origin.y + c.anchor.y};
        const Rect at = headless->GetWindowRect(own);
        // Placement 1 puts the bubble's left edge at the anchor and centres it vertically.
        // Placement 2 puts its right edge at the anchor with its top 27 above. The help placement
        // sits at the anchor's y with its left 25 left of the anchor's x.
        if (c.placing == 1) {
            EXPECT_EQ(at.left, anchor.x);
            EXPECT_EQ((at.top + at.bottom) / 2, anchor.y);
        } else if (c.placing == 2) {
            EXPECT_EQ(at.right, anchor.x);
            EXPECT_EQ(at.top, anchor.y - 27);
        } else {
            EXPECT_EQ(at.left, anchor.x - 25);
            EXPECT_EQ(at.top, anchor.y);
        }
        // No platform tooltip may be active with text, so the title appears only in the bubble.
        for (const HeadlessTooltip* tip : headless->Tooltips()) {
            EXPECT_TRUE(tip->GetText().empty() || !tip->IsActive());
        }
        Move(300, 250);
        EXPECT_FALSE(headless->IsWindowVisible(own));
        // Press, leave and release outside: the bubble stays hidden.
        Move(60, 80);
        Down(60, 80);
        Move(300, 250);
        Up(300, 250);
        EXPECT_FALSE(headless->IsWindowVisible(own));
        dialog->GetManager().RemoveControl(button);
    }
}

// Straight from one bubble button to its neighbour: the neighbour's title
// stays, whichever of the two the window asks first.
TEST_F(ButtonTest, TheBubbleGoesStraightToANeighbouringBubbleButton) {
    auto* first = Make<CImageButton>(L"CImageButton", 5, {40, 60, 80, 100}, L"First");
    auto* second = Make<CImageButton>(L"CImageButton", 6, {80, 60, 120, 100}, L"Second");
    first->SetAlrBladderMode(AIRBLADDER_RIGHT);
    second->SetAlrBladderMode(AIRBLADDER_RIGHT);
    // Each pass starts on one button and moves straight onto the other. The first pass starts
    // inside Second at x 100 and moves to First at 60, so First's title must remain.
    for (const auto& [from, to, title] :
         {std::tuple{100, 60, L"First"}, std::tuple{60, 100, L"Second"}}) {
        Move(from, 80);
        Move(to, 80);
        MAirBladder* bubble = dialog->GetManager().GetAirBladder();
        ASSERT_NE(bubble, nullptr);
        EXPECT_TRUE(headless->IsWindowVisible(bubble->GetSafeHwnd())) << title;
        EXPECT_EQ(bubble->GetText(), title);
    }
}

TEST_F(ButtonTest, ImageButtonWithoutModeOrTitleShowsNoBubble) {
    auto* plain = Make<CImageButton>(L"CImageButton", 5, {40, 60, 80, 100}, L"Title");
    auto* untitled = Make<CImageButton>(L"CImageButton", 6, {140, 60, 180, 100}, L"");
    untitled->SetAlrBladderMode(AIRBLADDER_RIGHT);
    Move(60, 80);
    Move(160, 80);
    // Moving to the untitled button moves the hover off plain. The hovered untitled button has a
    // mode but no title, so no bubble is ever created.
    EXPECT_EQ(plain->GetState(), kStateNormal);
    EXPECT_EQ(untitled->GetState(), kStateHover);
    EXPECT_EQ(dialog->GetManager().GetAirBladder(), nullptr);
}

} // namespace
} // namespace VellumUI::Testing

// The vertical tab bar: where the tabs stand (a stack from the top with a
// 1-pixel gap, and on request the last tab at the foot of the bar), where
// their pictures are drawn, and that the pointer finds the tab drawn under
// it.
#include "toolkit/controls/tests/ControlsTest.h"

#include <array>

namespace VellumUI::Testing {
namespace {

class VerticalTabTest : public ControlsTest {
protected:
    static constexpr int kTabs = 4;
    static constexpr int kBarWidth = 78;
    static constexpr int kItemHeight = 70; // a 60-pixel picture 10 below the top
    static constexpr int kFootGap = 2;     // the bottom padding
    static constexpr int kFrameWidth = 64; // the pictures are 3 frames of 64 x 60
    static constexpr int kFrameHeight = 60;
    const Rect kBar{1, 5, 1 + kBarWidth, 300};
    const std::array<const wchar_t*, kTabs> kImages = {
        L"icon/tab_home.png", L"icon/tab_customkey.png", L"icon/tab_macro.png",
        L"icon/tab_config.png"};

    void SetUp() override {
        ControlsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeBar(true));
    }
    // The bar of four tabs, the last at the foot or not (the default).
    void MakeBar(bool foot) {
        if (tab) {
            dialog->GetManager().RemoveControl(tab);
        }
        tab = Make<MTabCtrl>(L"MTabCtrl", 49, kBar);
        tab->SetTabType(TAB_VERTICAL);
        if (foot) {
            tab->SetLastTabAtFoot(true);
        }
        tab->SetTabCtrlWidth(kBarWidth);
        tab->SetItemHeight(kItemHeight, kItemHeight, false);
        tab->SetTopBottomPading(0, kFootGap);
        for (int i = 0; i < kTabs; ++i) {
            MControl* page =
                tab->CreatePanel(L"MTabLayout", 50 + static_cast<unsigned>(i), {80, 5, 400, 300});
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(tab->InsertItem(i, L"Tab " + std::to_wstring(i), kImages[i], page));
        }
        tab->SetSelectItem(0);
        dialog->notifications.clear();
    }
    std::vector<Rect> Rects() const {
        std::vector<Rect> out;
        for (int i = 0; i < kTabs; ++i) {
            out.push_back(tab->GetItemInfo(i)->rect);
        }
        return out;
    }
    static Rect Tab(int top) { return {1, top, 1 + kBarWidth, top + kItemHeight}; }
    // Where tab `index`'s picture is drawn: centred across, 10 below its top.
    Point PictureAt(int index) const {
        const Rect& r = tab->GetItemInfo(index)->rect;
        return {r.left + (r.Width() - kFrameWidth) / 2, r.top + MTabCtrl::kImageTop};
    }
    void ClickAt(Point p) {
        Move(p.x, p.y);
        Down(p.x, p.y);
        Up(p.x, p.y);
    }
    MTabCtrl* tab = nullptr;
};

// The foot tab's top: the bar's bottom less the padding and one tab.
constexpr int kFootTop = 300 - 2 - 70;

TEST_F(VerticalTabTest, ByDefaultEveryTabStacksDownwardWithAOnePixelGap) {
    ASSERT_NO_FATAL_FAILURE(MakeBar(false));
    EXPECT_FALSE(tab->IsLastTabAtFoot());
    struct Case {
        const char* what;
        int hidden; // a tab made invisible first, or -1
        std::vector<Rect> rects;
    };
    const std::vector<Case> cases = {
        {"all shown", -1, {Tab(5), Tab(76), Tab(147), Tab(218)}},
        {"a middle tab hidden", 1, {Tab(5), Rect{}, Tab(76), Tab(147)}},
        {"the last tab hidden", 3, {Tab(5), Tab(76), Tab(147), Rect{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < kTabs; ++i) {
            tab->SetItemVisible(i, i != c.hidden);
        }
        EXPECT_EQ(Rects(), c.rects);
    }
    // The last tab is found where it is drawn, in the stack.
    EXPECT_EQ(tab->PtInTabButton({40, 219}), -1);
    for (int i = 0; i < kTabs; ++i) {
        tab->SetItemVisible(i, true);
    }
    EXPECT_EQ(tab->PtInTabButton({40, 219}), 3);
    EXPECT_EQ(tab->PtInTabButton({40, 295}), -1);
    // Switched on later, the foot takes the last tab at once.
    tab->SetLastTabAtFoot(true);
    EXPECT_EQ(tab->GetItemInfo(3)->rect, Tab(kFootTop));
}

TEST_F(VerticalTabTest, TabsStackFromTheTopAndTheLastStandsAtTheFootWhenAsked) {
    struct Case {
        const char* what;
        int hidden; // a tab made invisible first, or -1
        int footGap;
        std::vector<Rect> rects;
    };
    const std::vector<Case> cases = {
        {"all shown", -1, kFootGap, {Tab(5), Tab(76), Tab(147), Tab(kFootTop)}},
        {"a middle tab hidden", 1, kFootGap, {Tab(5), Rect{}, Tab(76), Tab(kFootTop)}},
        {"the last tab hidden: the one before it goes to the foot",
         3,
         kFootGap,
         {Tab(5), Tab(76), Tab(kFootTop), Rect{}}},
        // A padding that would lift the foot tab into the stack leaves it
        // where the stack puts it.
        {"the foot above the stack", -1, 200, {Tab(5), Tab(76), Tab(147), Tab(218)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tab->SetTopBottomPading(0, c.footGap);
        for (int i = 0; i < kTabs; ++i) {
            tab->SetItemVisible(i, i != c.hidden);
        }
        EXPECT_EQ(Rects(), c.rects);
    }
    // A lone tab stays at the top; a new rect moves the foot tab along.
    for (int i = 1; i < kTabs; ++i) {
        tab->SetItemVisible(i, false);
    }
    EXPECT_EQ(tab->GetItemInfo(0)->rect, Tab(5));
    for (int i = 1; i < kTabs; ++i) {
        tab->SetItemVisible(i, true);
    }
    tab->SetTopBottomPading(0, kFootGap);
    tab->SetControlRect({1, 5, 1 + kBarWidth, 290});
    EXPECT_EQ(tab->GetItemInfo(3)->rect, Tab(kFootTop - 10));
}

TEST_F(VerticalTabTest, EachTabDrawsItsPictureInItsOwnRect) {
    std::vector<ImagePtr> skins;
    for (const wchar_t* file : kImages) {
        skins.push_back(Skin(file));
        ASSERT_TRUE(skins.back());
    }
    Move(40, kFootTop + 30); // hover the foot tab
    Frame();
    // The selected and the hovered tab show the highlighted frame.
    const std::array<int, kTabs> frames = {1, 0, 0, 1};
    for (int i = 0; i < kTabs; ++i) {
        EXPECT_TRUE(ShowsFrame(skins[static_cast<size_t>(i)].get(), frames[i] * kFrameWidth,
                               kFrameWidth, kFrameHeight, PictureAt(i)))
            << "tab " << i;
    }
    Move(40, 222); // between the stack and the foot: no tab
    Frame();
    EXPECT_TRUE(ShowsFrame(skins[3].get(), 0, kFrameWidth, kFrameHeight, PictureAt(3)));
}

TEST_F(VerticalTabTest, ThePointerFindsTheTabDrawnUnderIt) {
    struct Case {
        Point p;
        int tab; // the tab under the point, -1 for none
    };
    const std::vector<Case> cases = {
        {{40, 6}, 0},   {{40, 74}, 0},   {{40, 75}, -1}, // the gap
        {{2, 100}, 1},  {{78, 200}, 2},  {{40, 220}, -1},          {{40, kFootTop}, 3},
        {{40, 297}, 3}, {{40, 299}, -1}, {{40, kFootTop + 35}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tab->PtInTabButton(c.p), c.tab) << c.p.x << "," << c.p.y;
        EXPECT_EQ(tab->PtInRect(c.p), c.tab >= 0) << c.p.x << "," << c.p.y;
    }
    // A click at the middle of each drawn picture selects that tab.
    for (int i : {3, 1, 2, 0}) {
        dialog->notifications.clear();
        const Point at = PictureAt(i);
        ClickAt({at.x + kFrameWidth / 2, at.y + kFrameHeight / 2});
        EXPECT_EQ(tab->GetSelectItem(), i);
        ASSERT_EQ(dialog->notifications.size(), 1u);
        EXPECT_EQ(dialog->notifications[0].wParam, static_cast<WPARAM>(i));
    }
    // A click on the empty bar changes nothing.
    dialog->notifications.clear();
    ClickAt({40, 220});
    EXPECT_EQ(tab->GetSelectItem(), 0);
    EXPECT_TRUE(dialog->notifications.empty());
}

} // namespace
} // namespace VellumUI::Testing

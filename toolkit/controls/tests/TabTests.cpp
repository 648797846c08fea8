// The tab control: layout, selection by click and by call, the pages it
// shows, invisible tabs, what the bar and the pages let through, and the
// frame each tab shows.
#include "toolkit/controls/tests/ControlsTest.h"

namespace VellumUI::Testing {
namespace {

class TabTest : public ControlsTest {
protected:
    static constexpr int kTabs = 3;
    const Rect kTab{0, 0, 400, 300};
    const wchar_t* kImages[kTabs] = {L"icon/tab_home.png", L"icon/tab_light.png",
                                     L"icon/tab_macro.png"};
    void SetUp() override {
        ControlsTest::SetUp();
        tab = Make<MTabCtrl>(L"MTabCtrl", 40, kTab);
        for (int i = 0; i < kTabs; ++i) {
            const unsigned id = 50 + static_cast<unsigned>(i);
            MControl* page = tab->CreatePanel(L"MTabLayout", id, {0, 60, 400, 300});
            ASSERT_NE(page, nullptr);
            pages.push_back(page);
            ASSERT_TRUE(tab->InsertItem(i, L"Tab " + std::to_wstring(i), kImages[i], page));
        }
        tab->SetSelectItem(0);
        dialog->notifications.clear();
    }
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (MControl* p : pages) {
            out.push_back(p->IsVisible());
        }
        return out;
    }
    void ClickAt(int x, int y) {
        Move(x, y);
        Down(x, y);
        Up(x, y);
    }
    MTabCtrl* tab = nullptr;
    std::vector<MControl*> pages;
};

TEST_F(TabTest, TabsTakeTheirWidthAndHeightFromTheFirstPicture) {
    EXPECT_EQ(tab->GetItemWidth(), 64);
    EXPECT_EQ(tab->GetCtrlHeight(), 60);
    for (int i = 0; i < kTabs; ++i) {
        EXPECT_EQ(tab->GetItemInfo(i)->rect, (Rect{64 * i, 0, 64 * (i + 1), 60}));
    }
    // With a minimum, the share of the bar is used between minimum and width.
    tab->SetItemWidth(200, 50, true);
    EXPECT_EQ(tab->GetItemWidth(), 133);
    tab->SetItemWidth(100, 50, true);
    EXPECT_EQ(tab->GetItemWidth(), 100);
    tab->SetItemWidth(100, 150, true);
    EXPECT_EQ(tab->GetItemWidth(), 150);
    EXPECT_EQ(tab->GetItemInfo(2)->rect.left, 300);
}

TEST_F(TabTest, ClickingATabSelectsItAndShowsOnlyItsPage) {
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    ClickAt(64 + 30, 30);
    EXPECT_EQ(tab->GetSelectItem(), 1);
    ASSERT_EQ(dialog->notifications.size(), 1u);
    EXPECT_EQ(dialog->notifications[0].id, 40u);
    EXPECT_EQ(dialog->notifications[0].code, 2u);
    EXPECT_EQ(dialog->notifications[0].wParam, 1u);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    // The current tab again, or an index outside: nothing.
    dialog->notifications.clear();
    ClickAt(64 + 30, 30);
    EXPECT_EQ(tab->SetSelectItem(1), 1);
    EXPECT_EQ(tab->SetSelectItem(7), 1);
    EXPECT_TRUE(dialog->notifications.empty());
    EXPECT_EQ(tab->SetSelectItem(2), 1); // returns the previous one
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
}

TEST_F(TabTest, HoveringATabShowsItsTipAndTheHighlightedFrame) {
    ImagePtr skin = Skin(kImages[2]);
    ASSERT_TRUE(skin);
    Move(128 + 30, 30);
    EXPECT_EQ(tab->GetHoverItem(), 2);
    Frame();
    auto tips = headless->Tooltips();
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips.back()->GetText(), L"Tab 2");
    const Point at{128, MTabCtrl::kImageTop};
    EXPECT_TRUE(ShowsFrame(skin.get(), 64, 64, 60 - MTabCtrl::kImageTop, at));
    Move(300, 30); // the empty part of the bar
    EXPECT_EQ(tab->GetHoverItem(), -1);
    Frame();
    EXPECT_TRUE(ShowsFrame(skin.get(), 0, 64, 60 - MTabCtrl::kImageTop, at));
}

TEST_F(TabTest, InvisibleTabsTakeNoSpaceAndKeepTheSelection) {
    tab->SetSelectItem(1);
    tab->SetItemVisible(1, false);
    EXPECT_EQ(tab->GetSelectItem(), 1);
    EXPECT_TRUE(tab->GetItemInfo(1)->rect.IsEmpty());
    EXPECT_EQ(tab->GetItemInfo(2)->rect.left, 64);
    tab->SetSelectItem(0);
    EXPECT_EQ(tab->SetSelectItem(1), 0); // an invisible tab may be selected
    EXPECT_EQ(tab->GetSelectItem(), 1);
    // Deleting the selected last tab selects the last visible one left
    // (tab 1 is still hidden), and destroys its page.
    tab->SetSelectItem(2);
    tab->DeleteItem(2);
    EXPECT_EQ(tab->GetItemCount(), 2);
    EXPECT_EQ(tab->GetSelectItem(), 0);
    EXPECT_EQ(tab->GetControl(52), nullptr);
    EXPECT_EQ(tab->GetItemInfo(2), nullptr);
    EXPECT_EQ(tab->GetItemID(5), 0);
}

TEST_F(TabTest, EmptyPartsOfTheBarAndOfPagesLetThePointerThrough) {
    auto* page = static_cast<MTabLayout*>(pages[0]);
    MControl* button = page->CreateControl(L"MButton", 60, {20, 100, 120, 140}, L"b", 1, 1);
    ASSERT_NE(button, nullptr);
    struct Case {
        Point p;
        bool tab, page;
    };
    const std::vector<Case> cases = {
        {{30, 30}, true, false},   // on a tab
        {{300, 30}, false, false}, // the bar beyond the tabs
        {{50, 120}, true, true},   // a control on the page
        {{300, 200}, true, false}, // an empty part of the page
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tab->PtInRect(c.p), c.tab) << c.p.x << "," << c.p.y;
        EXPECT_EQ(page->PtInRect(c.p), c.page) << c.p.x << "," << c.p.y;
    }
    // The page's control reports through the tab control.
    ClickAt(50, 120);
    ASSERT_EQ(dialog->notifications.size(), 2u);
    EXPECT_EQ(dialog->notifications[1].id, 60u);
    EXPECT_EQ(dialog->notifications[1].code, 2u);
}

TEST_F(TabTest, AnimatedChangeSlidesAndEnds) {
    tab->EnableAnimateChangeTab(true);
    tab->SetSelectItem(1);
    EXPECT_TRUE(tab->IsAnimating());
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    Run(MTabCtrl::kAnimationStepMs * (MTabCtrl::kAnimationDivisor + 2));
    EXPECT_FALSE(tab->IsAnimating());
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace VellumUI::Testing

// The layout tables and the routing table together, and the window they
// build.
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainRoutes.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/DListBox.h"

#include <set>

namespace Quillon::Testing {
namespace {

using VellumUI::Rect;

// Ids must be unique across all layout tables, not just within one. A non-zero parent must be one
// of the five page ids and must appear in an earlier row, so every page is built before its
// children.
TEST(MainTables, IdsAreUniqueAndParentsArePagesBuiltBefore) {
    std::set<unsigned> seen;
    const std::set<unsigned> pages = {kHomePage, kKeyPage, kMacroPage, kLightPage, kConfigPage};
    for (const LayoutTable& table : AllLayouts()) {
        for (const ControlSpec& row : table.rows()) {
            EXPECT_TRUE(seen.insert(row.id).second) << "id " << row.id << " twice";
            if (row.parent != 0) {
                EXPECT_TRUE(pages.count(row.parent)) << "id " << row.id;
                EXPECT_TRUE(seen.count(row.parent)) << "id " << row.id << " before its page";
            }
        }
    }
}

TEST(MainTables, RoutedIdsExistAndInteractiveControlsAreRouted) {
    for (const Route& route : MainRoutes()) {
        if (route.last == kAnyControl) {
            continue;
        }
        for (unsigned id = route.first; id <= route.last; ++id) {
            EXPECT_NE(FindControlSpec(id), nullptr) << route.name << " routes id " << id;
        }
    }
    for (const LayoutTable& table : AllLayouts()) {
        for (const ControlSpec& row : table.rows()) {
            if (row.role != Role::Interactive) {
                continue;
            }
            bool routed = false;
            for (const Route& route : MainRoutes()) {
                routed = routed || (route.last != kAnyControl && row.id >= route.first &&
                                    row.id <= route.last);
            }
            EXPECT_TRUE(routed) << "interactive id " << row.id << " is not routed";
        }
    }
}

// The notification code as well as the id selects the route. Id 138 goes to the music layer with
// code 2 and to the light page with code 8. Id 242 is routed for code 29 but not for code 2.
TEST(MainTables, RoutesPickTheirHandler) {
    struct Case {
        unsigned id, code;
        const char* handler;
    };
    const Case cases[] = {
        {41, 2, "close"},
        {49, 2, "tab switch"},
        {56, 1, "device selection"},
        {110, 2, "custom colour set"},
        {138, 2, "music layer"},
        {138, 8, "light page"},
        {153, 2, "music level"},
        {72, 5, "light page"},
        {225, 2, "delay field off"},
        {242, 29, "step edited"},
        {246, 2, "language"},
        {251, 2, "firmware update"},
        {300, 1825, "key function"},
    };
    for (const Case& c : cases) {
        // The last two fields of the event are zero because only the id and code take part in the
        // lookup checked here.
        const Route* route = FindRoute({c.id, c.code, 0, 0});
        ASSERT_NE(route, nullptr) << c.id;
        EXPECT_STREQ(route->name, c.handler) << c.id << "/" << c.code;
    }
    for (const ControlEvent& unrouted :
         {ControlEvent{41, 1}, ControlEvent{43, 2}, ControlEvent{242, 2}, ControlEvent{252, 2}}) {
        EXPECT_EQ(FindRoute(unrouted), nullptr) << unrouted.id << "/" << unrouted.code;
    }
}

// A row with parent 0 must hang off the dialog itself, any other row off its page control. Each
// control's starting visibility must equal the row's visible flag.
TEST_F(MainWindowTest, EveryControlExistsInItsPage) {
    for (const LayoutTable& table : AllLayouts()) {
        for (const ControlSpec& row : table.rows()) {
            VellumUI::MControl* control = Control(row.id);
            ASSERT_NE(control, nullptr) << "id " << row.id;
            VellumUI::MObject* parent = row.parent
                                            ? static_cast<VellumUI::MObject*>(Control(row.parent))
                                            : static_cast<VellumUI::MObject*>(dlg.get());
            EXPECT_EQ(control->GetParent(), parent) << "id " << row.id;
            EXPECT_EQ(control->IsVisible(), row.visible) << "id " << row.id;
        }
    }
}

// The profile, effect and macro lists mark their rows with the two-frame
// circle icon.
TEST_F(MainWindowTest, TheListsHaveTheirItemIcon) {
    // 66, 71 and 207 are the profile, effect and macro lists named in the comment above.
    for (unsigned id : {66u, 71u, 207u}) {
        auto* list = dynamic_cast<VellumUI::DListBox*>(Control(id));
        ASSERT_NE(list, nullptr) << id;
        EXPECT_EQ(list->GetImageCount(), 2) << id;
        EXPECT_EQ(list->GetFrameWidth(), 16) << id << ": the 32 pixel strip holds two frames";
    }
}

// Expected rectangles for a 1280 by 720 client. Id 30 fills the client, and id 248 is expected to
// have an all-zero rectangle.
TEST_F(MainWindowTest, PlacesForTheClientSize) {
    struct Case {
        unsigned id;
        Rect rect;
    };
    const Case cases[] = {
        {30, {0, 0, 1280, 720}},     {36, {1, 1, 1279, 50}},      {38, {430, 15, 850, 45}},
        {41, {1230, 20, 1260, 50}},  {42, {1180, 20, 1210, 50}},  {44, {1130, 20, 1160, 50}},
        {49, {1, 60, 79, 710}},      {53, {80, 50, 1279, 719}},   {56, {410, 318, 882, 580}},
        {58, {4, 680, 78, 715}},   {57, {290, 680, 990, 715}},  {62, {180, 60, 210, 90}},
        {66, {80, 100, 320, 719}},   {69, {340, 450, 1279, 719}}, {75, {345, 495, 588, 545}},
        {82, {470, 665, 500, 695}},  {246, {100, 150, 300, 188}}, {250, {100, 415, 300, 453}},
        {251, {100, 470, 300, 508}}, {248, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        VellumUI::MControl* control = Control(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        const Rect& r = control->GetRect();
        // The rectangles are compared as four-element arrays, so one failure shows all four sides
        // at once.
        EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
                  (std::array{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}))
            << "id " << c.id;
    }
}

// The macro step list's headings stand centred over the columns the list
// draws its names, actions and delays in.
TEST_F(MainWindowTest, StepHeadingsStandOverTheStepColumns) {
    using Steps = VellumUI::CRecordList;
    VellumUI::MControl* list = Control(242);
    ASSERT_NE(list, nullptr);
    const int left = list->GetRect().left;
    // Each heading is paired with the column bounds of the step list, measured from the list's
    // left edge.
    const std::pair<unsigned, std::pair<int, int>> headings[] = {
        {239, {0, Steps::kNameRight}},
        {240, {Steps::kActionLeft, Steps::kActionRight}},
        {241, {Steps::kDelayLeft, Steps::kDelayRight}},
    };
    for (const auto& [id, column] : headings) {
        VellumUI::MControl* heading = Control(id);
        ASSERT_NE(heading, nullptr) << id;
        const Rect& r = heading->GetRect();
        // A centred heading has (l + r) / 2 = left + (a + b) / 2. Doubling both sides compares l +
        // r with 2 * left + a + b, which avoids integer halving. For example, with left 340 and a
        // column 0..100, a heading at 340..440 gives 780 on both sides.
        EXPECT_EQ(r.left + r.right, 2 * left + column.first + column.second) << "id " << id;
    }
}

} // namespace
} // namespace Quillon::Testing

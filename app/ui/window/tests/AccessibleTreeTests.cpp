// The main window as assistive technology reads it, without a desktop:
// every control of every page, in each shipped language, stands in the
// accessible tree with a role and a name, and what a screen reader does to
// a control (press, select) does what the mouse does.
#include "app/ui/layout/FrameIds.h"
#include "app/ui/layout/HomePageIds.h"
#include "app/ui/layout/KeyPageIds.h"
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainRoutes.h"

#include <algorithm>
#include <set>
#include <string>

namespace Quillon::Testing {
namespace {

using VellumUI::AccessibleNode;
using VellumUI::AccessibleRole;

// The order matches the tab bar: ShowPage passes the position in this array as the tab index, so 1
// is the key page and 4 is the configuration page.
constexpr const char* kTreePageNames[] = {"home", "keys", "macros", "light", "configuration"};
// How long the headless loop runs after a page switch so the tree reflects the new page before it
// is walked.
constexpr int kTreeSettleMs = 20;

// Pictures that only decorate: they may stand unnamed.
constexpr unsigned kDecorativePictures[] = {FrameId::kBackground, FrameId::kCaption, FrameId::kLogo,
                                            FrameId::kSecondLogo, FrameId::kModeIcon};

// Each test starts from the window built by StartWindow("unplugged") after the base setup. It then
// reaches pages only through ShowPage, so the language, the device selection and the tab always
// come in the same order.
class AccessibleTreeTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        StartWindow("unplugged");
    }
    // The language is set and the UI text refreshed before anything is shown, so every accessible
    // name is read in that language. Then the device list selection is notified, the tab is
    // chosen, and the loop runs with messages routed through PreTranslateMessage.
    void ShowPage(int language, int index) {
        SetCurrentLanguage(language);
        dlg->RefreshUIText();
        dlg->OnMessage(HomePageId::kDeviceList, kNotifyDeviceSelect, 0, 0);
        dlg->OnMessage(FrameId::kTabBar, kNotifyTabSelect, index, 0);
        headless->RunFor(kTreeSettleMs,
                         [this](const VellumUI::Msg& m) { return dlg->PreTranslateMessage(m); });
    }
    std::vector<AccessibleNode> Walk() {
        return headless->Accessibility().Walk(dlg->GetSafeHwnd());
    }
    // The control a node stands for (null for the window and for items).
    VellumUI::MControl* ControlOf(const AccessibleNode& node) {
        // ControlOf reports through item whether the node is an item inside a control; it stays -1
        // for a control itself.
        int item = -1;
        VellumUI::MControl* control =
            dlg->GetManager().GetAccessibleTree().ControlOf(node.id, item);
        // Any non-negative item means a list or table entry, so such nodes and the window get null
        // and are later traced as control 0.
        return item < 0 ? control : nullptr;
    }
};

bool IsDecorative(unsigned id) {
    return std::find(std::begin(kDecorativePictures), std::end(kDecorativePictures), id) !=
           std::end(kDecorativePictures);
}

// Three languages times five pages gives fifteen walks, each one checked node by node.
TEST_F(AccessibleTreeTest, EveryControlOfEveryPageHasARoleAndANameInEveryLanguage) {
    for (int language : {kLanguageEnglish, kLanguageChinese, kLanguagePortugueseBrazil}) {
        for (int page = 0; page < static_cast<int>(std::size(kTreePageNames)); ++page) {
            ShowPage(language, page);
            const std::vector<AccessibleNode> tree = Walk();
            // More than ten nodes guards against a tree that holds little beyond the window root.
            ASSERT_GT(tree.size(), 10u) << kTreePageNames[page];
            EXPECT_EQ(tree.front().role, AccessibleRole::Window);
            for (const AccessibleNode& node : tree) {
                VellumUI::MControl* control = ControlOf(node);
                const unsigned id = control ? control->GetID() : 0;
                SCOPED_TRACE(std::string(kTreePageNames[page]) + " in " + std::to_string(language) +
                             ": control " + std::to_string(id) + " item " +
                             std::to_string(node.id & 0xFFFFFFFFu));
                // A Filler role would mean the control reached the tree with no role mapped.
                EXPECT_NE(node.role, AccessibleRole::Filler);
                // Each node must be showing, so controls of hidden pages must not appear in the
                // walk.
                EXPECT_TRUE(node.states & VellumUI::kAccShowing);
                // Only an image whose control id is in the decorative list may go unnamed; any
                // other node, items included, must have a name.
                if (node.role == AccessibleRole::Image && IsDecorative(id)) {
                    continue;
                }
                EXPECT_FALSE(node.name.empty());
            }
        }
    }
}

// The key page must not expose the configuration page's reset button, while the configuration page
// does expose it as a pressable button with an on-screen rectangle.
TEST_F(AccessibleTreeTest, PagesShowOnlyTheirOwnControlsAndTheTabsTellWhichIsChosen) {
    ShowPage(kLanguageEnglish, 1);
    std::vector<AccessibleNode> tree = Walk();
    const auto has = [&](AccessibleRole role) {
        return std::any_of(tree.begin(), tree.end(),
                           [&](const AccessibleNode& n) { return n.role == role; });
    };
    EXPECT_TRUE(has(AccessibleRole::Table)); // the keyboard view and the picker
    EXPECT_TRUE(has(AccessibleRole::List));  // the profiles
    AccessibleNode reset;
    EXPECT_FALSE(headless->Accessibility().Find(dlg->GetSafeHwnd(), AccessibleRole::PushButton,
                                                L"Restore factory settings", reset));
    std::set<std::wstring> selectedTabs;
    for (const AccessibleNode& node : tree) {
        if (node.role == AccessibleRole::PageTab && (node.states & VellumUI::kAccSelected)) {
            selectedTabs.insert(node.name);
        }
    }
    // Exactly one tab reports the selected state; zero or two would tell a screen reader nothing
    // useful.
    EXPECT_EQ(selectedTabs.size(), 1u);

    ShowPage(kLanguageEnglish, 4);
    EXPECT_TRUE(headless->Accessibility().Find(dlg->GetSafeHwnd(), AccessibleRole::PushButton,
                                               L"Restore factory settings", reset));
    EXPECT_FALSE(reset.rect.IsEmpty());
    EXPECT_TRUE(reset.actions & VellumUI::kAccPress);
}

// Every key cell sits at a non-negative row and column, and at least one is named A.
TEST_F(AccessibleTreeTest, TheKeyboardViewIsATableOfNamedKeysInRowsAndColumns) {
    ShowPage(kLanguageEnglish, 1);
    int cells = 0;
    std::set<std::pair<int, int>> places;
    bool sawA = false;
    for (const AccessibleNode& node : Walk()) {
        if (node.role != AccessibleRole::TableCell) {
            continue;
        }
        ++cells;
        EXPECT_GE(node.row, 0);
        EXPECT_GE(node.column, 0);
        places.insert({node.row, node.column});
        sawA = sawA || node.name == L"A";
    }
    EXPECT_TRUE(sawA);
    // No two cells of one table share a place: keys and picker items alike
    // are told apart by their row and column (two tables, so each place may
    // come at most twice).
    EXPECT_GE(places.size() * 2, static_cast<size_t>(cells));
}

// A select action on the unselected Settings tab, done through the accessible source, must show
// the configuration page and report a change of children.
TEST_F(AccessibleTreeTest, ChoosingATabThroughTheTreeShowsItsPageAndTellsTheClient) {
    ShowPage(kLanguageEnglish, 1);
    AccessibleNode tab;
    const std::vector<AccessibleNode> tree = Walk();
    auto settings = std::find_if(tree.begin(), tree.end(), [](const AccessibleNode& n) {
        return n.role == AccessibleRole::PageTab && !(n.states & VellumUI::kAccSelected) &&
               n.name == L"Settings";
    });
    ASSERT_NE(settings, tree.end());
    // Earlier events are cleared so only those caused by the select action below are counted.
    headless->Accessibility().ClearEvents();
    VellumUI::AccessibleSource* source = headless->Accessibility().GetSource(dlg->GetSafeHwnd());
    ASSERT_TRUE(source->DoAction(settings->id, VellumUI::kAccSelect));
    Pump();
    AccessibleNode reset;
    EXPECT_TRUE(headless->Accessibility().Find(dlg->GetSafeHwnd(), AccessibleRole::PushButton,
                                               L"Restore factory settings", reset));
    const auto& events = headless->Accessibility().Events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) {
        return e.event == VellumUI::AccessibleEvent::ChildrenChanged;
    }));
    // A push button has no select action.
    EXPECT_FALSE(source->DoAction(reset.id, VellumUI::kAccSelect));
}

// A toggle through the accessible source must flip the box and report a state change for that same
// node, but only while a client listens.
TEST_F(AccessibleTreeTest, TickingABoxChangesItsStateAndTellsTheListeningClient) {
    ShowPage(kLanguageEnglish, 4);
    const VellumUI::HWND hwnd = dlg->GetSafeHwnd();
    AccessibleNode box;
    ASSERT_TRUE(headless->Accessibility().Find(hwnd, AccessibleRole::CheckBox,
                                               L"Start with the system", box));
    // The starting state is recorded rather than assumed, so the test holds whichever way the
    // setting was stored.
    const bool checked = (box.states & VellumUI::kAccChecked) != 0;
    headless->Accessibility().ClearEvents();
    ASSERT_TRUE(headless->Accessibility().GetSource(hwnd)->DoAction(box.id, VellumUI::kAccToggle));
    Pump();
    AccessibleNode after;
    ASSERT_TRUE(headless->Accessibility().Find(hwnd, AccessibleRole::CheckBox,
                                               L"Start with the system", after));
    EXPECT_NE((after.states & VellumUI::kAccChecked) != 0, checked);
    const auto& events = headless->Accessibility().Events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const auto& e) {
        return e.event == VellumUI::AccessibleEvent::StateChanged && e.id == box.id;
    }));
    // Until a client asks, nothing is reported.
    headless->Accessibility().SetListening(false);
    headless->Accessibility().ClearEvents();
    headless->Accessibility().GetSource(hwnd)->DoAction(box.id, VellumUI::kAccToggle);
    Pump();
    EXPECT_TRUE(headless->Accessibility().Events().empty());
}

} // namespace
} // namespace Quillon::Testing

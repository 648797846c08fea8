// The main window worked from the keyboard alone, as someone without a
// mouse works it, against the simulated Q400: Tab to a control, arrows to a
// key, Enter. Where the focus stands is read from the accessible tree, as a
// screen reader reads it. A key given another key's function comes out of
// the simulated virtual device as that key.
#include "app/ui/layout/HomePageIds.h"
#include "app/ui/testing/MainWindowRig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace Quillon::Testing {
namespace {

using VellumUI::AccessibleNode;
using VellumUI::AccessibleRole;

// Tab presses that may pass before the control is reached: more than the
// page has controls.
constexpr int kMostTabs = 60;
constexpr int kMostArrows = 40;
constexpr int kTextConnected = 60;
// HID usage 4 is key A on the keyboard; evdev 48 is B on the virtual device.
constexpr const char* kKeyADown = "key 4 down";
constexpr const char* kKeyAUp = "key 4 up";
constexpr const char* kOutB = "key 48 down";

class KeyboardOnlyTest : public MainWindowTest {
protected:
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        fifo = home.Home() / "sim-control";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        env.Set("QUILLON_SIM_CONTROL", fifo.string());
        env.Set("QUILLON_SIM_OUTPUT", Output().string());
        // The program's entry makes the data folder before the window.
        ASSERT_TRUE(EnsureDirectory(GetDataFolder()));
        ASSERT_TRUE(EnsureDirectory(GetDatabaseFolder()));
        StartWindow("wired");
        ASSERT_TRUE(PumpUntil(
            [&] { return TitleOf(Control(HomePageId::kHeading)) == LoadUIText(kTextConnected); }));
    }
    void TearDown() override {
        if (control >= 0) {
            close(control);
        }
        MainWindowTest::TearDown();
    }
    std::filesystem::path Output() const { return home.Home() / "virtual-device.log"; }
    std::string OutputText() const {
        std::ifstream in(Output());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool SimControl(const std::string& line) {
        if (control < 0) {
            control = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        }
        const std::string text = line + "\n";
        return control >= 0 &&
               write(control, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void Press(VellumUI::UINT key) {
        headless->KeyDown(dlg->GetSafeHwnd(), key);
        headless->KeyUp(dlg->GetSafeHwnd(), key);
        Pump();
    }
    std::optional<AccessibleNode> Focused() {
        for (AccessibleNode& node : headless->Accessibility().Walk(dlg->GetSafeHwnd())) {
            if (node.id != VellumUI::kAccessibleRoot && (node.states & VellumUI::kAccFocused)) {
                return node;
            }
        }
        return std::nullopt;
    }
    // Tab until the focus is on the control with the role and name; on
    // failure, the names the focus met on the way.
    ::testing::AssertionResult TabTo(AccessibleRole role, const std::wstring& name) {
        std::string met;
        for (int i = 0; i < kMostTabs; ++i) {
            Press(VellumUI::VK_TAB);
            const auto focus = Focused();
            if (focus && focus->role == role && focus->name == name) {
                return ::testing::AssertionSuccess();
            }
            met += (focus ? Common::WideToUtf8(focus->name) : std::string("(none)")) + "; ";
        }
        return ::testing::AssertionFailure() << "the focus met " << met;
    }
    // Arrows toward the cell named `name` of the focused table, by where it
    // stands, until the focus is on it.
    bool ArrowTo(const std::wstring& name) {
        // The first arrow puts the keyboard on a cell of the table.
        Press(VellumUI::VK_RIGHT);
        for (int i = 0; i < kMostArrows; ++i) {
            const auto focus = Focused();
            if (!focus || focus->role != AccessibleRole::TableCell) {
                return false;
            }
            if (focus->name == name) {
                return true;
            }
            AccessibleNode target;
            bool found = false;
            for (AccessibleNode& node : headless->Accessibility().Walk(dlg->GetSafeHwnd())) {
                if (node.parent == focus->parent && node.name == name) {
                    target = node;
                    found = true;
                }
            }
            if (!found) {
                return false;
            }
            if (target.row != focus->row) {
                Press(target.row < focus->row ? VellumUI::VK_UP : VellumUI::VK_DOWN);
            } else {
                Press(target.column < focus->column ? VellumUI::VK_LEFT : VellumUI::VK_RIGHT);
            }
        }
        return false;
    }
    bool PressAndSee(const std::string& expected) {
        const std::size_t before = OutputText().size();
        if (!SimControl(kKeyADown) || !SimControl(kKeyAUp)) {
            return false;
        }
        return PumpUntil([&] {
            const std::string text = OutputText();
            return text.size() > before && text.find(expected, before) != std::string::npos;
        });
    }

    std::filesystem::path fifo;
    int control = -1;
};

TEST_F(KeyboardOnlyTest, TabArrowsAndEnterGiveKeyATheFunctionOfB) {
    // With the keyboard connected the window opens on its key page.
    ASSERT_TRUE(TabTo(AccessibleRole::PushButton, L"New profile"));
    Press(VellumUI::VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return session->IsIdle(); }));

    ASSERT_TRUE(TabTo(AccessibleRole::Table, L"Keyboard"));
    ASSERT_TRUE(ArrowTo(L"A"));
    EXPECT_TRUE(dlg->GetManager().IsFocusRingShown());
    Press(VellumUI::VK_RETURN);

    ASSERT_TRUE(TabTo(AccessibleRole::Table, L"Key functions"));
    ASSERT_TRUE(ArrowTo(L"B"));
    Press(VellumUI::VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return session->IsIdle(); }));

    EXPECT_TRUE(PressAndSee(kOutB)) << OutputText();
}

TEST_F(KeyboardOnlyTest, ArrowsMoveOnlyInTheFocusedControl) {
    // The list's focus stands on its chosen row.
    ASSERT_TRUE(TabTo(AccessibleRole::ListItem, L"Profile 1"));
    const auto before = Focused();
    ASSERT_TRUE(before);
    // Neither the keyboard view nor the picker beside the list takes them.
    Press(VellumUI::VK_RIGHT);
    Press(VellumUI::VK_LEFT);
    const auto after = Focused();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->id, before->id);
    EXPECT_EQ(after->role, AccessibleRole::ListItem);
    // Down chooses the next profile, as a click on it would.
    Press(VellumUI::VK_DOWN);
    const auto next = Focused();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->role, AccessibleRole::ListItem);
    EXPECT_NE(next->name, before->name);
    EXPECT_TRUE(next->states & VellumUI::kAccSelected);
}

TEST_F(KeyboardOnlyTest, ShiftTabVisitsTheSameControlsBackwards) {
    std::vector<VellumUI::AccessibleId> forward;
    for (int i = 0; i < kMostTabs; ++i) {
        Press(VellumUI::VK_TAB);
        const auto focus = Focused();
        ASSERT_TRUE(focus);
        if (!forward.empty() && focus->id == forward.front()) {
            break;
        }
        forward.push_back(focus->id);
    }
    ASSERT_GE(forward.size(), 8u); // buttons, tabs, list, keyboard, picker
    std::vector<VellumUI::AccessibleId> backward;
    headless->KeyDown(dlg->GetSafeHwnd(), VellumUI::VK_SHIFT);
    for (size_t i = 0; i < forward.size(); ++i) {
        Press(VellumUI::VK_TAB);
        backward.push_back(Focused()->id);
    }
    headless->KeyUp(dlg->GetSafeHwnd(), VellumUI::VK_SHIFT);
    // The focus stood on the first again: backwards it meets the last, ...,
    // the first.
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
}

} // namespace
} // namespace Quillon::Testing

// The combo box: its item list, where its drop-down opens, and choosing by
// mouse, wheel and keys; closing without a choice; disabled boxes.
#include "toolkit/controls/tests/ControlsTest.h"

#include "toolkit/platform/Messages.h"

namespace VellumUI::Testing {
namespace {

// Builds a combo box with id 70 at kCombo, opens its drop-down by clicking, and remembers the
// popup window and its list for clicks sent straight to the popup.
class ComboTest : public ControlsTest {
protected:
    const Rect kCombo{20, 20, 220, 58};
    // Item i is named "Item i" with data 100 + i; enabled is passed through as the creation flag.
    MComboBox* AddCombo(int items, int enabled = 1) {
        auto* combo = Make<MComboBox>(L"MComboBox", 70, kCombo, L"", 1, enabled);
        for (int i = 0; i < items; ++i) {
            combo->AddItem(L"Item " + std::to_wstring(i), 100 + static_cast<std::uint32_t>(i));
        }
        return combo;
    }
    // The click at (60, 40) is inside kCombo. The ASSERTs here stop only this helper, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    void Open(MComboBox* combo) {
        Move(60, 40);
        Down(60, 40);
        Up(60, 40);
        ASSERT_TRUE(combo->IsPopupOpen());
        ASSERT_NE(combo->GetPopup(), nullptr);
        popup = combo->GetPopup()->GetSafeHwnd();
        list = combo->GetPopup()->GetList();
        ASSERT_NE(list, nullptr);
    }
    // Client coordinates of the popup for the middle of row `row` as shown.
    Point RowPoint(int row) const {
        const Rect r = list->GetRect();
        const int offset = list->GetScrollOffset().y;
        // A row's top is the list's top plus row × kRowHeight, less the scroll offset, so a
        // scrolled list is still hit where the row shows; +15 is half the 30-pixel rows in the
        // placement cases.
        return {r.left + 20, r.top + row * CComboBoxList::kRowHeight - offset + 15};
    }
    // The events go to the popup window, not the dialog, and are given in its client coordinates.
    void ClickPopup(Point p) {
        headless->MouseMove(popup, p.x, p.y);
        headless->LButtonDown(popup, p.x, p.y);
        headless->LButtonUp(popup, p.x, p.y);
        Pump();
    }
    HWND popup = kNoWindow;
    CComboBoxList* list = nullptr;
};

TEST_F(ComboTest, PopupPlacement) {
    const Rect work{0, 0, 1920, 1040};
    const Rect control{100, 100, 300, 138};
    struct Case {
        int items;
        Rect control;
        Rect want;
    };
    // Height is rows × 30 + 12, at most five rows, so eight items give 162 and none gives 12.
    // Below the control the drop-down is inset 4 on each side (104 to 294) and starts 2 below the
    // bottom edge (140). In the last case, 1038 + 2 + 102 would pass the work area's 1040, so it
    // opens upward: bottom at the control's top 1000, top at 1000 − 102 = 898, and full control
    // width.
    const std::vector<Case> cases = {
        {3, control, {104, 140, 294, 242}},                 // 3 × 30 + 12 = 102 high
        {8, control, {104, 140, 294, 302}},                 // five rows: 162
        {0, control, {104, 140, 294, 152}},                 // empty: 12
        {3, {100, 1000, 300, 1038}, {100, 898, 300, 1000}}, // near the bottom: upward
    };
    for (const auto& c : cases) {
        // The item count is streamed so a failure names its case.
        EXPECT_EQ(MComboBox::PopupRect(c.control, c.items, work), c.want) << c.items;
    }
}

TEST_F(ComboTest, ItemListOperations) {
    MComboBox* combo = AddCombo(0);
    EXPECT_EQ(combo->InsertItem(0, L"a", 1), 0); // an empty list appends
    // Index 3 in a one-item list is out of range, giving -1.
    EXPECT_EQ(combo->InsertItem(3, L"x", 9), -1);
    EXPECT_EQ(combo->AddItem(L"c", 3), 1);
    EXPECT_EQ(combo->InsertItem(1, L"b", 2), 2);
    // b sits at index 1, so the list is now a, b, c.
    EXPECT_EQ(combo->GetItemText(1), L"b");
    EXPECT_TRUE(combo->SetCurSel(2));
    EXPECT_EQ(combo->GetTitle(), L"c");
    EXPECT_FALSE(combo->SetCurSel(3));
    // Renaming the selected item updates the title along with it.
    EXPECT_TRUE(combo->SetItemText(2, L"C"));
    EXPECT_EQ(combo->GetTitle(), L"C");
    EXPECT_EQ(combo->GetCurData(), 3u);
    // FindData(2) returns b's index; SelectData(1) then selects a, and the failing SelectData(42)
    // leaves that selection at 0.
    EXPECT_EQ(combo->FindData(2), 1);
    EXPECT_TRUE(combo->SelectData(1));
    EXPECT_FALSE(combo->SelectData(42));
    EXPECT_EQ(combo->GetCurSel(), 0);
    // An index past the end reads as data 0 and cannot be set.
    EXPECT_EQ(combo->GetItemData(7), 0u);
    EXPECT_FALSE(combo->SetItemData(7, 1));
    // Deleting the selected item clears both the selection and the title.
    EXPECT_TRUE(combo->DeleteItem(0));
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetTitle(), L"");
    combo->DelAllItems();
    EXPECT_EQ(combo->GetItemCount(), 0);
    // None of these calls from code sends a notification.
    EXPECT_TRUE(dialog->notifications.empty());
}

TEST_F(ComboTest, ClickingARowChoosesItAndClosesTheDropDown) {
    MComboBox* combo = AddCombo(3);
    // In the second round item 1 is already selected, so the round checks that choosing it again
    // is still reported.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(Open(combo));
        EXPECT_EQ(headless->GetWindowText(popup), L"ComboWnd");
        // Three rows of 30 plus 12 give 102.
        EXPECT_EQ(headless->GetWindowRect(popup).Height(), 102);
        EXPECT_EQ(list->GetItemCount(), 3);
        EXPECT_FALSE(list->IsScrollVisible());
        // Cleared so that only the choice itself is counted below.
        dialog->notifications.clear();
        ClickPopup(RowPoint(1));
        Pump();
        EXPECT_EQ(combo->GetCurSel(), 1);
        EXPECT_EQ(combo->GetTitle(), L"Item 1");
        // Choosing the selected item again still reports it.
        ASSERT_EQ(dialog->notifications.size(), 1u) << "round " << round;
        EXPECT_EQ(dialog->notifications[0].id, 70u);
        // Code 2, with the chosen index in wParam.
        EXPECT_EQ(dialog->notifications[0].code, 2u);
        EXPECT_EQ(dialog->notifications[0].wParam, 1u);
        EXPECT_FALSE(combo->IsPopupOpen());
        // Closing destroys the popup window rather than hiding it.
        EXPECT_FALSE(headless->IsWindow(popup));
    }
}

TEST_F(ComboTest, WheelScrollsALongListAndKeysChoose) {
    MComboBox* combo = AddCombo(8);
    ASSERT_NO_FATAL_FAILURE(Open(combo));
    // Eight items show only five rows (162 high), so the list needs its scroll bar.
    EXPECT_EQ(headless->GetWindowRect(popup).Height(), 162);
    ASSERT_TRUE(list->IsScrollVisible());
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    const Point p = RowPoint(1);
    for (int i = 0; i < 5; ++i) {
        // Five notches downward with the pointer over row 1.
        headless->Wheel(popup, -120, p.x, p.y); // toward the user: down
    }
    Pump();
    EXPECT_GT(list->GetFirstVisibleRow(), 0);
    EXPECT_EQ(list->GetLastVisibleRow(), 7);
    // RowPoint subtracts the scroll offset, so this hits row 7 where it now shows.
    ClickPopup(RowPoint(7));
    EXPECT_EQ(combo->GetCurSel(), 7);

    ASSERT_NO_FATAL_FAILURE(Open(combo));
    // Ending on row 1 after three downs and one up means the keyboard hover starts before row 0 on
    // opening, not on the selected row 7.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}) {
        headless->KeyDown(popup, key);
        headless->KeyUp(popup, key);
    }
    Pump();
    EXPECT_EQ(list->GetHoverRow(), 1);
    // Return chooses the hovered row and closes the drop-down.
    headless->KeyDown(popup, VK_RETURN);
    headless->KeyUp(popup, VK_RETURN);
    Pump();
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_FALSE(combo->IsPopupOpen());
}

// Pressing on row 0 and releasing anywhere else, even outside the drop-down, still chooses row 0
// and sends one click notification.
TEST_F(ComboTest, AReleaseAwayFromThePressedRowStillChoosesIt) {
    enum Where { OtherRow, ListMargin, OutsideTheDropDown };
    const struct {
        const char* name;
        Where where;
    } cases[] = {
        {"another row", OtherRow},
        {"the list's margin", ListMargin},
        {"outside the drop-down", OutsideTheDropDown},
    };
    MComboBox* combo = AddCombo(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Open(combo));
        dialog->notifications.clear();
        const Point press = RowPoint(0);
        // The margin point is 2 pixels left of the list inside the popup; (-50, 250) lies left of
        // the popup itself.
        const Point release = c.where == OtherRow     ? RowPoint(2)
                              : c.where == ListMargin ? Point{list->GetRect().left - 2, 3}
                                                      : Point{-50, 250};
        headless->MouseMove(popup, press.x, press.y);
        headless->LButtonDown(popup, press.x, press.y);
        // MK_LBUTTON marks the move as a drag with the button still held.
        headless->MouseMove(popup, release.x, release.y, MK_LBUTTON);
        headless->LButtonUp(popup, release.x, release.y);
        Pump();
        EXPECT_EQ(combo->GetCurSel(), 0);
        const auto chosen = dialog->With(kNotifyClick);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].wParam, 0u);
        EXPECT_FALSE(combo->IsPopupOpen());
        EXPECT_FALSE(headless->IsWindow(popup));
        // Reset so that each case's check of selection 0 comes from its own release.
        combo->SetCurSel(-1);
    }
}

TEST_F(ComboTest, APressOutsideClosesWithoutAChoice) {
    MComboBox* combo = AddCombo(3);
    combo->SetCurSel(2);
    ASSERT_NO_FATAL_FAILURE(Open(combo));
    dialog->notifications.clear();
    // No move first: the popup receives the press at a point outside itself and closes without
    // changing the selection.
    headless->LButtonDown(popup, -50, 250); // captured: a press on the dialog below
    headless->LButtonUp(popup, -50, 250);
    Pump();
    EXPECT_FALSE(combo->IsPopupOpen());
    EXPECT_FALSE(headless->IsWindow(popup));
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_TRUE(dialog->With(kNotifyClick).empty());
    // Opening again replaces the old drop-down object.
    ASSERT_NO_FATAL_FAILURE(Open(combo));
}

TEST_F(ComboTest, DisabledComboNeverOpens) {
    // An enabled flag of 0 creates the combo disabled, and clicking it creates no popup at all.
    MComboBox* combo = AddCombo(3, 0);
    Move(60, 40);
    Down(60, 40);
    Up(60, 40);
    EXPECT_FALSE(combo->IsPopupOpen());
    EXPECT_EQ(combo->GetPopup(), nullptr);
    EXPECT_EQ(combo->GetState(), kStateDisabled);
}

TEST_F(ComboTest, OpenComboShowsThePressedFrame) {
    ImagePtr skin = Skin(L"img_combobox.png");
    ASSERT_TRUE(skin);
    MComboBox* combo = AddCombo(2);
    // The skin is split into four frames side by side, each GetFrameWidth() wide.
    ASSERT_TRUE(combo->SetImage(L"img_combobox.png", 4));
    const int w = combo->GetFrameWidth();
    // The left margin of the frame is drawn unscaled: compare that strip.
    constexpr int kLeft = 10;
    Frame();
    // At rest the combo shows frame 0.
    EXPECT_TRUE(ShowsFrame(skin.get(), 0, kLeft, kCombo.Height(), {kCombo.left, kCombo.top}));
    ASSERT_NO_FATAL_FAILURE(Open(combo));
    // The pointer moves off the combo, so the open state alone selects frame 2, the third frame.
    Move(300, 250);
    Frame();
    EXPECT_TRUE(ShowsFrame(skin.get(), 2 * w, kLeft, kCombo.Height(), {kCombo.left, kCombo.top}));
}

} // namespace
} // namespace VellumUI::Testing

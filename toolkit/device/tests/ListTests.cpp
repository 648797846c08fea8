// The editable list box and the macro step list: scrolling as rows are
// added, index rules, presses and right-clicks, and the in-place editors
// committing, cancelling and refusing input.
#include "toolkit/device/tests/DeviceTestSupport.h"

#include "toolkit/device/CRecordList.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/platform/Messages.h"

namespace VellumUI::Testing {
namespace {

constexpr unsigned kListId = 302;

class ListTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        page = static_cast<MPanel*>(
            dialog->CreateControl(L"TestPage", 50, {0, 0, 1000, 420}, L"", 1, 1));
        ASSERT_NE(page, nullptr);
    }
    template <typename T> T* MakeList(int rowsShown, int itemHeight) {
        auto* list = dynamic_cast<T*>(page->CreateControl(
            T::kClassName, kListId, {40, 20, 540, 20 + rowsShown * itemHeight}, L"", 1, 1));
        return list;
    }
    Point RowPoint(const ListBoxBase& list, int row, int x = 60) const {
        const Rect r = list.GetRowWindowRect(row);
        return {r.left + x, (r.top + r.bottom) / 2};
    }
    std::vector<Notification> From(unsigned code) const {
        std::vector<Notification> out;
        for (const Notification& n : dialog->With(code)) {
            if (n.id == kListId) {
                out.push_back(n);
            }
        }
        return out;
    }
    HeadlessTextEntry* Entry() const {
        auto entries = headless->TextEntries();
        return entries.empty() ? nullptr : entries.back();
    }
    MPanel* page = nullptr;
};

// Ten rows exactly fill a list made ten rows tall, so the bar stays hidden; each of rows 10 to 19
// overflows it, and the three-argument AddString returns the new row's index.
TEST_F(ListTest, TheTwentiethRowShowsTheBarAndScrollsIntoView) {
    auto* list = MakeList<DListBox>(10, DListBox::kDefaultItemHeight);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 10; ++i) {
        list->AddString(L"Profile " + std::to_wstring(i), 0);
    }
    EXPECT_FALSE(list->IsScrollBarShown());
    for (int i = 10; i < 20; ++i) {
        EXPECT_EQ(
            list->AddString(L"Profile " + std::to_wstring(i), static_cast<std::uint32_t>(i), 0), i);
    }
    // The frame lays the list out; only then are the bar and the row rectangles checked, and the
    // view has followed the added rows down to row 19.
    Frame();
    EXPECT_TRUE(list->IsScrollBarShown());
    const Rect last = list->GetRowWindowRect(19);
    EXPECT_FALSE(last.IsEmpty());
    EXPECT_TRUE(list->GetRect().ContainsRect(last));
    // A row scrolled out of view has an empty window rectangle rather than one outside the list.
    EXPECT_TRUE(list->GetRowWindowRect(0).IsEmpty());
    EXPECT_EQ(list->RowAt(RowPoint(*list, 19)), 19);

    // Ten lines of 10 pixels a notch: four notches back to the top; all
    // rows fitting, the wheel is not taken.
    for (int i = 0; i < 4; ++i) {
        // Each call is one notch of 120, turned inside the list's top part.
        headless->Wheel(hwnd, 120, list->GetRect().left + 60, list->GetRect().top + 60);
        Pump();
    }
    EXPECT_FALSE(list->GetRowWindowRect(0).IsEmpty());
    // With every row removed nothing overflows, so the bar hides and a scroll request is turned
    // down.
    list->DeleteAllItems();
    EXPECT_FALSE(list->IsScrollBarShown());
    EXPECT_FALSE(list->OnControlScroll(1, 1, {100, 100}));
}

// Twelve rows in a list six rows tall leave it scrolled; the selection on row 9 and the pointer
// over row 10 put highlights where the repainted parts fall.
TEST_F(ListTest, PartsOfAScrolledListRepaintAsTheWholeList) {
    auto* list = MakeList<DListBox>(6, DListBox::kDefaultItemHeight);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 12; ++i) {
        list->AddString(L"Profile " + std::to_wstring(i), 0);
    }
    list->SetCurSel(9);
    headless->MouseMove(hwnd, RowPoint(*list, 10).x, RowPoint(*list, 10).y);
    Pump();
    Frame();
    const Rect row = list->GetRowWindowRect(10);
    const Rect box = list->GetRect();
    // The parts overlap row 10 and the row below it, cross both side edges in a thin band, and run
    // the full page height over the right edge.
    EXPECT_TRUE(PartsRepaintAsTheWhole({
        {row.left + 5, row.top + 3, row.left + 80, row.bottom + 6},
        {box.left - 4, box.top + 30, box.right + 4, box.top + 33},
        {box.right - 30, 0, box.right + 10, 420},
    }));
}

// Cases run in order on one list, each seeing the rows the one before left, starting from a, b and
// c.
TEST_F(ListTest, IndexRulesOfTheListBox) {
    auto* list = MakeList<DListBox>(10, DListBox::kDefaultItemHeight);
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        list->AddString(name, 0);
    }
    EXPECT_EQ(list->InsertString(0, L"first", 0, 7), 3); // the last index, not 0
    EXPECT_EQ(list->GetItemText(0), L"first");
    // With four rows an index of 9 is past the end and is refused with -1.
    EXPECT_EQ(list->InsertString(9, L"bad", 0, 0), -1);
    // An index of -1 appends: the fifth row, index 4.
    EXPECT_EQ(list->InsertString(-1, L"end", 0, 8), 4);
    EXPECT_EQ(list->GetItemText(4), L"end");
    EXPECT_EQ(list->FindItemData(8), 4);
    EXPECT_EQ(list->FindString(L"c"), 3);
    // FindString compares case and all: "C" does not match "c".
    EXPECT_EQ(list->FindString(L"C"), -1);
    // SetCurData selects the row holding that data and returns its index; data no row holds
    // returns -1 and leaves the selection on row 0.
    EXPECT_EQ(list->SetCurData(7), 0);
    EXPECT_EQ(list->GetCurData(), 7u);
    EXPECT_EQ(list->SetCurData(99), -1);
    EXPECT_EQ(list->GetCurSel(), 0);
    // SetCurSel refuses a row past the end but takes -1, which clears the selection.
    EXPECT_FALSE(list->SetCurSel(5));
    EXPECT_TRUE(list->SetCurSel(-1));
    // Five rows run 0 to 4, so deleting row 5 fails.
    EXPECT_FALSE(list->DeleteItem(5));
    list->SetCurSel(2);
    EXPECT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(list->GetCurSel(), -1); // every deletion clears the selection
    // Reads out of range give empty text and zero data rather than failing.
    EXPECT_EQ(list->GetItemText(17), L"");
    EXPECT_EQ(list->GetItemData(-3), 0u);
}

// A left click reports a down with the row in wParam, then an up, and selects that row.
TEST_F(ListTest, ListBoxPressesAndARightClickBelowTheRows) {
    auto* list = MakeList<DListBox>(10, DListBox::kDefaultItemHeight);
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        list->AddString(name, 0);
    }
    Frame();
    const Point b = RowPoint(*list, 1);
    headless->Click(hwnd, b.x, b.y);
    Pump();
    ASSERT_EQ(From(DListBox::kNotifyRowDown).size(), 1u);
    EXPECT_EQ(From(DListBox::kNotifyRowDown)[0].wParam, 1u);
    ASSERT_EQ(From(DListBox::kNotifyRowUp).size(), 1u);
    EXPECT_EQ(list->GetCurSel(), 1);

    // Ten pixels above the bottom of a list ten rows tall that holds three rows lies below every
    // row.
    const Point below{b.x, list->GetRect().bottom - 10};
    headless->MouseMove(hwnd, below.x, below.y);
    headless->RButtonDown(hwnd, below.x, below.y);
    headless->RButtonUp(hwnd, below.x, below.y);
    Pump();
    ASSERT_EQ(From(DListBox::kNotifyRowRight).size(), 1u);
    // A right-click off the rows still reports, with all 32 bits of wParam set, and clears the
    // selection.
    EXPECT_EQ(From(DListBox::kNotifyRowRight)[0].wParam, 0xFFFFFFFFu);
    EXPECT_EQ(list->GetCurSel(), -1);
}

// How an edit ends.
enum class End { Enter, FocusLost, Escape, WheelScroll };

// Ends the edit in `entry` the user's way; `at` is where the wheel turns.
void EndEdit(HeadlessPlatform& headless, HWND hwnd, HeadlessTextEntry& entry, End end, Point at) {
    // Enter and focus loss act on the entry itself; Escape goes to the window as a key press and
    // release; the wheel turns at `at`.
    switch (end) {
    case End::Enter:
        entry.PressEnter();
        break;
    case End::FocusLost:
        entry.LoseFocus();
        break;
    case End::Escape:
        headless.KeyDown(hwnd, VK_ESCAPE);
        headless.KeyUp(hwnd, VK_ESCAPE);
        break;
    case End::WheelScroll:
        headless.Wheel(hwnd, 120, at.x, at.y);
        break;
    }
    // Pumping lets the list handle what the ending sent before the caller checks the row and the
    // reports.
    headless.Pump();
}

// The cases run in order on row 1, so each starts from the name the last one left: the third types
// "Play" over "Play" and changes nothing, and the entry keeps ten of the fourteen letters typed in
// the last.
TEST_F(ListTest, RenamingCommitsOnEnterAndFocusLossAndCancelsOnEscape) {
    auto* list = MakeList<DListBox>(3, DListBox::kDefaultItemHeight);
    list->EnableShowEdit(true);
    for (const wchar_t* name : {L"Work", L"Games", L"Music"}) {
        list->AddString(name, 0);
    }
    Frame();
    struct Case {
        End end;
        std::wstring typed;
        std::wstring expected;
        bool reported;
    };
    const Case cases[] = {
        {End::Enter, L"Gaming", L"Gaming", true},
        {End::FocusLost, L"Play", L"Play", true},
        {End::Enter, L"Play", L"Play", false},                // the same text: nothing
        {End::Escape, L"Dropped", L"Play", false},            // cancelled
        {End::Enter, L"ABCDEFGHIJKLMN", L"ABCDEFGHIJ", true}, // ten characters
    };
    for (const Case& c : cases) {
        // ShowEdit edits the selected row, so row 1 is selected first; GetEditIndex then reports
        // it.
        list->SetCurSel(1);
        list->ShowEdit();
        HeadlessTextEntry* entry = Entry();
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->IsVisible());
        EXPECT_EQ(entry->GetText(), list->GetItemText(1));
        EXPECT_EQ(entry->GetStyle().limit, DListBox::kNameLimit);
        // The editor starts at the same inset from the list's left as the row text.
        EXPECT_EQ(entry->GetRect().left, list->GetRect().left + DListBox::kTextLeft);
        EXPECT_EQ(list->GetEditIndex(), 1);
        // The entry opens holding the row's name; clearing it makes Type leave exactly the case's
        // text.
        entry->SetText(L"");
        entry->Type(c.typed);
        // Counting beforehand means only this case's report is weighed.
        const size_t before = From(ListBoxBase::kNotifyEditDone).size();
        EndEdit(*headless, hwnd, *entry, c.end, {});
        EXPECT_FALSE(entry->IsVisible()) << c.typed;
        EXPECT_EQ(list->GetEditIndex(), -1);
        EXPECT_EQ(list->GetItemText(1), c.expected);
        const auto done = From(ListBoxBase::kNotifyEditDone);
        ASSERT_EQ(done.size(), before + (c.reported ? 1 : 0)) << c.typed;
        if (c.reported) {
            // A rename report carries the row in lParam and zero in wParam.
            EXPECT_EQ(done.back().lParam, 1);
            EXPECT_EQ(done.back().wParam, 0u);
        }
    }
    // Without editing enabled nothing opens.
    list->EnableShowEdit(false);
    // The entry the cases created is still there to check, and it stays hidden.
    list->ShowEdit();
    EXPECT_FALSE(Entry()->IsVisible());
}

// Eight steps alternating down and up in a list four rows tall; UpdateDelayTime changes the last
// step's delay and returns true.
TEST_F(ListTest, DelayEditorOpensOnTheDelayColumnTakesDigitsAndCommits) {
    auto* list = MakeList<CRecordList>(4, CRecordList::kDefaultItemHeight);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 8; ++i) {
        list->AddString(L"A", i % 2 ? CRecordList::kActionUp : CRecordList::kActionDown, 4, 50);
    }
    EXPECT_TRUE(list->UpdateDelayTime(120));
    EXPECT_EQ(list->GetRecordItems().back().delay, 120);
    Frame();
    // The view is at the end: the last four rows show.
    const int row = 6;
    struct Case {
        End end;
        std::wstring typed;
        int expected;
        bool reported;
    };
    // Cases run in order on row 6, each starting from the delay the last left, so the second types
    // the value already held.
    const Case cases[] = {
        {End::Enter, L"123456", 12345, true}, // the sixth digit is refused
        {End::Enter, L"12345", 12345, false}, // unchanged: nothing reported
        {End::Enter, L"4x2", 42, true},       // letters are refused
        {End::FocusLost, L"", CRecordList::kEmptyDelay, true},
        {End::WheelScroll, L"77", 77, true}, // the wheel commits first
    };
    for (const Case& c : cases) {
        // Ten pixels into the delay column of row 6.
        const Point p = RowPoint(*list, row, CRecordList::kDelayLeft + 10);
        headless->MouseMove(hwnd, p.x, p.y);
        headless->LButtonDown(hwnd, p.x, p.y);
        headless->LButtonUp(hwnd, p.x, p.y);
        Pump();
        HeadlessTextEntry* entry = Entry();
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->IsVisible());
        EXPECT_TRUE(entry->GetStyle().digitsOnly);
        // The editor opens holding the step's delay as decimal digits.
        EXPECT_EQ(entry->GetText(), std::to_wstring(list->GetRecordItems()[row].delay));
        // The press itself is reported with the row in wParam before any edit ends.
        EXPECT_EQ(From(CRecordList::kNotifyPress).back().wParam, static_cast<WPARAM>(row));
        entry->SetText(L"");
        entry->Type(c.typed);
        const size_t before = From(ListBoxBase::kNotifyEditDone).size();
        EndEdit(*headless, hwnd, *entry, c.end, p);
        EXPECT_FALSE(entry->IsVisible());
        EXPECT_EQ(list->GetRecordItems()[row].delay, c.expected) << c.typed;
        const auto done = From(ListBoxBase::kNotifyEditDone);
        ASSERT_EQ(done.size(), before + (c.reported ? 1 : 0)) << c.typed;
        if (c.reported) {
            EXPECT_EQ(done.back().lParam, row);
        }
        // The selection and the vertical scroll are reset between cases, so each press starts from
        // the same state; the wheel case moves the view.
        list->SetCurSel(-1);
        list->GetVerticalScroll()->SetScrollFinalPos();
    }
    // A press on the name column opens nothing; a right-click on a row
    // reports it, between rows nothing.
    const Point name = RowPoint(*list, 5, 40);
    headless->Click(hwnd, name.x, name.y);
    Pump();
    EXPECT_FALSE(Entry()->IsVisible());
    headless->RButtonDown(hwnd, name.x, name.y);
    headless->RButtonUp(hwnd, name.x, name.y);
    Pump();
    EXPECT_EQ(From(CRecordList::kNotifyRowRight).back().wParam, 5u);
    // A list with no steps has no last step to change, so UpdateDelayTime returns false.
    CRecordList empty;
    EXPECT_FALSE(empty.UpdateDelayTime(5));
}

// Opens the in-place editor of `row` the way the user does: a rename of the
// selected row, or a press on the step's delay column.
class EditorTest : public ListTest {
protected:
    // The step list gets steps that are all presses and the name list gets editing turned on with
    // names P0, P1 and so on; the frame gives the rows their rectangles before any editor opens.
    ListBoxBase* MakeFilled(bool steps, int rows, int shown) {
        ListBoxBase* list = nullptr;
        if (steps) {
            auto* record = MakeList<CRecordList>(shown, CRecordList::kDefaultItemHeight);
            for (int i = 0; i < rows; ++i) {
                record->AddString(L"A", CRecordList::kActionDown, 4, 50);
            }
            list = record;
        } else {
            auto* names = MakeList<DListBox>(shown, DListBox::kDefaultItemHeight);
            names->EnableShowEdit(true);
            for (int i = 0; i < rows; ++i) {
                names->AddString(L"P" + std::to_wstring(i), 0);
            }
            list = names;
        }
        Frame();
        return list;
    }
    // Returns nullptr unless the last entry is visible, so a caller's assertion catches an editor
    // that did not open.
    HeadlessTextEntry* Open(ListBoxBase* list, int row) {
        if (auto* names = dynamic_cast<DListBox*>(list)) {
            names->SetCurSel(row);
            names->ShowEdit();
        } else {
            const Point p = RowPoint(*list, row, CRecordList::kDelayLeft + 10);
            headless->MouseMove(hwnd, p.x, p.y);
            headless->LButtonDown(hwnd, p.x, p.y);
            headless->LButtonUp(hwnd, p.x, p.y);
            Pump();
        }
        HeadlessTextEntry* entry = Entry();
        return entry && entry->IsVisible() ? entry : nullptr;
    }
    // The row's text as the list holds it.
    static std::wstring RowText(ListBoxBase* list, int row) {
        if (auto* names = dynamic_cast<DListBox*>(list)) {
            return names->GetItemText(row);
        }
        // A step's delay is compared as decimal text, so both kinds of list are checked against
        // typed strings such as "42".
        return std::to_wstring(
            static_cast<CRecordList*>(list)->GetRecordItems()[static_cast<size_t>(row)].delay);
    }
};

TEST_F(EditorTest, EditorsTakeTheirAlignmentFromTheControl) {
    // Each combination gets a new list that is removed at its end, so only one list with kListId
    // is on the page at a time.
    for (bool steps : {false, true}) {
        for (int alignment : {0, 1, 2}) {
            SCOPED_TRACE((steps ? "steps, alignment " : "names, alignment ") +
                         std::to_string(alignment));
            ListBoxBase* list = MakeFilled(steps, 3, 4);
            list->SetAlignment(alignment);
            HeadlessTextEntry* entry = Open(list, 1);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->GetStyle().alignment, alignment);
            page->RemoveControl(list);
        }
    }
}

// Twenty rows in a list ten rows tall leave the view at the end; one notch up moves the rows down
// or out of view.
TEST_F(EditorTest, OnlyTheStepListCommitsItsEditorOnTheWheel) {
    const struct {
        const char* name;
        bool steps;
        int row;        // the view shows rows 10 to 19 and the wheel scrolls up
        bool stillOpen; // after the wheel
    } cases[] = {
        {"renaming stays open and follows its row", false, 12, true},
        {"renaming of a row scrolled out closes", false, 19, false},
        {"a step's delay is committed", true, 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListBoxBase* list = MakeFilled(c.steps, 20, 10);
        HeadlessTextEntry* entry = Open(list, c.row);
        ASSERT_NE(entry, nullptr);
        const Rect before = entry->GetRect();
        const Rect rowBefore = list->GetRowWindowRect(c.row);
        entry->SetText(L"");
        entry->Type(L"42");
        const size_t done = From(ListBoxBase::kNotifyEditDone).size();
        const Rect r = list->GetRect();
        headless->Wheel(hwnd, 120, r.left + 60, (r.top + r.bottom) / 2);
        Pump();
        // The shift in row position is positive, or the row has left the view and its rectangle is
        // empty.
        const int shift = list->GetRowWindowRect(c.row).top - rowBefore.top;
        ASSERT_TRUE(list->GetRowWindowRect(c.row).IsEmpty() || shift > 0);
        EXPECT_EQ(entry->IsVisible(), c.stillOpen);
        EXPECT_EQ(list->GetEditIndex(), c.stillOpen ? c.row : -1);
        // Where the editor closed, the typed "42" was committed to the row; where it stays open
        // the row still holds its old text.
        EXPECT_EQ(RowText(list, c.row) == L"42", !c.stillOpen);
        EXPECT_EQ(From(ListBoxBase::kNotifyEditDone).size(), done + (c.stillOpen ? 0 : 1));
        if (c.stillOpen) {
            const Rect moved = entry->GetRect();
            // An editor that stays open moves down by exactly the row's shift and keeps its left
            // edge.
            EXPECT_EQ(moved.top - before.top, shift);
            EXPECT_EQ(moved.left, before.left);
            // Enter commits at the row's new place.
            entry->PressEnter(); // commits
            EXPECT_EQ(RowText(list, c.row), L"42");
        }
        page->RemoveControl(list);
    }
}

} // namespace
} // namespace VellumUI::Testing

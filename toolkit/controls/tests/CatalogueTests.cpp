// Creation by class name of every standard class, and the behaviour of the
// remaining controls: icon buttons, spin boxes, list boxes, rich edits.
#include "toolkit/controls/tests/ControlsTest.h"

#include "toolkit/core/ControlFactory.h"

#include <typeindex>

namespace VellumUI::Testing {
namespace {

using CatalogueTest = ControlsTest;

// Each name goes through the dialog's factory, and the dynamic type of the result must be exactly
// the listed class, not just some base of it.
TEST_F(CatalogueTest, EveryClassNameCreatesItsClass) {
    const std::vector<std::pair<const wchar_t*, std::type_index>> names = {
        {L"CArea", typeid(CArea)},
        {L"MText", typeid(MText)},
        {L"MPicture", typeid(MPicture)},
        {L"CPhotoFrame", typeid(CPhotoFrame)},
        {L"CSliderPicture", typeid(CSliderPicture)},
        {L"CGifPicture", typeid(CGifPicture)},
        {L"MProgress", typeid(MProgress)},
        {L"MSlider", typeid(MSlider)},
        {L"MLevelCtrl", typeid(MLevelCtrl)},
        {L"MButton", typeid(MButton)},
        {L"CImageButton", typeid(CImageButton)},
        {L"CTextButton", typeid(CTextButton)},
        {L"CCheckButton", typeid(CCheckButton)},
        {L"CRadioButton", typeid(CRadioButton)},
        {L"CColorButton", typeid(CColorButton)},
        {L"MSpinButton", typeid(MSpinButton)},
        {L"CSpinButton", typeid(CSpinButton)},
        {L"CSwitchButton", typeid(CSwitchButton)},
        {L"CIconButton", typeid(CIconButton)},
        {L"CTimerButton", typeid(CTimerButton)},
        {L"CHelpButton", typeid(CHelpButton)},
        {L"MEdit", typeid(MEdit)},
        {L"MRichEdit", typeid(MRichEdit)},
        {L"MEditEx", typeid(MEditEx)},
        {L"MComboBox", typeid(MComboBox)},
        {L"MTabCtrl", typeid(MTabCtrl)},
        {L"MTabLayout", typeid(MTabLayout)},
        {L"MListBox", typeid(MListBox)},
        {L"CComboBoxList", typeid(CComboBoxList)},
    };
    // Ids count up from 300 in list order, so 309 is MButton, 313 CRadioButton, 314 CColorButton
    // and 318 CIconButton, which the class-name checks below rely on.
    unsigned id = 300;
    for (const auto& [name, type] : names) {
        MControl* c = dialog->CreateControl(name, id++, {0, 0, 50, 20}, L"t", 1, 1);
        // ASSERT rather than EXPECT because the next line dereferences c; the wide name is printed
        // so a failure tells which entry it was.
        ASSERT_NE(c, nullptr) << testing::PrintToString(std::wstring(name));
        // typeid on the dereferenced object yields its most-derived type, so a factory that
        // returned a parent class would fail here.
        EXPECT_EQ(std::type_index(typeid(*c)), type);
    }
    // Group rules tell these apart by name; the rest share the generic one.
    EXPECT_EQ(dialog->GetControl(313)->GetClassNameW(), L"RadioButton");
    EXPECT_EQ(dialog->GetControl(314)->GetClassNameW(), L"ColorButton");
    EXPECT_EQ(dialog->GetControl(318)->GetClassNameW(), L"IconButton");
    // 309 is the plain MButton entry, which keeps the shared generic class name.
    EXPECT_EQ(dialog->GetControl(309)->GetClassNameW(), MControl::kGenericClassName);
    // Not by name: the scroll bars, swatches, text areas, the logon edit;
    // and the list of a drop-down only on a window.
    for (const wchar_t* name : {L"MScroll", L"CColorCombo", L"CTextArea", L"CLogonEdit"}) {
        // Each of these names yields nullptr from the dialog, so none of them is registered for
        // creation by name.
        EXPECT_EQ(dialog->CreateControl(name, 1, {0, 0, 5, 5}, L"", 1, 1), nullptr);
    }
    // The page is created through the dialog and cast to MPanel so the next call goes through the
    // panel's own CreateControl.
    auto* page =
        static_cast<MPanel*>(dialog->CreateControl(L"TestPage", 2, {0, 0, 5, 5}, L"", 1, 1));
    // The same name that succeeded on the dialog above yields nullptr on a panel.
    EXPECT_EQ(page->CreateControl(L"CComboBoxList", 3, {0, 0, 5, 5}, L"", 1, 1), nullptr);
}

TEST_F(CatalogueTest, SpinBoxStepsWithinItsRangeAndReports) {
    auto* spin = Make<MSpinButton>(L"MSpinButton", 20, {20, 20, 120, 50});
    // Three presses on the up arrow but only two notifications: once the value reaches the maximum
    // of 2, a further press changes nothing and sends nothing.
    spin->SetRange(0, 2);
    // The up arrow sits at the right end: the right edge 120 less half the arrow width is its
    // middle.
    const int upX = 120 - MSpinButton::kArrowWidth / 2;
    for (int i = 0; i < 3; ++i) {
        Move(upX, 25);
        Down(upX, 25);
        Up(upX, 25);
    }
    EXPECT_EQ(spin->GetValue(), 2);
    EXPECT_EQ(Codes(), (std::vector<unsigned>{kNotifySpinValue, kNotifySpinValue}));
    // The notification's wParam carries the new value.
    EXPECT_EQ(dialog->notifications.back().wParam, 2u);
    // A negative delta steps down by one, 2 to 1; the point (50, 35) lies inside the spin box's
    // rect.
    headless->Wheel(hwnd, -120, 50, 35); // toward the user: down
    Pump();
    EXPECT_EQ(spin->GetValue(), 1);
}

TEST_F(CatalogueTest, ListBoxSelectsTheClickedRow) {
    auto* list = Make<MListBox>(L"MListBox", 21, {20, 20, 220, 110});
    for (const wchar_t* s : {L"a", L"b", L"c", L"d"}) {
        // The item data is the code of the string's first character, which is why
        // FindItemData('d') finds index 3 below.
        list->AddString(s, s[0]);
    }
    // Index 9 is past the end of a four-item list, so the insert fails with -1 instead of
    // appending.
    EXPECT_EQ(list->InsertString(9, L"x"), -1);
    EXPECT_EQ(list->FindString(L"c"), 2);
    EXPECT_EQ(list->FindItemData('d'), 3);
    // After swapping the first and last rows the order is d, b, c, a.
    EXPECT_TRUE(list->SwapItem(0, 3));
    EXPECT_EQ(list->GetText(0), L"d");
    // A press 45 pixels below the list's top selects row 1, which after the swap holds b.
    Move(50, 20 + 45);
    Down(50, 20 + 45);
    EXPECT_EQ(list->GetCurSel(), 1);
    ASSERT_FALSE(dialog->notifications.empty());
    // The selection notification carries the selected index in wParam.
    EXPECT_EQ(dialog->notifications.back().wParam, 1u);
    // Deleting the selected row clears the selection to -1; it does not move to a neighbouring
    // row.
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(CatalogueTest, IconButtonsOfAGroupCheckOneAtATime) {
    auto* a = Make<CIconButton>(L"CIconButton", 22, {20, 20, 60, 60});
    auto* b = Make<CIconButton>(L"CIconButton", 23, {70, 20, 110, 60});
    // Sharing the group name makes the two buttons exclusive: checking one unchecks the other.
    a->SetGroupName(L"g");
    b->SetGroupName(L"g");
    a->SetCheck(true);
    // (80, 30) lies inside b's rect, not a's.
    Move(80, 30);
    Down(80, 30);
    Up(80, 30);
    EXPECT_TRUE(b->GetCheck());
    EXPECT_FALSE(a->GetCheck());
    EXPECT_EQ(dialog->notifications.back().lParam, 1);
}

TEST_F(CatalogueTest, RichEditTakesTypedTextThroughItsEntry) {
    auto* rich = Make<MRichEdit>(L"MRichEdit", 24, {20, 20, 300, 120}, L"start");
    EXPECT_EQ(rich->GetText(), L"start");
    // A click inside the rich edit opens exactly one hosted entry, and that entry is multi-line.
    Move(100, 60);
    Down(100, 60);
    Up(100, 60);
    auto entries = headless->TextEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0]->GetStyle().multiLine);
    // The entry starts with the control's text, so typed text lands after "start".
    entries[0]->Type(L" here");
    EXPECT_EQ(rich->GetText(), L"start here");
}

} // namespace
} // namespace VellumUI::Testing

// The edit box on the headless back end's hosted entry: opening, typing,
// closing, limits, number mode, read-only and disabled boxes, the tip and
// password drawing.
#include "toolkit/controls/tests/ControlsTest.h"

#include "toolkit/platform/Messages.h"

namespace VellumUI::Testing {
namespace {

class EditTest : public ControlsTest {
protected:
    MEdit* AddEdit(const wchar_t* tip = L"Name") { return Make<MEdit>(L"MEdit", 12, kEdit, tip); }
    // Returns the newest hosted entry, or nullptr when the back end hosts none.
    HeadlessTextEntry* Entry() {
        auto entries = headless->TextEntries();
        return entries.empty() ? nullptr : entries.back();
    }
    void ClickAt(int x, int y) {
        Move(x, y);
        Down(x, y);
        Up(x, y);
    }
    const Rect kEdit{20, 20, 260, 50};
};

TEST_F(EditTest, ClickOpensTheEntryAndTypingUpdatesTheTitle) {
    MEdit* edit = AddEdit();
    // The creation text becomes the tip, not the title.
    EXPECT_EQ(edit->GetTipInfo(), L"Name"); // the creation text is the tip
    EXPECT_EQ(edit->GetTitleEx(), L"");
    edit->SetEditText(L"Per");
    ClickAt(100, 35);
    // A click sends these three notifications in this order.
    EXPECT_EQ(Codes(), (std::vector<unsigned>{30, 1, 2}));
    HeadlessTextEntry* entry = Entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsVisible());
    EXPECT_TRUE(entry->HasFocus());
    EXPECT_EQ(entry->GetText(), L"Per");
    EXPECT_EQ(entry->GetStyle().limit, MEdit::kDefaultLimit);
    // The entry's top-left corner lies inside the edit box.
    EXPECT_TRUE(kEdit.Contains({entry->GetRect().left, entry->GetRect().top}));

    dialog->notifications.clear();
    // Eight characters, including the space and the accented ones, give eight change
    // notifications.
    entry->Type(L"fil Ação");
    // One change notification per change, the title following each one.
    EXPECT_EQ(dialog->With(kNotifyEditChanged).size(), 8u);
    EXPECT_EQ(edit->GetTitleEx(), L"Perfil Ação");
    EXPECT_EQ(edit->GetEditText(), edit->GetTitleEx());

    // A press elsewhere closes it: 29, and the entry is hidden, not gone.
    dialog->notifications.clear();
    // (300, 200) is outside kEdit.
    Move(300, 200);
    Down(300, 200);
    Up(300, 200);
    EXPECT_FALSE(entry->IsVisible());
    EXPECT_GE(dialog->With(kNotifyEditClosed).size(), 1u);
    EXPECT_EQ(edit->GetControlTitle(), L"Perfil Ação");
    ClickAt(100, 35);
    // A second click reuses the same entry instead of adding one.
    EXPECT_EQ(headless->TextEntries().size(), 1u); // reused
    EXPECT_TRUE(entry->IsVisible());
}

TEST_F(EditTest, OptionsReachTheEntry) {
    struct Case {
        const char* name;
        std::function<void(MEdit*)> set;
        std::wstring typed;
        std::wstring title;
    };
    // A limit of 5 keeps the first five of eight characters; number-only drops the letters;
    // turning off character messages drops everything typed; the plain box keeps accented text as
    // typed.
    const std::vector<Case> cases = {
        {"limit", [](MEdit* e) { e->SetLimitText(5); }, L"abcdefgh", L"abcde"},
        {"number only", [](MEdit* e) { e->SetNumberOnly(true); }, L"a1b2c3", L"123"},
        {"no character input", [](MEdit* e) { e->EnableCharMessage(false); }, L"abc", L""},
        {"plain", [](MEdit*) {}, L"Perfil Ação", L"Perfil Ação"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MEdit* edit = AddEdit();
        c.set(edit);
        ClickAt(100, 35);
        ASSERT_NE(Entry(), nullptr);
        Entry()->Type(c.typed);
        EXPECT_EQ(edit->GetControlTitle(), c.title);
        EXPECT_FALSE(Entry()->IsVisible()); // reading the title closed it
        // Removing the control destroys its entry too.
        dialog->GetManager().RemoveControl(edit);
        EXPECT_TRUE(headless->TextEntries().empty()); // the entry went with it
        // Moving away first makes the next case's move to (100, 35) a real change of position.
        Move(300, 250);
    }
}

TEST_F(EditTest, AMultiLineBoxHostsAMultiLineEntryWhereEnterAddsALine) {
    const struct {
        const char* name;
        bool multiLine;
        std::wstring title;
        Rect entry; // the control less 6 across and 5 down (several lines), or the band
    } cases[] = {
        {"single line", false, L"onetwo", {28, 28, 252, 42}},
        {"multi-line", true, L"one\ntwo", {26, 25, 254, 45}},
    };
    // The single-line entry is a band 14 high centred at y 35 and inset 8 across (28 to 252); the
    // multi-line one fills the box less 6 across and 5 down.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MEdit* edit = AddEdit();
        edit->EnableMultLine(c.multiLine);
        ClickAt(100, 35);
        HeadlessTextEntry* entry = Entry();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetStyle().multiLine, c.multiLine);
        EXPECT_EQ(entry->GetRect(), c.entry);
        entry->Type(L"one");
        // Enter adds a line break only in the multi-line entry; the single-line title ends up
        // "onetwo".
        entry->PressEnter();
        entry->Type(L"two");
        EXPECT_EQ(edit->GetEditText(), c.title);
        EXPECT_EQ(edit->GetControlTitle(), c.title);
        dialog->GetManager().RemoveControl(edit);
        Move(300, 250);
    }
}

TEST_F(EditTest, ReadOnlyAndDisabledBoxesNeverOpen) {
    // Round 0 makes the box read-only, round 1 disables it; neither a click nor focus from code
    // opens an entry.
    for (int disabled = 0; disabled < 2; ++disabled) {
        MEdit* edit = AddEdit();
        if (disabled) {
            edit->SetEnabled(false);
        } else {
            edit->SetReadOnly(true);
        }
        ClickAt(100, 35);
        edit->SetControlFocus(true);
        EXPECT_TRUE(headless->TextEntries().empty());
        EXPECT_TRUE(dialog->With(kNotifyEditOpened).empty());
        dialog->GetManager().RemoveControl(edit);
        // Cleared so the next round's check sees only its own notifications.
        dialog->notifications.clear();
        Move(300, 250);
    }
}

TEST_F(EditTest, FocusOpensAndClosesAndLosingFocusReports) {
    MEdit* edit = AddEdit();
    edit->SetControlFocus(true);
    // Focus from code presses the box and opens its entry.
    EXPECT_EQ(edit->GetState(), kStatePressed);
    ASSERT_NE(Entry(), nullptr);
    EXPECT_TRUE(edit->IsEditFocused());
    // The entry losing focus reports one close; taking focus away from the control reports a
    // second one and hides the entry.
    Entry()->LoseFocus();
    EXPECT_EQ(dialog->With(kNotifyEditClosed).size(), 1u);
    edit->SetControlFocus(false);
    EXPECT_EQ(edit->GetState(), kStateNormal);
    EXPECT_FALSE(Entry()->IsVisible());
    EXPECT_EQ(dialog->With(kNotifyEditClosed).size(), 2u);
}

TEST_F(EditTest, TipAndPasswordDrawing) {
    // The tip shows in grey while empty; a password shows as dots. Compare
    // each look with the same text drawn by a plain label.
    struct Case {
        const char* name;
        std::wstring title;
        bool password;
        std::uint32_t colour;
        std::wstring shown;
    };
    const std::vector<Case> cases = {
        {"tip", L"", false, 0xFF808080, L"Name"},
        {"title", L"abc", false, 0xFFFFFFFF, L"abc"},
        {"password", L"abc", true, 0xFFFFFFFF, std::wstring(3, L'*')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MEdit* edit = AddEdit();
        edit->SetEditText(c.title);
        edit->EnablePassWord(c.password);
        edit->SetPassWordChar(L'*');
        Frame();
        const Rect text = edit->GetTextRect();
        ASSERT_FALSE(text.IsEmpty());
        std::vector<std::uint32_t> editPixels;
        // Samples 40 pixels along the middle row of the text rect.
        for (int x = text.left; x < text.left + 40; ++x) {
            editPixels.push_back(headless->PixelAt(hwnd, x, (text.top + text.bottom) / 2));
        }
        dialog->GetManager().RemoveControl(edit);
        // A plain label at the same rect draws the expected text in the expected colour: grey for
        // the tip, and three stars for the password.
        auto* label = Make<MText>(L"MText", 13, text, c.shown.c_str());
        label->SetTextColor(c.colour);
        label->SetFont(L"", 14, 0);
        Frame();
        int same = 0, inked = 0;
        for (int i = 0; i < 40; ++i) {
            const std::uint32_t p =
                headless->PixelAt(hwnd, text.left + i, (text.top + text.bottom) / 2);
            same += p == editPixels[static_cast<size_t>(i)];
            // A pixel counts as inked when its colour is neither of the two listed values, so an
            // empty strip cannot pass just by matching.
            inked += (p & 0xFFFFFF) != 0x130D09 && (p & 0xFFFFFF) != 0x120C08;
        }
        EXPECT_GT(inked, 0);
        // All 40 sampled pixels must match the edit's drawing.
        EXPECT_EQ(same, 40);
        dialog->GetManager().RemoveControl(label);
    }
}

} // namespace
} // namespace VellumUI::Testing

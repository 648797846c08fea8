// The in-place editors of the list box and the macro step list in a real
// window on a private X server, driven with xdotool: what is typed into the
// GTK entry is stored on Enter and when another control is pressed, and
// dropped on Escape. Exits with 77 (skipped) without Xvfb or xdotool.
#include "toolkit/core/tests/TestControls.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/tests/DeviceXServer.h"

#include <cstdlib>
#include <cstring>

namespace VellumUI::Testing {
namespace {

constexpr unsigned kNamesId = 301;
constexpr unsigned kStepsId = 302;
constexpr unsigned kBlockId = 303;
constexpr Rect kWindow{40, 40, 700, 460};

// How an edit ends in the window.
enum class EditEnd { Enter, Escape, PressElsewhere };

struct Case {
    EditEnd end;
    const char* typed;
    bool stored;
};

// Enter and a press on another control store the text, Escape drops it.
const Case kCases[] = {
    {EditEnd::Escape, "4321", false},
    {EditEnd::Enter, "1234", true},
    {EditEnd::PressElsewhere, "777", true},
};

class ListEditOnX : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(X::StartGtkOnDefaultScreen(gtk));
        RegisterTestControls();
        RegisterDeviceControls();
        dialog = std::make_unique<TestDialog>();
        ASSERT_NE(dialog->Create(kNoWindow, L"Lists", 0, 0, kWindow), kNoWindow);
        // The lists are a page's controls, as in the program.
        auto* page = static_cast<MPanel*>(
            dialog->CreateControl(L"TestPage", 50, {0, 0, 570, 400}, L"", 1, 1));
        ASSERT_NE(page, nullptr);
        names = dynamic_cast<DListBox*>(page->CreateControl(DListBox::kClassName, kNamesId,
                                                            {20, 20, 320, 20 + 4 * 32}, L"", 1, 1));
        steps = dynamic_cast<CRecordList*>(page->CreateControl(
            CRecordList::kClassName, kStepsId, {20, 180, 560, 180 + 4 * 41}, L"", 1, 1));
        ASSERT_NE(names, nullptr);
        ASSERT_NE(steps, nullptr);
        ASSERT_NE(dialog->CreateControl(L"TestBlock", kBlockId, {580, 20, 640, 80}, L"", 1, 1),
                  nullptr);
        names->EnableShowEdit(true);
        for (const wchar_t* name : {L"Work", L"Games", L"Music"}) {
            names->AddString(name, 0);
        }
        for (int i = 0; i < 3; ++i) {
            steps->AddString(L"A", CRecordList::kActionDown, 4, 50);
        }
        dialog->ShowWindow(SW_SHOW);
        X::Loop(*gtk, *dialog, 500);
        const Rect at = dialog->GetWindowRect();
        origin = {at.left, at.top};
    }
    void TearDown() override {
        dialog.reset();
        Platform::Install(nullptr);
    }

    // Moves the pointer to p (window coordinates) and clicks.
    void ClickAt(Point p) {
        X::Tool(*gtk, *dialog,
                {"mousemove", std::to_string(origin.x + p.x), std::to_string(origin.y + p.y),
                 "click", "1"});
    }
    // Replaces the entry's text by `typed` and ends the edit.
    void TypeAndEnd(const Case& c) {
        X::Tool(*gtk, *dialog, {"key", "ctrl+a"});
        X::Tool(*gtk, *dialog, {"type", c.typed});
        switch (c.end) {
        case EditEnd::Enter:
            X::Tool(*gtk, *dialog, {"key", "Return"});
            break;
        case EditEnd::Escape:
            X::Tool(*gtk, *dialog, {"key", "Escape"});
            break;
        case EditEnd::PressElsewhere:
            ClickAt({600, 50});
            break;
        }
        X::Loop(*gtk, *dialog, 100);
    }
    size_t Done(unsigned id) const {
        size_t n = 0;
        for (const Notification& note : dialog->With(ListBoxBase::kNotifyEditDone)) {
            n += note.id == id ? 1 : 0;
        }
        return n;
    }

    Platform* gtk = nullptr;
    std::unique_ptr<TestDialog> dialog;
    DListBox* names = nullptr;
    CRecordList* steps = nullptr;
    Point origin;
};

TEST_F(ListEditOnX, RenameIsStoredOnEnterAndPressElsewhereAndDroppedOnEscape) {
    for (const Case& c : kCases) {
        const Rect row = names->GetRowWindowRect(1);
        ClickAt({row.left + 80, (row.top + row.bottom) / 2});
        ASSERT_EQ(names->GetCurSel(), 1);
        const std::wstring before = names->GetItemText(1);
        const size_t reported = Done(kNamesId);
        names->ShowEdit();
        X::Loop(*gtk, *dialog, 100);
        ASSERT_EQ(names->GetEditIndex(), 1);
        ASSERT_TRUE(names->GetEditEntry()->HasFocus());
        TypeAndEnd(c);
        EXPECT_EQ(names->GetEditIndex(), -1) << c.typed;
        EXPECT_FALSE(names->GetEditEntry()->IsVisible()) << c.typed;
        const std::wstring typed(c.typed, c.typed + std::strlen(c.typed));
        EXPECT_EQ(names->GetItemText(1), c.stored ? typed : before) << c.typed;
        EXPECT_EQ(Done(kNamesId), reported + (c.stored ? 1 : 0)) << c.typed;
    }
}

TEST_F(ListEditOnX, DelayIsStoredOnEnterAndPressElsewhereAndDroppedOnEscape) {
    for (const Case& c : kCases) {
        const Rect row = steps->GetRowWindowRect(1);
        const int before = steps->GetRecordItems()[1].delay;
        const size_t reported = Done(kStepsId);
        ClickAt({row.left + CRecordList::kDelayLeft + 20, (row.top + row.bottom) / 2});
        ASSERT_EQ(steps->GetEditIndex(), 1);
        ASSERT_TRUE(steps->GetEditEntry()->HasFocus());
        TypeAndEnd(c);
        EXPECT_EQ(steps->GetEditIndex(), -1) << c.typed;
        EXPECT_FALSE(steps->GetEditEntry()->IsVisible()) << c.typed;
        EXPECT_EQ(steps->GetRecordItems()[1].delay, c.stored ? std::atoi(c.typed) : before)
            << c.typed;
        EXPECT_EQ(Done(kStepsId), reported + (c.stored ? 1 : 0)) << c.typed;
    }
}

} // namespace
} // namespace VellumUI::Testing

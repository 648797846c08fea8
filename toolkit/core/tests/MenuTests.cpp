// Pop-up menus: layout, what a click, a key or a press elsewhere reports to
// the owner, how the menu ends, and what its items draw.
#include "toolkit/core/MenuWnd.h"
#include "toolkit/core/tests/TestControls.h"

namespace VellumUI::Testing {
namespace {

// Message id handed to Create; PumpAll copies every dispatched message with this id into posted,
// which is how these cases see what the menu reported.
constexpr UINT kMenuMessage = 1825;
constexpr Point kMenuAt{150, 150};
// kLine is the separator's id: AddSeparator takes an id, so GetItem and the rect checks reach the
// separator like any other item.
enum : unsigned { kCopy = 101, kPaste = 102, kLine = 103, kDelete = 104 };

// A menu that tells the test when it is gone.
class TestMenu : public MenuWnd {
public:
    // The flag is owned by the caller and must outlive the menu, because the destructor writes
    // through it.
    TestMenu(MObject* parent, bool* deleted) : MenuWnd(parent), m_deleted(deleted) {}
    // Writes the base class's margins; the one caller sets them before Create and before any item
    // is added, so the first layout already uses them.
    void SetMargins(int top, int bottom) {
        m_topMargin = top;
        m_bottomMargin = bottom;
    }

protected:
    // Protected, so the cases never delete a menu themselves: it ends on its own (closing, a
    // choice, or its owner's end), and the flag records that it happened.
    ~TestMenu() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

class MenuTest : public HeadlessTest {
protected:
    // Three items and a separator, shown at kMenuAt.
    void Open(bool show = true) {
        // Open runs several times in one case inside loops, so the flag and the collected messages
        // are reset on each call.
        deleted = false;
        posted.clear();
        // The dialog is the parent and the fixture keeps only a raw pointer; it is not used after
        // deleted turns true.
        menu = MenuWnd::New<TestMenu>(dialog.get(), &deleted);
        // A failed ASSERT here only leaves Open, so callers wrap Open in ASSERT_NO_FATAL_FAILURE
        // to stop the whole case.
        ASSERT_TRUE(menu->Create(hwnd, kMenuAt, kMenuMessage));
        menu->AddMenu(L"Copy", kCopy, -1);
        menu->AddMenu(L"Paste", kPaste, -1);
        menu->AddSeparator(kLine);
        menu->AddMenu(L"Delete", kDelete, L"");
        // The handle is kept apart from the object so IsWindow can still be asked after the menu
        // has destroyed itself.
        menuHwnd = menu->GetSafeHwnd();
        // Open(false) leaves the window hidden for the layout case, which checks only geometry.
        if (show) {
            menu->ShowWindow(SW_SHOW);
        }
        PumpAll();
    }
    // Dispatches what is ready and keeps what reached the owner.
    void PumpAll() {
        // Each message passes through here before dispatch; once dialog.reset() has run the
        // callback returns false instead of touching the dialog.
        headless->Pump([this](const Msg& m) {
            if (m.message == kMenuMessage) {
                // Whole messages are kept, not counted, so the owner handle, wParam and lParam can
                // be checked.
                posted.push_back(m);
            }
            return dialog && dialog->PreTranslateMessage(m);
        });
    }
    // Down then up on the menu window, then a pump, so the key is fully handled before anything is
    // checked.
    void Key(UINT vk) {
        headless->KeyDown(menuHwnd, vk);
        headless->KeyUp(menuHwnd, vk);
        PumpAll();
    }
    // The centre of an item, in the menu's client coordinates.
    Point Centre(unsigned id) {
        const Rect r = menu->GetItem(id)->GetRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A close that is not a choice must destroy the object and window, post nothing and release
    // the mouse capture; how labels the failing case in loops.
    void ExpectClosedSilently(const char* how) {
        EXPECT_TRUE(deleted) << how;
        EXPECT_FALSE(headless->IsWindow(menuHwnd)) << how;
        EXPECT_TRUE(posted.empty()) << how;
        // The open menu holds the capture (it equals menuHwnd while open), so a capture left
        // behind would steal input from the next case.
        EXPECT_EQ(headless->GetCapture(), kNoWindow) << how;
    }

    TestMenu* menu = nullptr;
    HWND menuHwnd = kNoWindow;
    bool deleted = false;
    std::vector<Msg> posted;
};

TEST_F(MenuTest, ItemsAreLaidOutTopToBottomAndTheWindowFitsThem) {
    ASSERT_NO_FATAL_FAILURE(Open(false));
    // 6 + 3 × 35 + 4 + 6 pixels high, 300 wide.
    EXPECT_EQ(headless->GetWindowRect(menuHwnd), (Rect{150, 150, 450, 271}));
    EXPECT_EQ(headless->GetWindowText(menuHwnd), L"Menu Window");
    EXPECT_EQ(headless->GetOwner(menuHwnd), hwnd);
    const struct {
        unsigned id;
        Rect rect;
    } expected[] = {{kCopy, {2, 6, 298, 41}},
                    {kPaste, {2, 41, 298, 76}},
                    {kLine, {6, 77, 299, 78}},
                    {kDelete, {2, 80, 298, 115}}};
    for (const auto& e : expected) {
        // ASSERT before the dereference on the next line, so a missing id stops rather than
        // crashes.
        ASSERT_NE(menu->GetItem(e.id), nullptr) << e.id;
        EXPECT_EQ(menu->GetItem(e.id)->GetRect(), e.rect) << e.id;
    }
    EXPECT_EQ(menu->GetItem(kCopy)->GetClassNameW(), L"MenuItem");
    // Items without an icon get the default text indent as their icon column.
    EXPECT_EQ(menu->GetItem(kCopy)->GetIconColumnWidth(), MenuWnd::kDefaultTextIndent);

    // A hidden item takes no room; a text wider than 291 pixels widens the
    // menu to text + indent + 4.
    menu->SetItemVisible(kPaste, false);
    // Hiding Paste removes its 35-pixel row: 121 − 35 = 86 high.
    EXPECT_EQ(headless->GetWindowRect(menuHwnd).Height(), 121 - 35);
    EXPECT_TRUE(menu->GetItem(kPaste)->GetRect().IsEmpty());
    // Sixty wide glyphs are meant to pass 291 pixels; ASSERT_GT checks that premise with the font
    // in use before the widening is checked.
    const std::wstring wide(60, L'W');
    menu->AddMenu(wide, 105, -1);
    // Measured with the same font and flags as the item text, so the expected width matches what
    // the menu computed.
    const int textWidth =
        MRender::GetTextBounds({menu->GetManager().FindTempFont(L""), Manager::GetFontWidth(), 0},
                               DT_SINGLELINE | DT_NOPREFIX, wide)
            .cx;
    ASSERT_GT(textWidth, 291);
    // The 5 is the indent from the comment above: a text 400 pixels wide would give a window 409
    // wide.
    EXPECT_EQ(headless->GetWindowRect(menuHwnd).Width(), textWidth + 5 + 4);
    // Items keep a 2-pixel inset from the right edge: 298 of 300 before, textWidth + 7 of
    // textWidth + 9 now.
    EXPECT_EQ(menu->GetItem(kCopy)->GetRect().right, textWidth + 9 - 2);
    // Closing by CloseWindow posts nothing, so the silent-close checks apply here too.
    menu->CloseWindow();
    PumpAll();
    ExpectClosedSilently("after layout");
}

TEST_F(MenuTest, MarginsOfZeroLeaveTwoPixels) {
    deleted = false;
    // Built by hand instead of with Open so the margins can be set before Create.
    menu = MenuWnd::New<TestMenu>(dialog.get(), &deleted);
    menu->SetMargins(0, 0);
    ASSERT_TRUE(menu->Create(hwnd, kMenuAt, kMenuMessage));
    menu->AddMenu(L"Only", kCopy, -1);
    // No pump before reading: adding an item lays the menu out at once, and a zero margin still
    // puts the item 2 pixels down.
    EXPECT_EQ(menu->GetItem(kCopy)->GetRect().top, 2);
    EXPECT_EQ(menu->GetWindowRect().Height(), 2 + 35 + 2);
    menuHwnd = menu->GetSafeHwnd();
    dialog.reset(); // the owner's end takes the menu with it
    // Checked right after reset with no pump: the menu ends inside the owner's end.
    EXPECT_TRUE(deleted);
}

TEST_F(MenuTest, AClickPostsOneNotificationWithTheItemIdAndTheMenuEnds) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const Point at = Centre(kPaste);
    // Two clicks before the loop runs: the first choice ends the menu.
    headless->Click(menuHwnd, at.x, at.y);
    // Both clicks are queued before anything runs; the first choice ends the menu, so the second
    // reaches nothing and exactly one message is posted.
    headless->Click(menuHwnd, at.x, at.y);
    PumpAll();
    ASSERT_EQ(posted.size(), 1u);
    // Posted to the owner window given to Create, not to the menu's own window.
    EXPECT_EQ(posted[0].hwnd, hwnd);
    // 0 for an item never made check-able; for check-able items this carries the check after the
    // click.
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, static_cast<LPARAM>(kPaste));
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(headless->IsWindow(menuHwnd));
    // The choice arrives only as the posted message; the dialog's own notification list stays
    // empty.
    EXPECT_TRUE(dialog->notifications.empty());
}

TEST_F(MenuTest, EveryOtherWayOfClosingSendsNothing) {
    struct Case {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"press on the owner", [this] { headless->Click(hwnd, 10, 10); }},
        {"press far outside", [this] { headless->LButtonDown(menuHwnd, 500, -30); }},
        {"right press outside", [this] { headless->RButtonDown(menuHwnd, -5, 20); }},
        {"focus loss", [this] { headless->SetForegroundWindow(hwnd); }},
        {"Escape", [this] { Key(VK_ESCAPE); }},
        {"CloseWindow", [this] { menu->CloseWindow(); }},
        {"close request 1090", [this] { headless->PostMessage(menuHwnd, WM_USERCLOSE, 0, 0); }},
    };
    // Each case opens a fresh menu. The press points (500, −30) and (−5, 20) are in the menu's
    // client coordinates, outside its 300 × 121 area.
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Open());
        c.close();
        PumpAll();
        ExpectClosedSilently(c.name);
        // Some cases leave the left button down; releasing it on the owner keeps a stale press out
        // of the next case.
        headless->LButtonUp(hwnd, 10, 10); // end any press the case began
        PumpAll();
    }
}

TEST_F(MenuTest, ReleasingOverAnItemAfterPressingElsewhereSendsNothing) {
    struct Case {
        const char* name;
        Point press;
    } cases[] = {{"on another item", {100, 20}},
                 {"on the top margin", {100, 2}},
                 {"on the separator", {100, 77}}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Open());
        const Point over = Centre(kDelete);
        // Moving first puts the hover on the press point, as a real pointer would.
        headless->MouseMove(menuHwnd, c.press.x, c.press.y);
        headless->LButtonDown(menuHwnd, c.press.x, c.press.y);
        // MK_LBUTTON marks this as a drag with the button still held.
        headless->MouseMove(menuHwnd, over.x, over.y, MK_LBUTTON);
        headless->LButtonUp(menuHwnd, over.x, over.y);
        PumpAll();
        EXPECT_TRUE(posted.empty()) << c.name;
        EXPECT_TRUE(headless->IsWindow(menuHwnd)) << c.name;
        // Still open and still watching for presses outside.
        EXPECT_EQ(headless->GetCapture(), menuHwnd) << c.name;
        menu->CloseWindow();
        PumpAll();
        // ASSERT so a menu that failed to end stops the loop before the next Open overwrites menu
        // and menuHwnd.
        ASSERT_TRUE(deleted) << c.name;
    }
}

TEST_F(MenuTest, UpDownMoveOverEnabledItemsAndEnterChoosesWhatIsUnderTheKeyboard) {
    struct Case {
        std::vector<UINT> keys;
        bool deleteEnabled;
        unsigned chosen; // 0: nothing chosen, the menu stays
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, true, kCopy},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, true, kPaste},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, true, kDelete}, // over the separator
        {{VK_UP, VK_RETURN}, true, kDelete},
        {{VK_UP, VK_RETURN}, false, kPaste},                   // skips the disabled item
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_SPACE}, false, kCopy}, // wraps
        {{VK_RETURN}, true, 0},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Open());
        // Set before any key, so the keyboard walk already sees the disabled item.
        menu->SetItemEnable(kDelete, c.deleteEnabled);
        for (UINT key : c.keys) {
            Key(key);
        }
        if (c.chosen == 0) {
            EXPECT_TRUE(posted.empty());
            EXPECT_TRUE(headless->IsWindow(menuHwnd));
            // The menu still stands; closing it here lets the next Open start clean.
            menu->CloseWindow();
            PumpAll();
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << c.chosen;
        EXPECT_EQ(posted[0].lParam, static_cast<LPARAM>(c.chosen));
        EXPECT_TRUE(deleted);
    }
}

TEST_F(MenuTest, TheKeyboardContinuesFromTheItemUnderTheMouse) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const Point over = Centre(kPaste);
    headless->MouseMove(menuHwnd, over.x, over.y);
    PumpAll();
    EXPECT_TRUE(menu->GetItem(kPaste)->IsHover());
    // Down starts from the item the mouse hovers: from Paste it skips the separator to Delete and
    // takes the hover off Paste, so mouse and keyboard share one hover.
    Key(VK_DOWN);
    EXPECT_FALSE(menu->GetItem(kPaste)->IsHover());
    EXPECT_TRUE(menu->GetItem(kDelete)->IsHover());
    Key(VK_RETURN);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].lParam, static_cast<LPARAM>(kDelete));
}

// ARGB of the menu's presented picture at a point of an item's empty right
// end, where no text is drawn.
std::uint32_t BackgroundOf(HeadlessPlatform* headless, HWND menu, const Rect& item) {
    // Ten pixels in from the item's right edge at mid-height, clear of the left-side text: Copy
    // {2, 6, 298, 41} samples (288, 23).
    return headless->PixelAt(menu, item.right - 10, (item.top + item.bottom) / 2);
}

TEST_F(MenuTest, TheHoveredItemShowsItsHoverCellAndTheOthersTheirNormalOne) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Frame presents a picture so PixelAt has something to read.
    Frame();
    const Rect copy = menu->GetItem(kCopy)->GetRect();
    const Rect paste = menu->GetItem(kPaste)->GetRect();
    const std::uint32_t normal = BackgroundOf(headless, menuHwnd, copy);
    // If the normal background equalled the select colour, the hover checks below would prove
    // nothing.
    EXPECT_NE(normal, Manager::GetSelectColor());
    EXPECT_EQ(BackgroundOf(headless, menuHwnd, paste), normal);

    const Point over = Centre(kCopy);
    headless->MouseMove(menuHwnd, over.x, over.y);
    Frame();
    EXPECT_EQ(BackgroundOf(headless, menuHwnd, copy), Manager::GetSelectColor());
    EXPECT_EQ(BackgroundOf(headless, menuHwnd, paste), normal);

    const Point next = Centre(kPaste);
    headless->MouseMove(menuHwnd, next.x, next.y);
    Frame();
    // Moving on returns Copy to its normal cell: only the item under the mouse shows the select
    // colour.
    EXPECT_EQ(BackgroundOf(headless, menuHwnd, copy), normal);
    EXPECT_EQ(BackgroundOf(headless, menuHwnd, paste), Manager::GetSelectColor());
    menu->CloseWindow();
    PumpAll();
}

// Whether any pixel of the rect is close to `rgb` in every channel.
bool AnyPixelNear(HeadlessPlatform* headless, HWND hwnd, const Rect& r, std::uint32_t rgb) {
    // Stops at the first match; otherwise it makes one PixelAt call per pixel of the rect.
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t p = headless->PixelAt(hwnd, x, y);
            bool near = true;
            // Shifts 0, 8 and 16 cover the three colour bytes and stop before the alpha byte; the
            // loop quits at the first channel that differs.
            for (int shift = 0; shift < 24 && near; shift += 8) {
                // Within 8 per channel: 0x858080 counts as near 0x808080.
                near = std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 8;
            }
            if (near) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(MenuTest, ADisabledItemDrawsGreyTextAndIgnoresTheMouseUntilEnabledAgain) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Taken while the item is enabled; disabling does not move it, so the rect stays valid for
    // both pixel checks.
    const Rect item = menu->GetItem(kCopy)->GetRect();
    menu->SetItemEnable(kCopy, false);
    EXPECT_EQ(menu->GetItem(kCopy)->GetState(), MenuItem::kDisabled);
    Frame();
    EXPECT_TRUE(AnyPixelNear(headless, menuHwnd, item, 0x808080));
    // Grey and no white: the enabled item later shows white text in the same rect.
    EXPECT_FALSE(AnyPixelNear(headless, menuHwnd, item, 0xFFFFFF));

    const Point at = Centre(kCopy);
    // A click on a disabled item neither chooses it nor leaves it in any state but kDisabled.
    headless->Click(menuHwnd, at.x, at.y);
    Frame();
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(headless->IsWindow(menuHwnd));
    EXPECT_EQ(menu->GetItem(kCopy)->GetState(), MenuItem::kDisabled);

    menu->SetItemEnable(kCopy, true);
    // Moving away keeps Copy from being hovered, so its state reads kNormal; (150, 100) falls
    // inside Delete (80..115).
    headless->MouseMove(menuHwnd, 150, 100); // away, over Delete
    Frame();
    EXPECT_EQ(menu->GetItem(kCopy)->GetState(), MenuItem::kNormal);
    EXPECT_TRUE(AnyPixelNear(headless, menuHwnd, item, 0xFFFFFF));
    headless->Click(menuHwnd, at.x, at.y);
    PumpAll();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].lParam, static_cast<LPARAM>(kCopy));
}

TEST_F(MenuTest, ACheckedItemRestsOnThePressedCellAndReportsItsNewCheck) {
    for (const bool checked : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_FALSE(menu->GetItem(kPaste)->GetCheck());
        menu->GetItem(kPaste)->SetCheck(true); // not check-able yet: no effect
        EXPECT_FALSE(menu->GetItem(kPaste)->GetCheck());
        // SetItemCheck makes the item check-able and sets the check; a checked item rests on
        // kPressed.
        menu->SetItemCheck(kPaste, checked);
        EXPECT_EQ(menu->GetItem(kPaste)->GetState(),
                  checked ? MenuItem::kPressed : MenuItem::kNormal);
        const Point at = Centre(kPaste);
        headless->Click(menuHwnd, at.x, at.y);
        PumpAll();
        ASSERT_EQ(posted.size(), 1u);
        // The click toggles the check and reports the new value: checked goes to 0, unchecked to
        // 1.
        EXPECT_EQ(posted[0].wParam, checked ? 0u : 1u);
        EXPECT_EQ(posted[0].lParam, static_cast<LPARAM>(kPaste));
    }
}

// A menu whose window cannot be made (no class name to register).
class NamelessMenu : public TestMenu {
public:
    using TestMenu::TestMenu;
    // With no class name to register, Create fails and no window is made.
    std::wstring GetWindowClassName() const override { return {}; }
};

TEST_F(MenuTest, AMenuWithoutAWindowEndsOnCloseWindow) {
    deleted = false;
    // Never created: CloseWindow must still end the object, and does so at once, with no pump.
    menu = MenuWnd::New<TestMenu>(dialog.get(), &deleted);
    menu->AddMenu(L"Never shown", kCopy, -1);
    EXPECT_FALSE(menu->IsWindow());
    menu->CloseWindow();
    EXPECT_TRUE(deleted);

    deleted = false;
    MenuWnd* failed = MenuWnd::New<NamelessMenu>(dialog.get(), &deleted);
    // After a failed Create the object still exists and is ended the same way.
    EXPECT_FALSE(failed->Create(hwnd, kMenuAt, kMenuMessage));
    failed->CloseWindow();
    EXPECT_TRUE(deleted);
}

} // namespace
} // namespace VellumUI::Testing

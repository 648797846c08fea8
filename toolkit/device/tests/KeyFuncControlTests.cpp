// The key function picker: its table, presses, the mark of the current
// assignment and the descriptions from the shipped language file.
#include "toolkit/device/tests/DeviceTestSupport.h"

#include "toolkit/device/KeyFuncControl.h"

#include <fstream>
#include <map>
#include <set>

namespace VellumUI::Testing {
namespace {

// The id of the page that hosts the picker; the picker is created on a page because the check
// below shows that the dialog itself refuses it.
constexpr unsigned kPageId = 50;
constexpr unsigned kPickerId = 301;

// The "KB.DIALOG" texts of a shipped language file (plain ASCII lines).
std::map<int, std::wstring> LanguageTexts(const std::string& lcid) {
    // Reads lines of the form "<digits>=<text>". A missing file yields an empty map, because the
    // first getline fails, and a repeated id keeps its last text.
    std::map<int, std::wstring> out;
    std::ifstream in(ProgramFolder() / "language" / (lcid + ".lan"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        // The line is skipped when it has no '=', when '=' is its first character, or when it does
        // not start with a digit, so std::stoi below always sees at least one leading digit.
        if (eq == std::string::npos || eq == 0 ||
            !std::isdigit(static_cast<unsigned char>(line[0]))) {
            continue;
        }
        std::string text = line.substr(eq + 1);
        // Drops the carriage return left by CRLF line endings, so that "Volume up\r" compares
        // equal to L"Volume up".
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        // Each char is widened one by one into a wchar_t, which keeps the text only because the
        // file is plain ASCII.
        out[std::stoi(line.substr(0, eq))] = std::wstring(text.begin(), text.end());
    }
    return out;
}

// The fixture builds a page on the test dialog, puts the picker on it, fills its table and paints
// a frame, so that every test starts from a drawn table and its own copy of the items.
class PickerTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        auto* page = static_cast<MPanel*>(
            dialog->CreateControl(L"TestPage", kPageId, {0, 0, 1000, 400}, L"", 1, 1));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(dialog->CreateControl(KeyFuncControl::kClassName, 9, {0, 0, 10, 10}, L"", 1, 1),
                  nullptr); // a page's control only
        picker = dynamic_cast<KeyFuncControl*>(page->CreateControl(
            KeyFuncControl::kClassName, kPickerId, {20, 20, 940, 300}, L"", 1, 1));
        ASSERT_NE(picker, nullptr);
        // The table is built here before the copy below is taken, since the tests index this copy
        // by position.
        picker->InitItemInfo();
        // This vector is the test's own copy; a test that changes captions must fetch it again, as
        // the tooltip test does.
        items = picker->GetItems();
        Frame();
    }
    // A linear search by value that returns -1 when no item has that value.
    int IndexOf(int value) const {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].value == value) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void Press(Point p) {
        headless->Click(hwnd, p.x, p.y);
        Pump();
    }
    // The integer midpoint of the item's window rect, where a press or hover lands on the item and
    // on no neighbour.
    Point Centre(int index) const {
        const Rect r = picker->GetItemWindowRect(index);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    KeyFuncControl* picker = nullptr;
    std::vector<KeyFuncItem> items;
};

TEST_F(PickerTest, TableHasTheKeysAndTheFunctionButtonsWithDistinctValues) {
    // There are 122 items, 18 of which are function buttons, so 104 are keys.
    ASSERT_EQ(items.size(), 122u);
    std::set<int> values;
    int functions = 0;
    for (const KeyFuncItem& item : items) {
        // insert(...).second is false for a value already seen, which flags a duplicate and names
        // it in the failure message.
        EXPECT_TRUE(values.insert(item.value).second) << item.value;
        // Function buttons carry an icon instead of a caption, while keys carry only a caption.
        if (item.IsFunction()) {
            ++functions;
            EXPECT_GE(item.value, 232);
            EXPECT_LE(item.value, 249);
            EXPECT_NE(item.icon, nullptr) << item.value; // shipped icons load
            EXPECT_TRUE(item.caption.empty());
        } else {
            EXPECT_FALSE(item.caption.empty());
        }
    }
    EXPECT_EQ(functions, 18);
    // Each value from 224 through 231 must appear exactly once in the table.
    for (int modifier = 224; modifier <= 231; ++modifier) {
        EXPECT_EQ(values.count(modifier), 1u) << modifier;
    }
    // Pairs that look alike are distinct items.
    const std::pair<int, int> twins[] = {{40, 88}, {45, 86}, {224, 228}, {225, 229}};
    for (auto [a, b] : twins) {
        // Each pair shares a caption but holds two different values, because the values were
        // already shown to be distinct.
        EXPECT_EQ(items[IndexOf(a)].caption, items[IndexOf(b)].caption);
    }
    for (int tall : {87, 88}) {
        // Items 87 and 88 are taller than the others, at a height of 61 pixels.
        EXPECT_EQ(items[IndexOf(tall)].rect.Height(), 61);
    }
}

TEST_F(PickerTest, PressReportsTheItemAndTheMarkFollowsTheProgram) {
    int value = -5, d1 = -5, d2 = -5;
    std::wstring caption = L"x";
    // Before any press there is no current item, so the call fails and leaves its out-parameters
    // untouched, and value keeps -5.
    EXPECT_FALSE(picker->GetCurItemData(nullptr, value, d1, d2, caption));
    EXPECT_EQ(value, -5);

    const int q = IndexOf(20);
    Press(Centre(q));
    ASSERT_FALSE(dialog->With(kNotifyButtonDown).empty());
    EXPECT_EQ(dialog->With(kNotifyButtonDown).back().id, kPickerId);
    // The button-down notification carries the pressed item's index, not its value.
    EXPECT_EQ(dialog->With(kNotifyButtonDown).back().wParam, static_cast<WPARAM>(q));
    ASSERT_TRUE(picker->GetCurItemData(nullptr, value, d1, d2, caption));
    EXPECT_EQ(value, 20);
    EXPECT_EQ(caption, L"Q");

    // Between Esc and F1.
    const Rect esc = picker->GetItemWindowRect(IndexOf(41));
    Press({esc.right + 10, esc.top + 5});
    // A press that hits no item reports index -1 as an unsigned WPARAM, and the current item is
    // cleared.
    EXPECT_EQ(dialog->With(kNotifyButtonDown).back().wParam, 0xFFFFFFFFu);
    EXPECT_FALSE(picker->GetCurItemData(nullptr, value, d1, d2, caption));

    // Each pair is a value to mark and the index expected to be checked. A value with no item (0,
    // 500) clears the mark to -1, and value 249 sits at index 0.
    const std::pair<int, int> marks[] = {{88, IndexOf(88)}, {0, -1}, {500, -1}, {249, 0}};
    for (auto [markValue, checked] : marks) {
        picker->SetItemCheckByItemData(markValue, 0, 0);
        EXPECT_EQ(picker->GetCheckedIndex(), checked) << markValue;
        // Marking never presses: the pressed index stays -1 in every case.
        EXPECT_EQ(picker->GetPressedIndex(), -1);
    }
    // The mark is drawn with another skin cell than its neighbour.
    picker->SetImage(L"img_customkey.png", 3);
    Frame();
    const Rect marked = picker->GetItemWindowRect(0), plain = picker->GetItemWindowRect(1);
    // Item 0 is still marked from value 249 above, and item 1 is not, so the two items' pixels at
    // the same offset must differ once the skin is set.
    EXPECT_NE(Pixel({marked.left + 3, marked.top + 3}), Pixel({plain.left + 3, plain.top + 3}));
}

// Long captions ("Scroll Lock", "NumLock") shrink, or take two lines, so
// that no caption runs over its key's edges; short ones keep their size.
TEST_F(PickerTest, PartsOfTheTableRepaintAsTheWholeTable) {
    // Hovered and marked keys in the parts, and parts that cut keys in two
    // or reach past the table's edge.
    picker->SetImage(L"img_customkey.png", 3);
    // Item 0 is hovered and item 5 is marked, so that both states are drawn inside the parts being
    // compared.
    headless->MouseMove(hwnd, Centre(0).x, Centre(0).y);
    picker->SetItemCheckByItemData(items[5].value, 0, 0);
    Frame();
    const Rect first = picker->GetItemWindowRect(0);
    const Rect fifth = picker->GetItemWindowRect(5);
    // The parts are inside the first key, straddling the fifth key and its neighbours, a thin
    // strip across the whole width, and a strip reaching past the table's bottom.
    EXPECT_TRUE(PartsRepaintAsTheWhole({
        {first.left + 3, first.top + 2, first.right - 4, first.bottom - 5},
        {fifth.left - 7, fifth.top + 6, fifth.right + 9, fifth.top + 11},
        {0, 100, 1000, 104},
        {930, 0, 960, 420},
    }));
}

TEST_F(PickerTest, EveryCaptionStaysInsideItsKey) {
    // All four captions below are checked at this font width.
    picker->SetFontWidth(13);
    for (int value : {20, 71, 83, 42}) { // Q, Scroll Lock, NumLock, Backspace
        SCOPED_TRACE(value);
        const int index = IndexOf(value);
        ASSERT_GE(index, 0);
        const Rect r = picker->GetItemWindowRect(index);
        // Repaints, then collects the key's pixels row by row, so pixel i lies in column i %
        // width.
        auto grab = [&] {
            Frame();
            std::vector<std::uint32_t> pixels;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    pixels.push_back(Pixel({x, y}));
            return pixels;
        };
        picker->UpdateControl(true);
        const std::vector<std::uint32_t> with = grab();
        // The key is painted once with its caption and once with an empty one; the pixels that
        // differ are the caption's.
        picker->SetItemDesc(value, L"");
        picker->UpdateControl(true);
        const std::vector<std::uint32_t> without = grab();
        // Restores the caption so that the next keys and later state see the table unchanged.
        picker->SetItemDesc(value, items[index].caption);
        // The columns the caption's pixels reach.
        int first = r.Width(), last = -1;
        for (size_t i = 0; i < with.size(); ++i) {
            if (with[i] != without[i]) {
                // Example: in a 50-pixel-wide key, pixel 123 lies in column 123 % 50 = 23.
                const int column = static_cast<int>(i) % r.Width();
                first = std::min(first, column);
                last = std::max(last, column);
            }
        }
        ASSERT_GE(last, 0) << "caption not drawn";
        // A margin of at least one column must stay untouched on each side, from column 1 to
        // column width − 2.
        EXPECT_GE(first, 1);
        EXPECT_LE(last, r.Width() - 2);
    }
}

TEST_F(PickerTest, FunctionButtonsTakeTheLanguageTextsAndOnlyThenATooltip) {
    const int volumeUp = IndexOf(234);
    headless->MouseMove(hwnd, Centre(volumeUp).x, Centre(volumeUp).y);
    // A second move of one pixel inside the same button gives the hover a move to react to. Before
    // the texts are applied the function buttons have empty captions, so no tooltip shows.
    headless->MouseMove(hwnd, Centre(volumeUp).x + 1, Centre(volumeUp).y);
    Pump();
    EXPECT_EQ(picker->GetHoverIndex(), volumeUp);
    EXPECT_EQ(dialog->GetManager().GetTooltipOwner(), nullptr);

    const auto texts = LanguageTexts("1033");
    // Ids missing from the file map to an empty string.
    picker->ApplyItemTexts([&](int id) {
        auto it = texts.find(id);
        return it == texts.end() ? std::wstring() : it->second;
    });
    items = picker->GetItems();
    EXPECT_EQ(items[volumeUp].caption, L"Volume up");
    EXPECT_EQ(items[IndexOf(249)].caption, L"My Computer");
    for (const KeyFuncItem& item : items) {
        if (item.IsFunction()) {
            EXPECT_FALSE(item.caption.empty()) << item.value;
        }
    }
    // The tooltip appears only now that the button has a caption, and its text is that caption.
    headless->MouseMove(hwnd, Centre(volumeUp).x + 2, Centre(volumeUp).y);
    Pump();
    EXPECT_EQ(dialog->GetManager().GetTooltipOwner(), picker);
    EXPECT_EQ(dialog->GetManager().GetToolTipWnd()->GetText(), L"Volume up");
    // Keys never show one.
    const int a = IndexOf(4);
    // A key keeps its caption as its label, so hovering it shows no tooltip.
    headless->MouseMove(hwnd, Centre(a).x, Centre(a).y);
    headless->MouseMove(hwnd, Centre(a).x + 1, Centre(a).y);
    Pump();
    EXPECT_EQ(picker->GetHoverIndex(), a);
    EXPECT_EQ(dialog->GetManager().GetTooltipOwner(), nullptr);
}

} // namespace
} // namespace VellumUI::Testing

// The macro page driven like a user on a private Xvfb with the simulated
// Q400: a macro added, recorded from keys typed into the window with xdotool
// (the simulated key filter grabs no real keyboard, so the window's own key
// events are what is recorded), exported through the file chooser and
// imported again from that file under the file's name, then assigned to a
// key that plays it when the simulated keyboard presses it. The database the
// program writes and the simulated virtual device's output log are the
// oracles; screenshots stay under the build folder.
// Exits 77 (skipped) without Xvfb, xdotool or the PNG to PPM converter.
#include "app/storage/SQLiteDB.h"
#include "app/tests/GuiFlowRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

namespace {

using namespace QuillonFlows;
namespace fs = std::filesystem;

// The macro page's buttons, in the main window's coordinates.
constexpr int kMacroTab = 2;
constexpr Spot kAddMacro{1060, 116};
constexpr Spot kImportMacro{1190, 76};
constexpr Spot kExportMacro{1190, 116};
constexpr Spot kRecordOrStop{1190, 196}; // one button shows at a time
constexpr Spot kSaveSteps{1185, 687};
constexpr Area kRecordButton{1130, 180, 120, 32};
constexpr Area kStepList{350, 425, 900, 235};
// The right Shift by its X key code: xdotool types the keysym Shift_R with
// the left Shift held.
constexpr const char* kRightShift = "62";

// The key page: a new profile, key A in the keyboard view, its menu's
// "Macro" entry (the second of 35-pixel rows below a 2-pixel margin) and
// the custom key dialog's Apply (660 x 360, Apply at its foot on the right).
constexpr int kKeyTab = 1;
constexpr Spot kNewProfile{125, 75};
constexpr Area kProfiles{80, 100, 240, 300};
constexpr Spot kKeyA{457, 267};
constexpr Spot kMenuMacro{40, 2 + 35 + 17};
constexpr Spot kDialogApply{545, 317};
// Key A is HID usage 4 on the simulated keyboard.
constexpr const char* kPressA = "key 4 down";
constexpr const char* kReleaseA = "key 4 up";
// What the recorded steps press on the virtual device, as evdev codes: A,
// keypad 7, 1, 4, 5, 0 and Del, keypad Enter, right Shift.
constexpr int kPlayedPresses[] = {30, 71, 79, 75, 76, 82, 83, 96, 54};

struct StoredMacro {
    int id = 0;
    std::string name;
    bool operator==(const StoredMacro&) const = default;
};

class MacroFlowTest : public GuiFlowTest {
protected:
    void SetUp() override {
        GuiFlowTest::SetUp();
        // The file chooser keeps its settings in memory, not in a dconf
        // that would need a session bus.
        env.Set("GSETTINGS_BACKEND", "memory");
        env.Set("QUILLON_SIM_OUTPUT", DeviceLog().string());
    }
    // What the simulated virtual device emitted, one "key <code> down|up"
    // line per event.
    fs::path DeviceLog() const { return home.Home() / "virtual-device.log"; }
    std::string OutputText() const {
        std::ifstream in(DeviceLog());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The codes pressed on the virtual device after `from` characters of its
    // log, in order.
    std::vector<int> PressesAfter(std::size_t from) const {
        std::vector<int> codes;
        std::istringstream lines(OutputText().substr(std::min(from, OutputText().size())));
        std::string word, state;
        int code = 0;
        while (lines >> word >> code >> state) {
            if (word == "key" && state == "down")
                codes.push_back(code);
        }
        return codes;
    }
    static bool RightClickIn(const std::string& target, Spot at) {
        return QuillonTesting::RunProgram({"xdotool", "mousemove", "--window", target,
                                           std::to_string(at.x), std::to_string(at.y), "click",
                                           "3"}) == 0;
    }
    // The keyboard's database below the private HOME.
    fs::path Database() const {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(home.Home(), error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().extension() == ".db" && it->path().parent_path().filename() == "db")
                return it->path();
        }
        return {};
    }
    // Rows of `sql`, each row's columns joined with "/"; empty while the
    // program holds the file.
    std::vector<std::string> Query(const std::string& sql, int columns) const {
        std::vector<std::string> rows;
        Quillon::SQLiteDB db;
        const fs::path file = Database();
        if (file.empty() || !db.Open(file.string(), "", Quillon::kSQLiteOpenReadWrite))
            return rows;
        Quillon::SQLiteStatement s;
        if (db.Prepare(s, sql.c_str()) != Quillon::kSQLiteOk)
            return rows;
        while (s.Step() == Quillon::kSQLiteRow) {
            std::string row;
            for (int c = 0; c < columns; ++c) {
                const char* text = s.ColumnText(c);
                row += (c ? "/" : "") + std::string(text ? text : "");
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<StoredMacro> Macros() const {
        std::vector<StoredMacro> macros;
        for (const std::string& row :
             Query("SELECT macro_id, name FROM t_macro_data ORDER BY macro_id", 2)) {
            const std::size_t slash = row.find('/');
            macros.push_back({std::stoi(row.substr(0, slash)), row.substr(slash + 1)});
        }
        return macros;
    }
    // "name/type/value" of each step.
    std::vector<std::string> Steps(int macroId) const {
        return Query("SELECT desc, type, value FROM t_macrorecord WHERE macro_id = " +
                         std::to_string(macroId) + " ORDER BY record_index",
                     3);
    }

    // Opens the file chooser titled `title` with `button`, types `path` into
    // it and takes it with Enter.
    void ChooseFile(pid_t pid, Spot button, const std::string& title, const fs::path& path,
                    const std::string& keep) {
        std::string chooser;
        ASSERT_TRUE(ClickUntil(window, button,
                               [&] { return !(chooser = VisibleWindow(pid, title)).empty(); }));
        Grab({0, 0, kWindowWidth, kWindowHeight}, keep);
        // Keys go to the chooser: it has the input focus and the pointer.
        ASSERT_EQ(QuillonTesting::RunProgram({"xdotool", "windowfocus", "--sync", chooser}), 0);
        ASSERT_EQ(
            QuillonTesting::RunProgram({"xdotool", "mousemove", "--window", chooser, "20", "20"}),
            0);
        // The location field takes a whole path: Ctrl+L opens it (the save
        // chooser shows it already), Ctrl+A selects what it proposes.
        ASSERT_EQ(
            QuillonTesting::RunProgram({"xdotool", "key", "--delay", "100", "ctrl+l", "ctrl+a"}),
            0);
        ASSERT_EQ(
            QuillonTesting::RunProgram({"xdotool", "type", "--delay", "30", "--", path.string()}),
            0);
        Grab({0, 0, kWindowWidth, kWindowHeight}, keep + "-typed");
        ASSERT_EQ(QuillonTesting::RunProgram({"xdotool", "key", "--delay", "200", "Return"}), 0);
        ASSERT_TRUE(WaitFor([&] { return !IsVisible(pid, title); }));
        // The input focus goes back to the main window, as a window manager
        // would give it.
        ASSERT_EQ(QuillonTesting::RunProgram({"xdotool", "windowfocus", "--sync", window}), 0);
    }
};

TEST_F(MacroFlowTest, RecordTypedKeysExportImportAndPlayFromAKey) {
    const pid_t pid = Start();
    ASSERT_TRUE(ShowUp(pid));
    ASSERT_TRUE(ChooseKeyboard());
    ASSERT_TRUE(ClickChanging(kTabs[kMacroTab], kPageArea));
    ASSERT_TRUE(ClickUntil(window, kAddMacro, [&] { return Macros().size() == 1; }));
    const StoredMacro added = Macros()[0];
    EXPECT_EQ(added.name, "Macro 1");

    // Recording: the button turns into the stop button.
    ASSERT_TRUE(ClickChanging(kRecordOrStop, kRecordButton));
    // The keypad with NumLock off (the X server starts with it off), keypad
    // Enter, a letter and the right-hand Shift.
    const Shot noSteps = Grab(kStepList);
    ASSERT_EQ(QuillonTesting::RunProgram({"xdotool", "mousemove", "--window", window,
                                          std::to_string(kStepList.x + 100),
                                          std::to_string(kStepList.y + 100)}),
              0);
    ASSERT_EQ(QuillonTesting::RunProgram({"xdotool", "key", "--delay", "60", "a", "KP_Home",
                                          "KP_End", "KP_Left", "KP_Begin", "KP_Insert", "KP_Delete",
                                          "KP_Enter", kRightShift}),
              0);
    EXPECT_TRUE(WaitFor([&] { return Grab(kStepList) != noSteps; }));
    Grab({0, 0, kWindowWidth, kWindowHeight}, "recording");
    ASSERT_TRUE(ClickChanging(kRecordOrStop, kRecordButton));
    const std::vector<std::string> recorded = {
        "A/2/65",          "A/3/65",       "Num 7/2/103",   "Num 7/3/103",   "Num 1/2/97",
        "Num 1/3/97",      "Num 4/2/100",  "Num 4/3/100",   "Num 5/2/101",   "Num 5/3/101",
        "Num 0/2/96",      "Num 0/3/96",   "Num Del/2/110", "Num Del/3/110", "Num Enter/2/108",
        "Num Enter/3/108", "RShift/2/161", "RShift/3/161"};
    // The stop saves the steps; so does the save button.
    EXPECT_TRUE(WaitFor([&] { return Steps(added.id) == recorded; })) << [&] {
        std::string rows;
        for (const std::string& row : Steps(added.id))
            rows += row + " ";
        return rows;
    }();
    ClickIn(window, kSaveSteps);
    EXPECT_TRUE(WaitFor([&] { return Steps(added.id) == recorded; }));

    // Export through the chooser, then import that file: the new macro is
    // named after the file and has the same steps.
    const fs::path file = home.Home() / "Typed keys.xml";
    ASSERT_NO_FATAL_FAILURE(ChooseFile(pid, kExportMacro, "Export macro", file, "export-chooser"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(file); }));
    ASSERT_NO_FATAL_FAILURE(ChooseFile(pid, kImportMacro, "Import", file, "import-chooser"));
    ASSERT_TRUE(WaitFor([&] { return Macros().size() == 2; }));
    const StoredMacro imported = Macros()[1];
    EXPECT_EQ(imported.name, "Typed keys");
    EXPECT_NE(imported.id, added.id);
    EXPECT_EQ(Steps(imported.id), recorded);
    EXPECT_EQ(Macros()[0], added);
    Whole("imported");

    // Key A of a new profile gets the recorded macro through its menu and
    // the custom key dialog; pressed on the keyboard, it plays the macro's
    // keys through the virtual device.
    ASSERT_TRUE(ClickChanging(kTabs[kKeyTab], kPageArea));
    ASSERT_TRUE(ClickChanging(kNewProfile, kProfiles));
    std::string menu;
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (menu.empty() && std::chrono::steady_clock::now() < end) {
        if (RightClickIn(window, kKeyA))
            WaitFor([&] { return !(menu = VisibleWindow(pid, "Menu Window")).empty(); },
                    kClickAgainAfter);
    }
    ASSERT_FALSE(menu.empty());
    ASSERT_TRUE(ClickUntil(menu, kMenuMacro, [&] { return IsVisible(pid, "CustomKeyDlg"); }));
    const std::string dialog = WindowOf(pid, "CustomKeyDlg");
    ASSERT_FALSE(dialog.empty());
    Whole("custom-key");
    // The dialog offers the macros in list order, the recorded one first.
    ASSERT_TRUE(ClickUntil(dialog, kDialogApply, [&] { return !IsVisible(pid, "CustomKeyDlg"); }));
    EXPECT_TRUE(WaitFor([&] {
        return Query("SELECT macro_type, macro_value FROM t_key_macro_data WHERE key_code = 4",
                     2) == std::vector<std::string>{"3/" + std::to_string(added.id)};
    }));
    const std::size_t before = OutputText().size();
    const std::vector<int> played(std::begin(kPlayedPresses), std::end(kPlayedPresses));
    ASSERT_TRUE(Control(kPressA) && Control(kReleaseA));
    EXPECT_TRUE(WaitFor([&] { return PressesAfter(before) == played; })) << OutputText();
    kill(pid, SIGTERM);
    Ended(pid, 0);
}

} // namespace

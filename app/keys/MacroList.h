// The macro page without its widgets: the macro list (display name and
// macro id, database order), its selection, the copied macro, the play
// settings of the selected macro and its step list. The page mirrors these
// into its controls after each operation and shows the message an outcome
// names. The recorder (MacroRecorder) appends to the same step list.
//
// Owned by the macro page; UI thread only. The database is not owned and
// must outlive the object.
#pragma once

#include <string>
#include <vector>

#include "app/storage/KeyboardDB.h"

namespace Quillon {

// Delay modes of recording (t_macro_data.delay_type).
inline constexpr int kDelayMeasured = 1;
inline constexpr int kDelayNone = 2;
inline constexpr int kDelayFixed = 3;
// Fixed delay when mode 3 is not chosen, and the edit's first text.
inline constexpr int kDefaultFixedDelayMs = 10;
// An edited step delay that is left empty becomes this.
inline constexpr int kEmptyEditedDelayMs = 10;
// Step types the program records.
inline constexpr int kStepPressed = 2;
inline constexpr int kStepReleased = 3;

// Adds a macro and its steps under the new id, in the caller's transaction.
// The new id, or 0 when a row could not be added.
int AddMacroWithSteps(KeyboardDB& database, const MacroInfo& macro,
                      std::vector<MacroRecordInfo> steps);

struct MacroItem {
    std::wstring text; // display name
    int id = 0;        // macro id
};

// The play settings the page shows for the selected macro.
struct MacroPlaySettings {
    int play_times = 1;
    int delay_type = kDelayMeasured;
    int delay_time = kDefaultFixedDelayMs;
};

enum class MacroRenameOutcome {
    Renamed,
    Blocked, // information box 33/621; the item shows its stored name again
    Empty,   // information box 33/330; the item shows its stored name again
    Failed,
};

class MacroList {
public:
    explicit MacroList(KeyboardDB& database);

    // Current language ("LCID") and the macro word (UI text 331).
    void SetLanguage(int language, std::wstring macroWord);

    // Reads the macros and selects the first (loading its steps). False when
    // there is none: the page disables its controls.
    bool Rebuild();
    // Selects item `index` (-1: none) and loads its steps and settings.
    bool Select(int index);

    // Adds "<macro word> n", selects it with its (empty) steps.
    bool Add();
    // Deletes the selected macro, its steps and every key assignment that
    // plays it; the item before it becomes selected. The caller refreshes
    // the key page and re-arms the key filter when this returns true.
    bool DeleteSelected();
    // Copies the selected macro and pastes it at once; Paste alone repeats
    // it (the list's menu). The copy is "<name> - n" with the same settings
    // and steps; it is added unselected. False when nothing was added.
    bool CopySelected();
    bool Paste();
    int GetCopiedMacro() const { return m_copied; }
    MacroRenameOutcome RenameSelected(const std::wstring& text);
    // Adds an item made elsewhere (an imported macro), unselected.
    void AddImported(const std::wstring& name, int id);

    // Saves the play times edit's text and the delay settings for the
    // selected macro. The number is kept within 1..99; `playTimesText` is
    // set to what the edit must show. The delay time counts for mode 3 only.
    bool SavePlaySettings(std::wstring& playTimesText, int delayType, int fixedDelay);

    // ---- the step list ----
    const std::vector<MacroRecordInfo>& GetSteps() const { return m_steps; }
    std::vector<MacroRecordInfo>& EditSteps() { return m_steps; }
    int GetStepSel() const { return m_stepSel; }
    void SetStepSel(int index);
    // Each edit saves the steps at once.
    bool MoveStepUp();
    bool MoveStepDown();
    bool DeleteStep();
    // Row `index` got a new delay from the list's editor (up to five
    // digits; an empty text means 10).
    bool SetStepDelay(int index, const std::wstring& text);
    // A press and a release of `virtualKey` (named `name`, `delay` ms after
    // each) put before or after the selected step, at the end when none is
    // selected; the press becomes the selected step. False without a macro.
    bool InsertKeySteps(bool beforeSelected, int virtualKey, const std::wstring& name, int delay);
    // Replaces the macro's stored steps by the list, in list order.
    bool SaveSteps();

    const std::vector<MacroItem>& GetItems() const { return m_items; }
    int GetCurSel() const { return m_selected; }
    int GetSelectedMacro() const;
    const MacroPlaySettings& GetPlaySettings() const { return m_settings; }
    std::vector<std::wstring> GetItemTexts() const;

private:
    void LoadSteps();

    KeyboardDB& m_database;
    std::vector<MacroItem> m_items;
    int m_selected = -1;
    int m_copied = 0;
    MacroPlaySettings m_settings;
    std::vector<MacroRecordInfo> m_steps;
    int m_stepSel = -1;
    int m_language = 0;
    std::wstring m_macroWord = L"Macro";
};

} // namespace Quillon

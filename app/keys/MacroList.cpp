/*
 * Mirrors the macro page in memory: the macro items, the selected macro with its play settings and
 * step list, and the id of a copied macro. Select routes through LoadSteps, which reloads steps
 * and settings and also forgets the copied id. Every step edit changes the in-memory list first
 * and then calls SaveSteps, which rewrites all of the macro's stored steps inside one transaction.
 * Paste adds the copied macro and its steps together through AddMacroWithSteps under a transaction
 * of its own.
 */
#include "app/keys/MacroList.h"

#include "app/base/AppSettings.h"

#include <algorithm>

#include "app/keys/MacroPlayback.h"
#include "app/keys/NameRules.h"

namespace Quillon {

namespace {

// The step list's delay editor takes at most five digits.
constexpr std::size_t kDelayEditDigits = 5;

} // namespace

// `steps` is taken by value, so the caller's list is untouched; each step gets the new id. The
// first failed row returns 0 without removing the rows already added, and the caller's transaction
// decides whether they stay.
int AddMacroWithSteps(KeyboardDB& database, const MacroInfo& macro,
                      std::vector<MacroRecordInfo> steps) {
    const int id = database.AddMacroFull(macro);
    if (id <= 0) {
        return 0;
    }
    for (MacroRecordInfo& step : steps) {
        step.macro_id = id;
        if (database.AddMacroRecord(step) <= 0) {
            return 0;
        }
    }
    return id;
}

MacroList::MacroList(KeyboardDB& database) : m_database(database) {}

void MacroList::SetLanguage(int language, std::wstring macroWord) {
    m_language = language;
    m_macroWord = std::move(macroWord);
}

std::vector<std::wstring> MacroList::GetItemTexts() const {
    return TextsOf(m_items);
}

int MacroList::GetSelectedMacro() const {
    // Any out-of-range selection, -1 included, reads as macro 0.
    if (m_selected < 0 || m_selected >= static_cast<int>(m_items.size())) {
        return 0;
    }
    return m_items[static_cast<std::size_t>(m_selected)].id;
}

bool MacroList::Rebuild() {
    m_items.clear();
    m_steps.clear();
    m_stepSel = -1;
    m_copied = 0;
    m_selected = -1;
    std::vector<MacroInfo> macros;
    m_database.GetMacros(macros);
    for (const MacroInfo& macro : macros) {
        m_items.push_back({MacroDisplayName(macro.name, m_language, m_macroWord), macro.macro_id});
    }
    // With no macros, Select(-1) clears the steps and returns false.
    return Select(m_items.empty() ? -1 : 0);
}

bool MacroList::Select(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        m_selected = -1;
        m_steps.clear();
        m_stepSel = -1;
        return false;
    }
    m_selected = index;
    LoadSteps();
    return true;
}

void MacroList::LoadSteps() {
    m_steps.clear();
    m_stepSel = -1;
    // Settings go back to their defaults first, so a macro that cannot be read shows play times 1,
    // mode 1 and delay 10.
    m_settings = MacroPlaySettings{};
    // Clearing the copied id here means that changing the selection makes a later Paste fail until
    // CopySelected runs again.
    m_copied = 0;
    MacroInfo macro;
    const int id = GetSelectedMacro();
    if (id <= 0 || !m_database.GetMacro(id, macro)) {
        return;
    }
    m_settings.play_times = macro.play_times;
    // Only modes 2 and 3 are kept; any other stored mode shows as mode 1.
    if (macro.delay_type == kDelayNone || macro.delay_type == kDelayFixed) {
        m_settings.delay_type = macro.delay_type;
    }
    // The fixed delay is shown only in mode 3, so mode 1 with a stored 50 ms shows the default 10.
    if (macro.delay_type == kDelayFixed) {
        m_settings.delay_time = macro.delay_time;
    }
    m_database.GetMacroRecords(id, m_steps);
}

bool MacroList::Add() {
    // The name is made unique against the texts currently displayed, not against the database.
    const std::wstring name = MakeUniqueName(m_macroWord, GetItemTexts());
    const int id = m_database.AddMacro(name);
    if (id <= 0) {
        return false;
    }
    m_items.push_back({name, id});
    return Select(static_cast<int>(m_items.size()) - 1);
}

bool MacroList::DeleteSelected() {
    const int id = GetSelectedMacro();
    if (id <= 0) {
        return false;
    }
    const bool deleted = m_database.DeleteMacro(id);
    int next = m_selected;
    if (deleted) {
        m_items.erase(m_items.begin() + m_selected);
        // Deleting index 2 selects 1; deleting index 0 selects the item that moved into its place,
        // or none when the list is now empty.
        next = m_selected > 0 ? m_selected - 1 : (m_items.empty() ? -1 : 0);
    }
    // After a failed delete the same item is selected again, which reloads its steps.
    Select(next);
    return deleted;
}

bool MacroList::CopySelected() {
    m_copied = GetSelectedMacro();
    // With nothing selected the copied id is 0 and Paste returns false.
    return Paste();
}

bool MacroList::Paste() {
    MacroInfo macro;
    if (m_copied <= 0 || !m_database.GetMacro(m_copied, macro)) {
        return false;
    }
    std::vector<MacroRecordInfo> steps;
    m_database.GetMacroRecords(m_copied, steps);
    MacroInfo copy = macro;
    copy.name = MakeUniqueName(macro.name + L" -", GetItemTexts());
    // The copy comes whole or not at all.
    KeyboardDB::Transaction transaction(m_database);
    const int id =
        transaction.IsActive() ? AddMacroWithSteps(m_database, copy, std::move(steps)) : 0;
    if (id <= 0 || !transaction.Commit()) {
        return false;
    }
    // Added at the end while the selection stays where it was.
    m_items.push_back({copy.name, id});
    return true;
}

MacroRenameOutcome MacroList::RenameSelected(const std::wstring& text) {
    const int id = GetSelectedMacro();
    if (id <= 0) {
        return MacroRenameOutcome::Failed;
    }
    MacroItem& item = m_items[static_cast<std::size_t>(m_selected)];
    // Puts the stored name back into the item, overriding whatever text the list editor left in
    // it.
    const auto restore = [&] {
        MacroInfo macro;
        if (m_database.GetMacro(id, macro)) {
            item.text = macro.name;
        }
    };
    // The blocked-name check comes before the empty check, so the outcomes keep that priority.
    if (IsBlockedName(text)) {
        restore();
        return MacroRenameOutcome::Blocked;
    }
    if (text.empty()) {
        restore();
        return MacroRenameOutcome::Empty;
    }
    if (!m_database.RenameMacro(id, text)) {
        restore();
        return MacroRenameOutcome::Failed;
    }
    item.text = text;
    return MacroRenameOutcome::Renamed;
}

void MacroList::AddImported(const std::wstring& name, int id) {
    // Touches neither the database nor the selection.
    m_items.push_back({name, id});
}

bool MacroList::SavePlaySettings(std::wstring& playTimesText, int delayType, int fixedDelay) {
    const int id = GetSelectedMacro();
    if (id <= 0) {
        return false;
    }
    MacroInfo macro;
    macro.macro_id = id;
    // Text outside the range is clamped, e.g. "250" becomes kMaxPlayTimes, and the edit is then
    // given that number back.
    macro.play_times = std::clamp(DecimalValue(playTimesText), kMinPlayTimes, kMaxPlayTimes);
    playTimesText = std::to_wstring(macro.play_times);
    macro.delay_type =
        delayType == kDelayNone || delayType == kDelayFixed ? delayType : kDelayMeasured;
    macro.delay_time = macro.delay_type == kDelayFixed ? std::clamp(fixedDelay, 0, kMaxStepDelayMs)
                                                       : kDefaultFixedDelayMs;
    if (!m_database.UpdateMacroPlay(macro)) {
        return false;
    }
    // The shown settings change only after the database update succeeds.
    m_settings = {macro.play_times, macro.delay_type, macro.delay_time};
    return true;
}

void MacroList::SetStepSel(int index) {
    m_stepSel = index >= 0 && index < static_cast<int>(m_steps.size()) ? index : -1;
}

bool MacroList::MoveStepUp() {
    if (m_stepSel <= 0) {
        return false;
    }
    std::swap(m_steps[static_cast<std::size_t>(m_stepSel)],
              m_steps[static_cast<std::size_t>(m_stepSel - 1)]);
    // The selection follows the moved step.
    --m_stepSel;
    return SaveSteps();
}

bool MacroList::MoveStepDown() {
    if (m_stepSel < 0 || m_stepSel + 1 >= static_cast<int>(m_steps.size())) {
        return false;
    }
    std::swap(m_steps[static_cast<std::size_t>(m_stepSel)],
              m_steps[static_cast<std::size_t>(m_stepSel + 1)]);
    ++m_stepSel;
    return SaveSteps();
}

bool MacroList::DeleteStep() {
    if (m_stepSel < 0) {
        return false;
    }
    m_steps.erase(m_steps.begin() + m_stepSel);
    // The same index now names the next step; deleting the last step leaves the index equal to the
    // size, so the selection becomes -1.
    SetStepSel(m_stepSel);
    return SaveSteps();
}

bool MacroList::SetStepDelay(int index, const std::wstring& text) {
    if (index < 0 || index >= static_cast<int>(m_steps.size())) {
        return false;
    }
    int delay = kEmptyEditedDelayMs;
    if (!text.empty()) {
        // Only the first five characters are parsed, so "1234567" is read as 12345 and then
        // clamped to kMaxStepDelayMs.
        delay = std::clamp(DecimalValue(text.substr(0, kDelayEditDigits)), 0, kMaxStepDelayMs);
    }
    m_steps[static_cast<std::size_t>(index)].delay_time = delay;
    return SaveSteps();
}

bool MacroList::InsertKeySteps(bool beforeSelected, int virtualKey, const std::wstring& name,
                               int delay) {
    if (GetSelectedMacro() <= 0) {
        return false;
    }
    const int count = static_cast<int>(m_steps.size());
    // With 4 steps and step 1 selected, inserting after gives position 2: the press lands at 2,
    // the release at 3, and the selection moves to 2.
    const int at = m_stepSel < 0 ? count : beforeSelected ? m_stepSel : m_stepSel + 1;
    MacroRecordInfo press;
    press.desc = name;
    press.type = kStepPressed;
    press.value = virtualKey;
    press.delay_time = std::clamp(delay, 0, kMaxStepDelayMs);
    // The release copies the press, including its delay, and changes only the type.
    MacroRecordInfo release = press;
    release.type = kStepReleased;
    m_steps.insert(m_steps.begin() + at, {press, release});
    m_stepSel = at;
    return SaveSteps();
}

bool MacroList::SaveSteps() {
    const int id = GetSelectedMacro();
    if (id <= 0) {
        return false;
    }
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        m_steps[i].macro_id = id;
        // Steps are renumbered 0 to n-1 so that the stored order matches the list.
        m_steps[i].record_index = static_cast<int>(i);
    }
    // Delete and insert as one transaction: a failure leaves the old steps.
    KeyboardDB::Transaction transaction(m_database);
    if (!transaction.IsActive() || !m_database.DeleteMacroRecords(id)) {
        // Returning before Commit leaves the transaction uncommitted.
        return false;
    }
    for (const MacroRecordInfo& step : m_steps) {
        if (m_database.AddMacroRecord(step) <= 0) {
            return false;
        }
    }
    return transaction.Commit();
}

} // namespace Quillon

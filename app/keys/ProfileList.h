// The profile list of the key page, without its widget: the items (display
// name and profile id) in database order, the selected item and the key
// profile whose assignments the key page shows. The page mirrors the items
// into its DListBox after each operation and shows the message an outcome
// names; the questions (delete) are asked by the page before it calls here.
//
// Owned by the key page; UI thread only. The database is not owned and must
// outlive the list.
#pragma once

#include <string>
#include <vector>

#include "app/storage/KeyboardDB.h"

namespace Quillon {

// Most profiles the list accepts.
inline constexpr int kMaxProfiles = 200;

struct ProfileItem {
    std::wstring text; // display name
    int id = 0;        // profile id
};

enum class ProfileAddOutcome {
    Added,        // selected, now the key profile; re-arm the key filter
    LimitReached, // information box: title UI text 65, text 295
    Failed,       // nothing added, nothing shown
};

enum class ProfileDeleteOutcome {
    NotAllowed, // one item or none, or nothing selected: do nothing
    Deleted,    // refresh the key page, queue task 6, open the wait dialog
    Failed,     // the list is unchanged
};

enum class ProfileRenameOutcome {
    Renamed,
    Refused, // information box 33/330; the item shows its stored name again
    Failed,  // the database did not take it; the item shows the stored name
};

class ProfileList {
public:
    explicit ProfileList(KeyboardDB& database);

    // The current language ("LCID" setting) and its profile word (UI text
    // 65), used for display names and generated names.
    void SetLanguage(int language, std::wstring profileWord);

    // Reads the profiles, creating the three first ones (and the
    // configuration rows) in an empty database, makes one active when none
    // is, selects it and makes it the key profile. False when the database
    // gives no profile at all (the list stays empty).
    bool Rebuild();

    ProfileAddOutcome Add();
    // Deletes the selected profile (its key assignments stay in the
    // database). Afterwards the selection and the key profile name the same
    // neighbouring profile.
    ProfileDeleteOutcome DeleteSelected();
    // Ends an in-place rename of the selected item with the typed text.
    ProfileRenameOutcome RenameSelected(const std::wstring& text);
    // Selects item `index` (-1: none) and makes it the key profile and the
    // active profile. False for no selection: the page disables the
    // keyboard view.
    bool Select(int index);

    const std::vector<ProfileItem>& GetItems() const { return m_items; }
    int GetCurSel() const { return m_selected; }
    int GetKeyProfile() const { return m_keyProfile; }
    // The text each item shows; also the names the unique name rule avoids.
    std::vector<std::wstring> GetItemTexts() const;
    // Shows every item's stored name again through the display rule of the
    // language last set (after a language change); the selection and the
    // key profile stay.
    void Relabel();
    // Adds an item made elsewhere (an imported profile), selects it and makes
    // it the key profile and the active profile.
    void AddImported(const std::wstring& name, int id);

private:
    int IndexOf(int id) const;

    KeyboardDB& m_database;
    std::vector<ProfileItem> m_items;
    int m_selected = -1;
    int m_keyProfile = 0;
    int m_language = 0;
    std::wstring m_profileWord = L"Profile";
};

} // namespace Quillon

/*
 * Keeps the profile list a page shows in step with the database. Each item pairs a display name
 * with a profile id, and the class tracks the selected index and the key profile id. Rebuild
 * reloads everything from the database, creating three profiles when it is empty, and settles the
 * active profile. Add, DeleteSelected, RenameSelected and AddImported change the database and the
 * items together. Rebuild and Add use the language and profile word last given to SetLanguage.
 */
#include "app/keys/ProfileList.h"

#include "app/keys/NameRules.h"

namespace Quillon {

namespace {

// A new database starts with this many profiles.
constexpr int kFirstRunProfiles = 3;

} // namespace

ProfileList::ProfileList(KeyboardDB& database) : m_database(database) {}

void ProfileList::SetLanguage(int language, std::wstring profileWord) {
    m_language = language;
    m_profileWord = std::move(profileWord);
}

std::vector<std::wstring> ProfileList::GetItemTexts() const {
    return TextsOf(m_items);
}

// Returns the position of the item with profile id `id`, or -1 if there is none.
int ProfileList::IndexOf(int id) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool ProfileList::Rebuild() {
    m_items.clear();
    m_selected = -1;
    m_keyProfile = 0;
    std::vector<ProfileInfo> rows;
    // A result of 0 is treated as an empty table, which starts the first-run setup.
    if (m_database.GetProfiles(rows) == 0) {
        // First run: "<word> 1" gets the configuration rows and becomes
        // active, then "<word> 2" and "<word> 3" follow.
        int first = 0;
        for (int n = 1; n <= kFirstRunProfiles; ++n) {
            ProfileInfo profile;
            profile.name = m_profileWord + L" " + std::to_wstring(n);
            const int id = m_database.AddProfile(profile);
            if (n == 1) {
                first = id;
                // The default configuration is inserted only if the first profile was actually
                // added, meaning its id is above 0.
                if (id > 0) {
                    m_database.InsertDefaultConfig();
                }
            }
        }
        if (first > 0) {
            m_database.SetActiveProfile(first);
        }
        // The profiles are read again so `rows` holds the new ones with their ids.
        m_database.GetProfiles(rows);
    }
    for (const ProfileInfo& row : rows) {
        m_items.push_back({ProfileDisplayName(row.name, m_language, m_profileWord), row.profile});
    }
    if (m_items.empty()) {
        return false;
    }
    int current = m_database.GetActiveProfile();
    // An active id of 0, or one not in the list, falls back to the first item, and the database is
    // updated so both agree.
    if (current == 0 || IndexOf(current) < 0) {
        current = m_items.front().id;
        m_database.SetActiveProfile(current);
    }
    m_selected = IndexOf(current);
    m_keyProfile = current;
    return true;
}

ProfileAddOutcome ProfileList::Add() {
    // At kMaxProfiles items nothing is written and LimitReached is returned.
    if (static_cast<int>(m_items.size()) >= kMaxProfiles) {
        return ProfileAddOutcome::LimitReached;
    }
    ProfileInfo profile;
    // The name is numbered against the shown texts, so a translated display name also counts as
    // taken.
    profile.name = MakeUniqueName(m_profileWord, GetItemTexts());
    const int id = m_database.AddProfile(profile);
    if (id <= 0) {
        return ProfileAddOutcome::Failed;
    }
    // Not marked active until the user picks a profile in the list.
    m_items.push_back({profile.name, id});
    m_selected = static_cast<int>(m_items.size()) - 1;
    m_keyProfile = id;
    return ProfileAddOutcome::Added;
}

ProfileDeleteOutcome ProfileList::DeleteSelected() {
    // The last remaining profile is never deleted, and an out-of-range selection is refused as
    // well.
    if (m_items.size() <= 1 || m_selected < 0 || m_selected >= static_cast<int>(m_items.size())) {
        return ProfileDeleteOutcome::NotAllowed;
    }
    if (!m_database.DeleteProfile(m_items[static_cast<std::size_t>(m_selected)].id)) {
        return ProfileDeleteOutcome::Failed;
    }
    const int removed = m_selected;
    m_items.erase(m_items.begin() + removed);
    // The item before the deleted one, or the new first item; the selection
    // and the key profile always name the same profile.
    m_selected = removed > 0 ? removed - 1 : 0;
    // Example: deleting index 2 of 4 selects index 1, and deleting index 0 selects the new index
    // 0.
    m_keyProfile = m_items[static_cast<std::size_t>(m_selected)].id;
    return ProfileDeleteOutcome::Deleted;
}

ProfileRenameOutcome ProfileList::RenameSelected(const std::wstring& text) {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_items.size())) {
        return ProfileRenameOutcome::Failed;
    }
    ProfileItem& item = m_items[static_cast<std::size_t>(m_selected)];
    // Puts the stored name back into the item, which may already show the typed text; if the
    // lookup fails, the item keeps its current text.
    const auto restore = [&] {
        std::wstring stored;
        if (m_database.GetProfileName(item.id, stored)) {
            item.text = stored;
        }
    };
    // Empty and blocked names are refused without writing to the database.
    if (text.empty() || IsBlockedName(text)) {
        restore();
        return ProfileRenameOutcome::Refused;
    }
    if (!m_database.RenameProfile(item.id, text)) {
        restore();
        return ProfileRenameOutcome::Failed;
    }
    item.text = text;
    return ProfileRenameOutcome::Renamed;
}

// An out-of-range index clears the selection but keeps the key profile; a valid index also makes
// that profile active in the database.
bool ProfileList::Select(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        m_selected = -1;
        return false;
    }
    m_selected = index;
    m_keyProfile = m_items[static_cast<std::size_t>(index)].id;
    m_database.SetActiveProfile(m_keyProfile);
    return true;
}

// Refreshes only the texts, matching items to rows by id; an item without a matching row keeps its
// text.
void ProfileList::Relabel() {
    std::vector<ProfileInfo> rows;
    m_database.GetProfiles(rows);
    for (ProfileItem& item : m_items) {
        for (const ProfileInfo& row : rows) {
            if (row.profile == item.id) {
                item.text = ProfileDisplayName(row.name, m_language, m_profileWord);
                break;
            }
        }
    }
}

// The item is appended under the given name as shown, then selected through Select, which also
// makes it the active profile.
void ProfileList::AddImported(const std::wstring& name, int id) {
    m_items.push_back({name, id});
    Select(static_cast<int>(m_items.size()) - 1);
}

} // namespace Quillon

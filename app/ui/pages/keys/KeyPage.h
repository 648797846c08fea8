// The key assignment page: profiles, key assignments and the key function
// picker. The routing table names its handlers.
//
// Threads: UI thread only.
#pragma once

#include "app/ui/pages/PageBase.h"

#include <memory>
#include <string>

namespace Quillon {

class ProfileList;
struct KeyMacroInfo;

// Profiles, key assignments and the key function picker.
class KeyPage : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // Reloads the profile list and the key page from the database.
    void Reload();
    // Shows the key profile's assignments again and re-arms the key filter
    // (after its rows changed elsewhere); the profile list stays.
    void Refresh();

    LRESULT OnProfileAdd(const ControlEvent&);
    LRESULT OnProfileDelete(const ControlEvent&);
    LRESULT OnProfileRename(const ControlEvent&);
    LRESULT OnProfileImport(const ControlEvent&);
    LRESULT OnProfileExport(const ControlEvent&);
    LRESULT OnProfileList(const ControlEvent&);
    LRESULT OnKeyView(const ControlEvent&);
    LRESULT OnKeyFunction(const ControlEvent&);

    // Shows the assignments of `profile` (a profile switch key); the list's
    // selection and the key filter stay as they are.
    void ShowProfile(int profile);
    // The key profile changed elsewhere (the command line, the focused
    // program): the list is read again and marks `profile`, the view shows
    // its assignments; the session has already armed the filter.
    void ShowKeyProfile(int profile);

    // The page's operations behind its handlers (also driven by tests):
    // profiles by list index, assignments for the key selected in the view.
    bool AddProfile();
    bool DeleteSelectedProfile();
    bool RenameSelectedProfile(const std::wstring& text);
    bool SelectProfile(int index);
    // Selects the key in the view as a click would; false for none or Fn.
    bool SelectKeyCode(int keyCode);
    bool AssignPickerItem(int value, int data1, int data2, const std::wstring& caption);
    bool DisableSelectedKey();
    bool ResetSelectedKey();
    // The key menu's command `command` (606 default, 607 disable, 608
    // macro, 609 shortcut) for the selected key.
    void OnKeyMenuCommand(VellumUI::LPARAM command);
    // The custom key dialog for the selected key (mode 3 macro, 7
    // shortcut); true when it stored a choice.
    bool OpenCustomKeyDialog(int mode);
    // The exchange files through the file chooser; true when done.
    bool ExportProfileFile();
    bool ImportProfileFile();

private:
    void ShowKeyMenu();
    bool OnKeySelected(int keyCode);
    bool AssignSelectedKey(const KeyMacroInfo& assignment);
    ProfileList& Profiles();
    // The list box mirrors the profile list; the view shows its profile.
    void FillProfileList();
    void ShowAssignments();
    void ReloadFilter();
    int SelectedKey() const;

    std::shared_ptr<ProfileList> m_profiles;
    // The key last clicked in the view (0 none, kFnKeyCode the Fn key, which
    // stays selected for the picker after the view dropped its mark).
    int m_selectedKey = 0;
};

} // namespace Quillon

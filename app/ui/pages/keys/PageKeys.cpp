// The key assignment page.
#include "app/ui/pages/keys/KeyPage.h"

#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/device/TaskPoster.h"
#include "app/keys/ExchangeFiles.h"
#include "app/keys/KeyAssignments.h"
#include "app/keys/ProfileList.h"
#include "app/session/KeyboardSession.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/dialogs/CustomKeyDlg.h"
#include "app/ui/dialogs/DefaultNames.h"
#include "app/ui/dialogs/ExchangeFileDialog.h"
#include "app/ui/layout/KeyPageIds.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainPages.h"
#include "app/ui/window/MainRoutes.h"
#include "app/ui/window/MainWindowState.h"
#include "app/ui/window/SoftKeyActions.h"
#include "toolkit/core/MenuWnd.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/Platform.h"

namespace Quillon {

using namespace VellumUI;

namespace {

// The default profile name. Profiles hands it to the list together with the current language.
// RefreshTexts also uses it to localise the list box's rows before any profile list has been
// loaded.
constexpr int kTextDefaultProfile = 65;
// The mode Build puts the key view in, before any key is marked.
constexpr int kKeyViewMode = 101;
// The profile list's notifications: a profile is switched when the button
// is released over a row, where the list moves its selection last.
constexpr unsigned kRowUp = DListBox::kNotifyRowUp;
// Arrives when the in-place editor opened by OnProfileRename closes. OnProfileList then renames
// the selected profile to the row's edited text.
constexpr unsigned kEditDone = DListBox::kNotifyEditDone;
// The key view's notifications.
constexpr unsigned kKeyClick = KeyboardCtrl::kNotifyKeyClick;
// A right click selects the key just as a left click does. When the key can be assigned, it also
// opens the key menu.
constexpr unsigned kKeyRightClick = KeyboardCtrl::kNotifyKeyRightClick;
// Message boxes: profile limit, delete question, rename refused, Fn key.
constexpr int kTextLimitReached = 295;
constexpr int kTextDeleteTitle = 291;
constexpr int kTextDeleteQuestion = 290;
constexpr int kTextRenameTitle = 33;
constexpr int kTextRenameRefused = 330;
constexpr int kTextFnKeyTitle = 366;
constexpr int kTextFnKey = 365;
// The disabled key's description.
constexpr int kTextDisabled = 202;
// The macro display rule's word.
constexpr int kTextMacroWord = 331;
// The key menu: its items in order (command, text) and the message its
// choice arrives as.
namespace Menu = KeyPageId::KeyMenuCommand;
// One key menu item: the command OnKeyMenuCommand receives when it is chosen, and the text id of
// its caption.
struct MenuEntry {
    unsigned command;
    int textId;
};
// ShowKeyMenu adds these entries in array order, so this order is the order the menu shows. An
// entry whose command OnKeyMenuCommand does not handle would do nothing when chosen.
constexpr MenuEntry kKeyMenu[] = {
    {Menu::kDefault, 201},
    {Menu::kMacro, 206},
    {Menu::kShortcut, 209},
    {Menu::kDisable, kTextDisabled},
};
// Profile exchange files: titles and messages.
constexpr int kTextImportTitle = 26;
// Shown by ExportProfileFile when the list's selection is negative or past the last item.
constexpr int kTextNoProfileSelected = 158;
constexpr int kTextExportTitle = 159;
// Shown by ImportProfileFile when ImportProfile reports failure.
constexpr int kTextImportRefused = 160;
constexpr int kTextExportFailed = 550;

// Descriptions of the key function picker's groups: group id, text id.
struct GroupText {
    int group;
    int textId;
};
// Pairs of picker group and description text. RefreshTexts sets every pair again after a language
// change, so a group left out of this table keeps whatever description it had.
constexpr GroupText kGroupTexts[] = {
    {249, 252}, {242, 270}, {240, 271}, {232, 272}, {238, 230}, {236, 231},
    {237, 232}, {239, 233}, {234, 234}, {233, 235}, {235, 236}, {241, 273},
    {246, 274}, {245, 275}, {243, 276}, {244, 277}, {248, 278}, {247, 279},
};

} // namespace

// Build sets up the page's controls in order: the key view's mode, the picker's table, the profile
// list's in-place edit, then the texts. RefreshTexts comes last so the picker's group descriptions
// land on the table InitItemInfo has just filled.
void KeyPage::Build() {
    if (auto* view = ControlAs<KeyboardCtrl>(KeyPageId::kKeyView)) {
        view->SetKeyboardCtrlMode(kKeyViewMode);
    }
    // The picker is empty when made; its table of keys and functions is
    // filled once here, its descriptions by RefreshTexts.
    if (auto* picker = ControlAs<KeyFuncControl>(KeyPageId::kKeyFunction)) {
        picker->InitItemInfo();
    }
    // The rename button edits the selected profile's name in place.
    if (auto* profiles = ControlAs<DListBox>(KeyPageId::kProfileList)) {
        profiles->EnableShowEdit(true);
    }
    RefreshTexts();
}

// Runs from Build and after a language change. With a loaded, non-empty profile list, the list
// itself is relabelled and the box refilled from it. Otherwise only the names the list box already
// holds are localised with the current default profile text.
void KeyPage::RefreshTexts() {
    if (m_profiles && !m_profiles->GetItems().empty()) {
        // The list's own names follow too: later fills and the unique name
        // rule use them.
        Profiles().Relabel();
        FillProfileList();
    } else if (auto* profiles = ControlAs<DListBox>(KeyPageId::kProfileList)) {
        LocaliseListNames(*profiles, false, GetCurrentLanguage(), LoadUIText(kTextDefaultProfile));
    }
    if (auto* picker = ControlAs<KeyFuncControl>(KeyPageId::kKeyFunction)) {
        for (const GroupText& group : kGroupTexts) {
            picker->SetItemDesc(group.group, LoadUIText(group.textId));
        }
    }
}

// Creates the ProfileList on first use, backed by the database singleton. Every call sets its
// language and default name again, so names it makes afterwards follow the language current at
// that call.
ProfileList& KeyPage::Profiles() {
    if (!m_profiles) {
        m_profiles = std::make_shared<ProfileList>(KeyboardDB::Instance());
    }
    m_profiles->SetLanguage(GetCurrentLanguage(), LoadUIText(kTextDefaultProfile));
    return *m_profiles;
}

// The order matters. The list is rebuilt from the database, then the box is refilled (which also
// gives the session the list's key profile). Only then does the view show that profile's
// assignments and the session reload its key filter for it.
void KeyPage::Reload() {
    Profiles().Rebuild();
    FillProfileList();
    ShowAssignments();
    ReloadFilter();
}

void KeyPage::Refresh() {
    ShowAssignments();
    ReloadFilter();
}

// The session takes the list's key profile before the control is looked up, so it follows the list
// even when the list box is absent. Each row carries its profile id as item data, which
// ShowKeyProfile later selects by.
void KeyPage::FillProfileList() {
    ProfileList& profiles = Profiles();
    m_dlg.GetSession().SetKeyProfile(profiles.GetKeyProfile());
    auto* list = ControlAs<DListBox>(KeyPageId::kProfileList);
    if (!list) {
        return;
    }
    list->DeleteAllItems();
    for (const ProfileItem& item : profiles.GetItems()) {
        list->AddString(item.text, static_cast<std::uint32_t>(item.id), 0);
    }
    list->SetCurSel(profiles.GetCurSel());
    list->UpdateControl(true);
}

// Clears the picker's mark and every key mark and tip. Then it marks each key GetKeyMarks returns
// for the session's key profile. A tip with a text id shows that localised text, otherwise the
// mark's own text.
void KeyPage::ShowAssignments() {
    if (auto* picker = ControlAs<KeyFuncControl>(KeyPageId::kKeyFunction)) {
        picker->SetItemCheckByItemData(0, 0, 0);
    }
    auto* view = ControlAs<KeyboardCtrl>(KeyPageId::kKeyView);
    if (!view) {
        return;
    }
    view->ResetAllItemCheck();
    view->ResetTipKey();
    const std::wstring macroWord = LoadUIText(kTextMacroWord);
    for (const KeyMark& mark :
         GetKeyMarks(KeyboardDB::Instance(), m_dlg.GetSession().GetKeyProfile(), 0,
                     GetCurrentLanguage(), macroWord)) {
        const auto key = static_cast<std::uint32_t>(mark.key_code);
        view->SetKeyCheck(key, 1);
        if (mark.tip.shown) {
            view->SetTipKey(key, LoadUIText(mark.tip.title_id),
                            mark.tip.text_id != 0 ? LoadUIText(mark.tip.text_id) : mark.tip.text);
        }
    }
    // A single redraw after all marks and tips are set.
    view->UpdateControl(true);
}

void KeyPage::ReloadFilter() {
    m_dlg.GetSession().ReloadKeyFilter();
}

// Unlike FillProfileList, the session's profile comes from the caller, and the box selects the row
// by profile id rather than by index. The key filter is not reloaded here, since the session has
// already armed it.
void KeyPage::ShowKeyProfile(int profile) {
    ProfileList& profiles = Profiles();
    profiles.Rebuild();
    m_dlg.GetSession().SetKeyProfile(profile);
    if (auto* list = ControlAs<DListBox>(KeyPageId::kProfileList)) {
        list->DeleteAllItems();
        for (const ProfileItem& item : profiles.GetItems()) {
            list->AddString(item.text, static_cast<std::uint32_t>(item.id), 0);
        }
        list->SetCurData(static_cast<std::uint32_t>(profile));
        list->UpdateControl(true);
    }
    ShowAssignments();
}

// Only the session's profile and the view's marks change. The list box's selection and the key
// filter stay as they are.
void KeyPage::ShowProfile(int profile) {
    m_dlg.GetSession().SetKeyProfile(profile);
    ShowAssignments();
}

// The Fn key is remembered in m_selectedKey because the view drops its selection for it. Any other
// key is read from the view's current selection instead. A key the view no longer selects
// therefore yields 0, as does an index of -1 or one past the key list.
int KeyPage::SelectedKey() const {
    if (m_selectedKey == kFnKeyCode) {
        return kFnKeyCode;
    }
    auto* view = ControlAs<KeyboardCtrl>(KeyPageId::kKeyView);
    if (!view) {
        return 0;
    }
    const int index = view->GetSelectItem();
    const std::vector<KEY_INFO> keys = view->GetKeyItems();
    if (index < 0 || index >= static_cast<int>(keys.size())) {
        return 0;
    }
    return static_cast<int>(keys[static_cast<std::size_t>(index)].keyValue);
}

// Searches the view's keys linearly by key value, then selects the first match and handles it as a
// click would. A code the view lacks returns false and leaves m_selectedKey unchanged.
bool KeyPage::SelectKeyCode(int keyCode) {
    auto* view = ControlAs<KeyboardCtrl>(KeyPageId::kKeyView);
    if (!view) {
        return false;
    }
    const std::vector<KEY_INFO> keys = view->GetKeyItems();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (static_cast<int>(keys[i].keyValue) == keyCode) {
            view->SetSelectItem(static_cast<int>(i));
            return OnKeySelected(keyCode);
        }
    }
    return false;
}

// The picker is cleared first so the previous key's function does not stay marked. keyCode is
// recorded before SelectKey runs, so None and Fn also become the selected key. For Fn the view's
// selection is dropped and a notice shown. For an assignable key the picker marks its current
// function when SelectKey reports one.
bool KeyPage::OnKeySelected(int keyCode) {
    auto* picker = ControlAs<KeyFuncControl>(KeyPageId::kKeyFunction);
    if (picker) {
        picker->SetItemCheckByItemData(0, 0, 0);
    }
    m_selectedKey = keyCode;
    const KeySelection selection =
        SelectKey(KeyboardDB::Instance(), m_dlg.GetSession().GetKeyProfile(), 0, keyCode);
    switch (selection.kind) {
    case KeySelection::Kind::None:
        return false;
    case KeySelection::Kind::FnKey:
        if (auto* view = ControlAs<KeyboardCtrl>(KeyPageId::kKeyView)) {
            view->SetSelectItem(-1);
        }
        ShowMessageBox(LoadUIText(kTextFnKey), m_dlg.GetSafeHwnd(), LoadUIText(kTextFnKeyTitle),
                       kMessageBoxOk);
        return false;
    case KeySelection::Kind::Key:
        if (selection.picker_item && picker) {
            picker->SetItemCheckByItemData(selection.picker_value, selection.picker_data1,
                                           selection.picker_data2);
        }
        return true;
    }
    // Reached only when kind holds a value outside the enum's three cases.
    return false;
}

// Stores `assignment` for SelectedKey in the session's current profile and mirrors the outcome in
// the view and the picker. A key below 1, or Fn, stores nothing. Fn shows the notice; no key drops
// any selection the view still shows.
bool KeyPage::AssignSelectedKey(const KeyMacroInfo& assignment) {
    const int key = SelectedKey();
    auto* view = ControlAs<KeyboardCtrl>(KeyPageId::kKeyView);
    auto* picker = ControlAs<KeyFuncControl>(KeyPageId::kKeyFunction);
    if (key < 1 || key == kFnKeyCode) {
        // Nothing is stored: the picker item the click pressed must not look
        // assigned, nor a key the view still marks look chosen.
        if (picker) {
            picker->SetItemCheckByItemData(0, 0, 0);
        }
        if (key == kFnKeyCode) {
            ShowMessageBox(LoadUIText(kTextFnKey), m_dlg.GetSafeHwnd(), LoadUIText(kTextFnKeyTitle),
                           kMessageBoxOk);
        } else if (view) {
            view->SetSelectItem(-1);
            view->UpdateControl(true);
        }
        return false;
    }
    const AssignOutcome outcome =
        AssignKey(KeyboardDB::Instance(), m_dlg.GetSession().GetKeyProfile(), 0, key, assignment);
    // NotAssignable returns false with the view and picker untouched, and the key filter is not
    // reloaded.
    if (outcome == AssignOutcome::NotAssignable) {
        return false;
    }
    const auto value = static_cast<std::uint32_t>(key);
    // Cleared removes the key's tip and mark and the view's selection. Any other outcome marks the
    // key from a copy of the row with its key code filled in, the form MarkOf needs to build the
    // same mark a reload would show.
    if (outcome == AssignOutcome::Cleared) {
        if (view) {
            view->SetTipKey(value, L"", L"");
            view->SetKeyCheck(value, 0);
            view->SetSelectItem(-1);
        }
        if (picker) {
            picker->SetItemCheckByItemData(0, 0, 0);
        }
    } else {
        KeyMacroInfo row = assignment;
        row.key_code = key;
        const KeyMark mark = MarkOf(row, GetCurrentLanguage(), LoadUIText(kTextMacroWord));
        if (view) {
            view->SetKeyCheck(value, 1);
            if (mark.tip.shown) {
                view->SetTipKey(value, LoadUIText(mark.tip.title_id),
                                mark.tip.text_id != 0 ? LoadUIText(mark.tip.text_id)
                                                      : mark.tip.text);
            }
        }
        if (picker && mark.picker_item) {
            picker->SetItemCheckByItemData(mark.picker_value, mark.picker_data1, mark.picker_data2);
        }
    }
    if (view) {
        view->UpdateControl(true);
    }
    // Reloaded after every stored change so the session's filter matches the new row.
    ReloadFilter();
    return true;
}

// PickerAssignment builds the row from the picker item's three values and its caption.
bool KeyPage::AssignPickerItem(int value, int data1, int data2, const std::wstring& caption) {
    return AssignSelectedKey(PickerAssignment(value, data1, data2, caption));
}

// The picker is cleared afterwards whatever AssignSelectedKey returned, because a disabled key has
// no picker function to show.
bool KeyPage::DisableSelectedKey() {
    const bool done = AssignSelectedKey(DisabledAssignment(LoadUIText(kTextDisabled)));
    if (auto* picker = ControlAs<KeyFuncControl>(KeyPageId::kKeyFunction)) {
        picker->SetItemCheckByItemData(0, 0, 0);
    }
    return done;
}

// A default-constructed row goes through the same assign path. The picker is cleared afterwards
// whatever the outcome.
bool KeyPage::ResetSelectedKey() {
    const bool done = AssignSelectedKey(KeyMacroInfo{});
    if (auto* picker = ControlAs<KeyFuncControl>(KeyPageId::kKeyFunction)) {
        picker->SetItemCheckByItemData(0, 0, 0);
    }
    return done;
}

// The session takes the list's key profile whether or not Select succeeded. The key view is
// enabled only while a profile is selected, so keys cannot be assigned without one.
bool KeyPage::SelectProfile(int index) {
    ProfileList& profiles = Profiles();
    const bool selected = profiles.Select(index);
    m_dlg.GetSession().SetKeyProfile(profiles.GetKeyProfile());
    if (auto* view = ControlAs<KeyboardCtrl>(KeyPageId::kKeyView)) {
        view->SetEnabled(selected);
    }
    ShowAssignments();
    ReloadFilter();
    return selected;
}

// Only Added refreshes the page. LimitReached shows a notice, using the default profile text as
// its caption. Failed returns false without a message.
bool KeyPage::AddProfile() {
    switch (Profiles().Add()) {
    case ProfileAddOutcome::Added:
        FillProfileList();
        ShowAssignments();
        ReloadFilter();
        return true;
    case ProfileAddOutcome::LimitReached:
        ShowMessageBox(LoadUIText(kTextLimitReached), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextDefaultProfile), kMessageBoxOk);
        return false;
    case ProfileAddOutcome::Failed:
        break;
    }
    return false;
}

// Any outcome other than Deleted leaves the list box, view and filter untouched.
bool KeyPage::DeleteSelectedProfile() {
    if (Profiles().DeleteSelected() != ProfileDeleteOutcome::Deleted) {
        return false;
    }
    FillProfileList();
    ShowAssignments();
    ReloadFilter();
    return true;
}

// Refused shows a notice. In every case the selected row is rewritten from the list, so the box
// shows the name the list kept, for example the old name after a refusal. It returns true only for
// Renamed.
bool KeyPage::RenameSelectedProfile(const std::wstring& text) {
    ProfileList& profiles = Profiles();
    const ProfileRenameOutcome outcome = profiles.RenameSelected(text);
    if (outcome == ProfileRenameOutcome::Refused) {
        ShowMessageBox(LoadUIText(kTextRenameRefused), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextRenameTitle), kMessageBoxOk);
    }
    // The item shows what the list holds: the new name or the stored one.
    const int index = profiles.GetCurSel();
    auto* list = ControlAs<DListBox>(KeyPageId::kProfileList);
    if (list && index >= 0 && index < static_cast<int>(profiles.GetItems().size())) {
        list->ModifyItemString(index, profiles.GetItems()[static_cast<std::size_t>(index)].text);
        list->UpdateControl(true);
    }
    return outcome == ProfileRenameOutcome::Renamed;
}

LRESULT KeyPage::OnProfileAdd(const ControlEvent&) {
    AddProfile();
    return Handled();
}

// Needs at least two profiles and a selection, so this handler never removes the last profile.
// After a successful delete it queues kTaskWriteKeys and waits for it.
LRESULT KeyPage::OnProfileDelete(const ControlEvent&) {
    if (Profiles().GetItems().size() < 2 || Profiles().GetCurSel() < 0) {
        return Handled();
    }
    if (ShowMessageBox(LoadUIText(kTextDeleteQuestion), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextDeleteTitle), kMessageBoxYesNo) != kMessageBoxAnswerOk) {
        return Handled();
    }
    if (DeleteSelectedProfile()) {
        m_dlg.QueueTaskAndWait(kTaskWriteKeys);
    }
    return Handled();
}

// Opens the in-place editor that Build enabled and focuses it. The rename itself happens when
// kEditDone reaches OnProfileList.
LRESULT KeyPage::OnProfileRename(const ControlEvent&) {
    if (auto* list = ControlAs<DListBox>(KeyPageId::kProfileList)) {
        list->ShowEdit();
        list->UpdateControl(true);
        list->SetControlFocus(true);
    }
    return Handled();
}

// Exports the selected profile under its id and name, with the chooser suggesting the name plus
// ".xml". A cancelled chooser returns false without any message.
bool KeyPage::ExportProfileFile() {
    ProfileList& profiles = Profiles();
    const int index = profiles.GetCurSel();
    if (index < 0 || index >= static_cast<int>(profiles.GetItems().size())) {
        ShowMessageBox(LoadUIText(kTextNoProfileSelected), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextExportTitle), kMessageBoxOk);
        return false;
    }
    // Copied: the chooser's loop may run other handlers.
    const ProfileItem item = profiles.GetItems()[static_cast<std::size_t>(index)];
    const auto path = ChooseExportFile(m_dlg.GetSafeHwnd(), LoadUIText(kTextExportTitle),
                                       kExportProfileFilter, item.text + L".xml");
    if (!path) {
        return false;
    }
    if (!ExportProfile(KeyboardDB::Instance(), item.id, item.text, *path)) {
        ShowMessageBox(LoadUIText(kTextExportFailed), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextExportTitle), kMessageBoxOk);
        return false;
    }
    return true;
}

// On success the imported profile joins the list and the page refreshes. The macros that came with
// the file are then handed to the macro page as name and id pairs.
bool KeyPage::ImportProfileFile() {
    const auto path =
        ChooseImportFile(m_dlg.GetSafeHwnd(), LoadUIText(kTextImportTitle), kImportProfileFilter);
    if (!path) {
        return false;
    }
    const ProfileImportResult result = ImportProfile(KeyboardDB::Instance(), *path);
    if (!result.ok) {
        // The import is one transaction: nothing of the file was stored.
        ShowMessageBox(LoadUIText(kTextImportRefused), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextImportTitle), kMessageBoxOk);
        return false;
    }
    Profiles().AddImported(result.name, result.profile_id);
    FillProfileList();
    ShowAssignments();
    ReloadFilter();
    std::vector<std::pair<std::wstring, int>> macros;
    for (const ImportedMacro& macro : result.macros) {
        macros.emplace_back(macro.name, macro.id);
    }
    m_dlg.GetState().pages.Get<MacroPage>().AddImported(macros);
    return true;
}

LRESULT KeyPage::OnProfileImport(const ControlEvent&) {
    ImportProfileFile();
    return Handled();
}

LRESULT KeyPage::OnProfileExport(const ControlEvent&) {
    ExportProfileFile();
    return Handled();
}

// Row up selects the row the list now marks. Edit done renames the list's selected profile to that
// row's edited text, or to an empty text when there is no selection.
LRESULT KeyPage::OnProfileList(const ControlEvent& e) {
    auto* list = ControlAs<DListBox>(KeyPageId::kProfileList);
    if (!list) {
        return Handled();
    }
    if (e.code == kRowUp) {
        SelectProfile(list->GetCurSel());
    } else if (e.code == kEditDone) {
        const int index = Profiles().GetCurSel();
        RenameSelectedProfile(index >= 0 ? list->GetItemText(index) : std::wstring{});
    }
    return Handled();
}

// No key or Fn returns false before the dialog opens. The view and filter refresh only when the
// dialog stored a choice.
bool KeyPage::OpenCustomKeyDialog(int mode) {
    const int key = SelectedKey();
    if (key < 1 || key == kFnKeyCode) {
        return false;
    }
    if (!RunCustomKeyDialog(m_dlg.GetSafeHwnd(), key, m_dlg.GetSession().GetKeyProfile(), mode)) {
        return false;
    }
    ShowAssignments();
    ReloadFilter();
    return true;
}

// The menu sends its choice to the window as kMsgKeyMenu. Without a current platform, or when
// Create fails, the new menu is closed and nothing is shown.
void KeyPage::ShowKeyMenu() {
    Platform* platform = Platform::Current();
    MenuWnd* menu = MenuWnd::New(&m_dlg);
    if (!platform ||
        !menu->Create(m_dlg.GetSafeHwnd(), platform->GetCursorPos(), KeyboardDlg::kMsgKeyMenu)) {
        menu->CloseWindow();
        return;
    }
    for (const MenuEntry& entry : kKeyMenu) {
        menu->AddMenu(LoadUIText(entry.textId), entry.command, -1);
    }
    menu->SetMenuPoint();
    menu->ShowWindow(SW_SHOW);
}

// Any command other than the four menu entries is ignored.
void KeyPage::OnKeyMenuCommand(LPARAM command) {
    switch (command) {
    case Menu::kDefault:
        ResetSelectedKey();
        break;
    case Menu::kDisable:
        DisableSelectedKey();
        break;
    case Menu::kMacro:
        OpenCustomKeyDialog(CustomKeyDlg::kModeMacro);
        break;
    case Menu::kShortcut:
        OpenCustomKeyDialog(CustomKeyDlg::kModeShortcut);
        break;
    default:
        break;
    }
}

// Ignores every other notification. Either click selects the key under the pointer, and a right
// click opens the menu only for an assignable key.
LRESULT KeyPage::OnKeyView(const ControlEvent& e) {
    auto* view = ControlAs<KeyboardCtrl>(KeyPageId::kKeyView);
    if (!view || (e.code != kKeyClick && e.code != kKeyRightClick)) {
        return Handled();
    }
    const bool assignable = OnKeySelected(static_cast<int>(view->GetCurrentKeyValue()));
    if (assignable && e.code == kKeyRightClick) {
        ShowKeyMenu();
    }
    return Handled();
}

// A kNotifyKeyFunction from a control other than the picker carries a key menu command in wParam
// rather than a picker choice.
LRESULT KeyPage::OnKeyFunction(const ControlEvent& e) {
    if (e.code == kNotifyKeyFunction && e.id != KeyPageId::kKeyFunction) {
        // A command of the key menu, when it comes as a notification.
        OnKeyMenuCommand(static_cast<LPARAM>(e.wParam));
        return Handled();
    }
    auto* picker = ControlAs<KeyFuncControl>(KeyPageId::kKeyFunction);
    int value = 0;
    int data1 = 0;
    int data2 = 0;
    std::wstring caption;
    // With Fn selected, the empty row is never stored; AssignSelectedKey is reached only for its
    // Fn branch.
    if (SelectedKey() == kFnKeyCode) {
        AssignSelectedKey(KeyMacroInfo{}); // shows the Fn notice, clears the picker
        return Handled();
    }
    // With no picker or no current picker item, nothing is assigned.
    if (!picker || !picker->GetCurItemData(nullptr, value, data1, data2, caption)) {
        return Handled();
    }
    AssignPickerItem(value, data1, data2, caption);
    return Handled();
}

} // namespace Quillon

// The page classes of the main window. Each holds the handlers of its own
// controls (the routing table in MainRoutes.cpp names them) and the page
// work that comes with building and with a language switch. They keep no
// state of their own beyond what their page shows; what several pages share
// lives in MainWindowState.
//
// Threads: UI thread only.
#pragma once

#include "app/device/ProtocolHost.h"
#include "toolkit/platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace VellumUI {
class MControl;
}

namespace Quillon {

class KeyboardDlg;
class ProfileList;
class SessionUpdates;
struct KeyMacroInfo;

// One control notification as the toolkit reports it.
struct ControlEvent {
    unsigned id = 0;
    unsigned code = 0;
    VellumUI::WPARAM wParam = 0;
    VellumUI::LPARAM lParam = 0;
};

using VellumUI::LRESULT;

class PageBase {
public:
    explicit PageBase(KeyboardDlg& dlg) : m_dlg(dlg) {}

protected:
    VellumUI::MControl* Control(unsigned id) const;
    template <typename T> T* ControlAs(unsigned id) const { return dynamic_cast<T*>(Control(id)); }
    // A handled notification that needs nothing more.
    static LRESULT Handled() { return 1; }

    KeyboardDlg& m_dlg;
};

// The caption buttons, the tab bar and the page switch.
class CaptionBar : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // Shows or hides the tab with item id `item` (1, 2, 3, 5; others are
    // ignored).
    void SetTabVisible(int item, bool visible);
    // Selects the tab at `index` (0 home ... 4 configuration) and shows its
    // page and title; also moves the tab bar's selection.
    void SwitchTab(int index);
    // The close button's tooltip for the current "exit_mode".
    void RefreshCloseTip();

    LRESULT OnCloseButton(const ControlEvent&);
    LRESULT OnMinimise(const ControlEvent&);
    LRESULT OnWebsite(const ControlEvent&);
    LRESULT OnTabSelect(const ControlEvent& e);

private:
    void ApplyTabVisibility();

    bool m_switching = false;
};

// The home page: heading and device list.
class HomePage : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // The device list's models and their connected marks.
    void AddDevice(const std::wstring& name, int vid, int pid, int deviceType, bool state);
    void ResetDeviceStates();
    void SetDeviceState(int deviceType, int state);
    // The connection mode (0 cable, 1 receiver, 2 Bluetooth, -1 none) in the
    // device list and the caption's icon.
    void ShowConnectionMode(int deviceType, int mode);
    // Device type of the model selected in the list; 0 without one.
    int GetSelectedDeviceType() const;

    LRESULT OnDeviceSelect(const ControlEvent&);
};

// Profiles, key assignments and the key function picker.
class KeyPage : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // Reloads the profile list and the key page from the database.
    void Reload();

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
};

// Macro list, recording settings, steps.
class MacroPage : public PageBase {
public:
    explicit MacroPage(KeyboardDlg& dlg);
    ~MacroPage();

    void Build();
    void RefreshTexts();
    // Reloads the macro list from the database.
    void Reload();

    LRESULT OnMacroList(const ControlEvent&);
    LRESULT OnMacroEvent(const ControlEvent&);
    LRESULT OnCaptureKey(const ControlEvent&);
    LRESULT OnInsertStep(const ControlEvent&);
    LRESULT OnMacroCommand(const ControlEvent&);
    LRESULT OnPlayTimes(const ControlEvent&);
    LRESULT OnDelayFixed(const ControlEvent&);
    LRESULT OnDelayRecorded(const ControlEvent&);
    LRESULT OnRecordStart(const ControlEvent&);
    LRESULT OnRecordStop(const ControlEvent&);
    LRESULT OnStepButton(const ControlEvent&);
    LRESULT OnStepList(const ControlEvent&);
    LRESULT OnMacroSave(const ControlEvent&);

    // A key message of the main window while a recording takes the
    // window's keys; true when it was recorded or swallowed.
    bool OnWindowKey(VellumUI::UINT msg, VellumUI::WPARAM virtualKey, VellumUI::LPARAM keyData = 0);
    // The list menu's paste command (item id in `item`).
    void OnPasteCommand(VellumUI::LPARAM item);
    bool IsRecording() const;

private:
    // The macro list, its steps and the recorder (PageMacros.cpp).
    struct Work;
    Work& GetWork();
    std::unique_ptr<Work> m_work;
};

// Light effects, their settings, per-key colours and the music controls.
class LightPage : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // Shows the settings of the effect selected in the effect list.
    void SelectLightMode();
    // Reloads the effect list, the settings and the music layers.
    void Reload();
    // The keyboard view's per-key colours.
    std::vector<KeyColour> GetViewColours() const;
    // The view takes the session's live key colours.
    void ShowSessionColours();

    LRESULT OnLightControl(const ControlEvent&);
    LRESULT OnCustomColourSet(const ControlEvent&);
    LRESULT OnMusicLayer(const ControlEvent&);
    LRESULT OnMusicLevel(const ControlEvent&);
};

// Language, autorun, resets and the update buttons.
class ConfigPage : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // Fills the language list from the shipped language files and selects
    // the current language.
    void FillLanguages();
    // Checks the autorun box when the autostart entry exists.
    void ReadAutorun();

    LRESULT OnLanguage(const ControlEvent&);
    LRESULT OnAutorun(const ControlEvent&);
    LRESULT OnKeyReset(const ControlEvent&);
    LRESULT OnFactoryReset(const ControlEvent&);
    LRESULT OnSoftwareUpdate(const ControlEvent&);
    LRESULT OnFirmwareUpdate(const ControlEvent&);

private:
    // Writes or deletes the autostart entry for the box's state.
    void ApplyAutorun();
    // True while the update button shows an available update.
    bool ShowsUpdate(unsigned id) const;
    // The session's update work.
    const SessionUpdates* Updates() const;
};

// Every page, reached by type from the routing table.
struct MainPages {
    explicit MainPages(KeyboardDlg& dlg) : all(dlg, dlg, dlg, dlg, dlg, dlg) {}

    template <typename Page> Page& Get() { return std::get<Page>(all); }

    std::tuple<CaptionBar, HomePage, KeyPage, MacroPage, LightPage, ConfigPage> all;
};

} // namespace Quillon

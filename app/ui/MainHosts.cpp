/*
 * Loads the device config and keyboard layout from the program folder and puts their values on the
 * window's controls, and links the worker threads to the dialog for connection state, light
 * colours, page reloads, update tasks and device-change events. LoadDeviceConfig runs the whole
 * start-up chain: apply the config, load the start-up layout (which reopens the database and then
 * applies tabs, sliders and keyboard views), and start the monitor once. Several calls from other
 * threads copy their arguments into a lambda queued with PostToUi, so the controls change on the
 * window thread. Others read atomics in MainWindowState or call the dialog directly.
 * ShowConnectionState writes the shared connected flag before it posts its update.
 */
#include "app/ui/MainHosts.h"

#include "app/base/AppPaths.h"
#include "app/base/UIText.h"
#include "app/device/HidDeviceManager.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/KeyWorkers.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainLayout.h"
#include "app/ui/MainWindowState.h"
#include "app/ui/MainWorkers.h"
#include "app/ui/UpdateWorkers.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/core/MControlFont.h"
#include "toolkit/core/Manager.h"
#include "toolkit/device/KeyboardCtrl.h"

namespace Quillon {

using namespace VellumUI;

namespace {

// Dialog control ids looked up with GetControl; an id with no matching control makes the lookup
// null, and the helpers below then do nothing.
constexpr unsigned kKeyViewId = 67;
constexpr unsigned kLightViewId = 72;
constexpr unsigned kBrightnessId = 75;
constexpr unsigned kSpeedId = 77;
constexpr unsigned kFactoryResetId = 249;
constexpr unsigned kFirmwareUpdateId = 251;
constexpr unsigned kVersionId = 58;
constexpr unsigned kNoticeId = 57;
constexpr unsigned kTabBarId = 49;
constexpr unsigned kPageBackgroundId = 35;
constexpr unsigned kTabBarBackgroundId = 48;
// UI text id; a display whose status_text equals it counts as connected, and the home heading
// shows the same id when connected.
constexpr int kTextConnected = 60;

// The keyboard view a layout means; null for views this window lacks.
KeyboardCtrl* ViewOf(KeyboardDlg& dlg, KeyboardView view) {
    // Tab7 has no keyboard view in this window and falls through to null; dynamic_cast also gives
    // null when the control is not a KeyboardCtrl.
    switch (view) {
    case KeyboardView::Keys:
        return dynamic_cast<KeyboardCtrl*>(dlg.GetControl(kKeyViewId));
    case KeyboardView::Light:
        return dynamic_cast<KeyboardCtrl*>(dlg.GetControl(kLightViewId));
    case KeyboardView::Tab7:
        break;
    }
    return nullptr;
}

// Field-by-field copy in the same left, top, right, bottom order.
Rect ToRect(const KeyRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// No-op when the control is missing or is not an MControlFont.
void SetTitleOf(KeyboardDlg& dlg, unsigned id, const std::wstring& text) {
    if (auto* font = dynamic_cast<MControlFont*>(dlg.GetControl(id))) {
        font->SetTitle(text);
    }
}

void SetVisibleOf(KeyboardDlg& dlg, unsigned id, bool visible) {
    if (MControl* control = dlg.GetControl(id)) {
        control->SetVisible(visible);
    }
}

} // namespace

// ---- loading ----

namespace {

// Both loaders read their files relative to this folder.
std::filesystem::path ProgramFolder() {
    return std::filesystem::path(Manager::GetProgramFolder());
}

// No-op unless the control is an MSlider.
void SetSliderMax(KeyboardDlg& dlg, unsigned id, int maximum) {
    if (auto* slider = dynamic_cast<MSlider*>(dlg.GetControl(id))) {
        slider->SetMaxProgress(maximum);
    }
}

// One view shows the layout's picture and keys, from an empty view.
void ShowLayout(KeyboardCtrl& view, const KeyboardLayout& layout) {
    // Cleared first so that applying a layout again, for another device type, does not add its
    // keys a second time; a layout without a picture leaves the view's rect, image and size as
    // this call found them.
    view.ClearItem();
    if (layout.picture) {
        view.SetRect(ToRect(layout.picture->area));
        view.SetKeyboardImage(layout.picture->image);
        view.SetWidthAndHeight(layout.picture->width, layout.picture->height);
    }
    for (const KeyboardLayout::Key& key : layout.keys) {
        // The key code is narrowed to 32 bits; the last argument is always an empty string here.
        view.AddKeyItem(key.name, key.desc, static_cast<std::uint32_t>(key.code), ToRect(key.rect),
                        std::wstring());
    }
}

} // namespace

void MainHosts::LoadDeviceConfig() {
    // The config goes first so that the models and HID match rules exist before the monitor is
    // started on the last line.
    ApplyDeviceConfig(m_workers.definition.LoadDeviceConfig(ProgramFolder()));
    // The layout read here depends on the current key profile.
    LoadKeyboardLayout(KeyboardDef::kStartupDeviceType);
    RegisterDeviceNotifications();
}

void MainHosts::LoadKeyboardLayout(int device_type) {
    // The profile comes from the keyProfile atomic at the moment of the call.
    const KeyboardLayout layout =
        m_workers.definition.LoadKeyboardLayout(ProgramFolder(), device_type, GetCurrentProfile());
    // The database is switched and keyboardName updated before any control shows the new layout.
    ReopenDatabase(layout.keyboard_name);
    ApplyKeyboardLayout(layout);
}

void MainHosts::ApplyDeviceConfig(const DeviceConfig& config) {
    HomePage& home = m_dlg.GetState().pages.Get<HomePage>();
    for (const DeviceConfig::Keyboard& keyboard : config.keyboards) {
        const DeviceRecord& record = keyboard.record;
        // The device list shows a model without identifiers, not connected.
        home.AddDevice(record.name, 0, 0, record.device_type, false);
        // Match rules stay for the life of the process.
        for (const DeviceRecord& mode : keyboard.modes) {
            HidDeviceManager::Instance().AddRule(mode.vid, mode.pid, mode.name, mode.device_type,
                                                 mode.mode, mode.hid_interface);
        }
    }
    if (config.software_version) {
        // The version is shown as "Ver: " plus the config's text; a field the config lacks leaves
        // that label's current title.
        SetTitleOf(m_dlg, kVersionId, L"Ver: " + *config.software_version);
    }
    if (config.copyright_info) {
        SetTitleOf(m_dlg, kNoticeId, *config.copyright_info);
    }
}

void MainHosts::ApplyKeyboardLayout(const KeyboardLayout& layout) {
    // Only the tabs listed in the layout change; tabs it does not list keep their current
    // visibility.
    for (const KeyboardLayout::Tab& tab : layout.tabs) {
        m_dlg.GetState().pages.Get<CaptionBar>().SetTabVisible(tab.tab, tab.visible);
    }
    // Absent means the firmware update button keeps its current visibility.
    if (layout.firmware_update_visible) {
        SetVisibleOf(m_dlg, kFirmwareUpdateId, *layout.firmware_update_visible);
    }
    if (layout.light_limits) {
        SetSliderMax(m_dlg, kBrightnessId, layout.light_limits->brightness_max);
        SetSliderMax(m_dlg, kSpeedId, layout.light_limits->speed_max);
    }
    // Every listed view gets the same layout; views ViewOf cannot map are skipped.
    for (KeyboardView which : layout.views) {
        if (KeyboardCtrl* view = ViewOf(m_dlg, which)) {
            ShowLayout(*view, layout);
        }
    }
}

void MainHosts::ReopenDatabase(const std::wstring& keyboard_name) {
    // Closing first keeps at most one keyboard's database open through these calls.
    KeyboardDB::Instance().Close();
    KeyboardDB::Instance().OpenForKeyboard(GetDataFolder(), keyboard_name);
    m_dlg.GetState().keyboardName = keyboard_name;
}

int MainHosts::GetCurrentProfile() const {
    return m_dlg.GetState().keyProfile;
}

void MainHosts::RegisterDeviceNotifications() {
    // Does nothing without a monitor; monitorStarted takes Start's result, so a failed start
    // leaves it false and a later call tries again.
    if (m_workers.services.monitor && !m_workers.monitorStarted) {
        m_workers.monitorStarted = m_workers.services.monitor->Start(*this);
    }
}

// ---- ConnectionHost ----

void MainHosts::ShowConnectionState(const ConnectionState& state) {
    // The flag is read by other threads; it changes with the update, before
    // the tasks the update queues run.
    if (state.display) {
        // Only a state with a display changes the flag; without one it keeps its last value.
        m_dlg.GetState().connected = state.display->status_text == kTextConnected;
    }
    // The state is captured by copy, so the caller's object may go away before the post runs; this
    // object must outlive the queued task.
    m_dlg.PostToUi([this, state] { ApplyConnectionState(state); });
}

void MainHosts::ApplyConnectionState(const ConnectionState& state) {
    // Tab indices 1 to 4 (keys, macros, light, configuration) are the device tabs shown together.
    constexpr int kFirstDeviceTab = 1;
    constexpr int kLastDeviceTab = 4;
    MainWindowState& window = m_dlg.GetState();
    HomePage& home = window.pages.Get<HomePage>();
    // With a list, every device is reset and each listed type is marked 1; without one the device
    // list is left alone.
    if (state.connected_types) {
        home.ResetDeviceStates();
        for (int device_type : *state.connected_types) {
            home.SetDeviceState(device_type, 1);
        }
    }
    if (state.close_dialogs) {
        m_dlg.CloseProgramWindows();
    }
    // Without a display, only the device list and the dialog closing apply.
    if (!state.display) {
        return;
    }
    const ConnectionState::Display& shown = *state.display;
    // Recomputed from this copy instead of reading the atomic, which a later ShowConnectionState
    // may already have changed.
    const bool connected = shown.status_text == kTextConnected;
    home.RefreshTexts();
    // -1 is passed as the mode whenever the status is not the connected text.
    home.ShowConnectionMode(DeviceConnection::kCommandDeviceType,
                            connected ? shown.connection_mode : -1);
    CaptionBar& caption = window.pages.Get<CaptionBar>();
    // The flag is part of the loop condition, so nothing runs when it is false; tabs are only ever
    // shown here, never hidden.
    for (int item = kFirstDeviceTab; shown.device_tabs_shown && item <= kLastDeviceTab; ++item) {
        caption.SetTabVisible(item, true);
    }
    // kKeep leaves the current tab as it is.
    if (shown.selected_tab != ConnectionState::kKeep) {
        caption.SwitchTab(shown.selected_tab);
    }
    // Only shows the button; a false flag does not hide it.
    if (shown.factory_reset_shown) {
        SetVisibleOf(m_dlg, kFactoryResetId, true);
    }
    // These three follow device_controls_visible both ways.
    for (unsigned id : {kTabBarId, kPageBackgroundId, kTabBarBackgroundId}) {
        SetVisibleOf(m_dlg, id, shown.device_controls_visible);
    }
    // The window shows no device name or picture beyond the device list.
    if (shown.page != ConnectionState::kKeep) {
        caption.SwitchTab(shown.page);
    }
}

// ---- ProtocolHost ----

PageState MainHosts::CapturePageState() const {
    const MainWindowState& window = m_dlg.GetState();
    PageState state;
    state.profile = window.keyProfile;
    state.light_mode = window.lightMode;
    state.light_option = window.lightOption;
    // Profile and light choices come from atomics; the connection mode is asked of the connection
    // object.
    state.connection_mode = m_workers.connection.GetConnectionMode();
    return state;
}

bool MainHosts::IsMusicLevelShown() const {
    return m_dlg.GetState().musicLevelShown;
}

// The light page's keyboard view keeps the colours; the lighting work reads
// and writes them there.
std::vector<KeyColour> MainHosts::GetLightViewColours() const {
    // The colours are held by the light page and only passed through here.
    return m_dlg.GetState().pages.Get<LightPage>().GetViewColours();
}

void MainHosts::SetLightViewColours(const std::vector<KeyColour>& colours) {
    m_dlg.GetState().pages.Get<LightPage>().SetViewColours(colours);
}

void MainHosts::SetLightViewAllKeys(std::uint32_t colour) {
    m_dlg.GetState().pages.Get<LightPage>().SetViewAllKeys(colour);
}

void MainHosts::RefreshAfterFactoryReset() {
    // Posted, so the pages reload on the window thread after the reset task returns.
    m_dlg.PostToUi([this] { m_dlg.RefreshPages(); });
}

// ---- TaskRunnerHost ----

void MainHosts::EnableMainWindow(bool enable) {
    // Called directly on the caller's thread, unlike the posted page reloads.
    m_dlg.EnableWindow(enable);
}

void MainHosts::CloseBusyDialog() {
    m_dlg.CloseWaitDialog();
}

// page_flags is a bit mask with one bit per page: kPageMacro | kPageLight reloads the macro and
// light pages and leaves the key page.
void MainHosts::RefreshPages(unsigned page_flags) {
    m_dlg.PostToUi([this, page_flags] {
        MainPages& pages = m_dlg.GetState().pages;
        if ((page_flags & KeyboardDef::kPageMacro) != 0) {
            pages.Get<MacroPage>().Reload();
        }
        if ((page_flags & KeyboardDef::kPageKeys) != 0) {
            pages.Get<KeyPage>().Reload();
        }
        if ((page_flags & KeyboardDef::kPageLight) != 0) {
            pages.Get<LightPage>().Reload();
        }
    });
}

// The window keeps the light page's part in atomics for this thread.
LiveColourState MainHosts::GetLiveColourState() const {
    // window_visible is false when there is no window handle, no current platform, or the window
    // is hidden.
    const HWND hwnd = m_dlg.GetSafeHwnd();
    Platform* platform = Platform::Current();
    const MainWindowState& window = m_dlg.GetState();
    LiveColourState state;
    state.window_visible = hwnd != kNoWindow && platform && platform->IsWindowVisible(hwnd);
    state.light_page_shown = window.lightPageShown;
    state.mode_flags = window.lightModeFlags;
    return state;
}

void MainHosts::UpdateLiveKeyColours(bool screen) {
    // Passes the flag on unchanged to the light page.
    m_dlg.GetState().pages.Get<LightPage>().UpdateLiveKeyColours(screen);
}

void MainHosts::StartMusicVisualizer() {
    // Hands the start to the light workers.
    m_workers.light->StartMusicVisualizer();
}

// The update checks, the downloads and the firmware tool belong to the
// update work, under the task codes that start them.
void MainHosts::RunUpdateTask(int code) {
    // Each task code selects one update step; the update workers do the work on this thread.
    UpdateWorkers& updates = *m_workers.updates;
    switch (code) {
    case kTaskSoftwareVersion:
        updates.CheckSoftwareVersion();
        break;
    case kTaskFirmwareVersion:
        updates.CheckFirmwareVersion();
        break;
    case kTaskSoftwareUpdate:
        updates.DownloadSoftwareUpdate();
        break;
    case kTaskFirmwareDownload:
        updates.DownloadFirmwareUpdate();
        break;
    case kTaskFirmwareTool:
        updates.StartFirmwareTool();
        break;
    // Codes outside the five update tasks are ignored.
    default:
        break;
    }
}

void MainHosts::PlayMacro(int macro_id) {
    // The macro id is passed on unchanged.
    PlayMacroOnVirtualDevice(macro_id);
}

// ---- DeviceChangeSink ----

void MainHosts::PostDeviceChange(int event, const std::wstring& path) {
    // Event and path are copied into the post, and the connection object handles them on the
    // window thread, not the monitor's.
    m_dlg.PostToUi([this, event, path] { m_workers.connection.OnDeviceChange(event, path); });
}

} // namespace Quillon

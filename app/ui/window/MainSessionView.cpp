/*
 * Connects the keyboard session to the main window's controls. The loaders' results (the device
 * config and a keyboard layout) are written onto the device list, caption tabs, sliders and
 * keyboard views. The session's listener callbacks become page calls. The view adds itself as a
 * listener in its constructor and removes itself in its destructor, so callbacks only reach it
 * while it lives. Controls are looked up by id on the dialog and cast to the expected type, and an
 * id that is missing or of another type is skipped without error.
 */
#include "app/ui/window/MainSessionView.h"

#include "app/base/AppPaths.h"
#include "app/base/UIText.h"
#include "app/session/KeyboardSession.h"
#include "app/ui/layout/ConfigPageIds.h"
#include "app/ui/layout/FrameIds.h"
#include "app/ui/layout/HomePageIds.h"
#include "app/ui/layout/KeyPageIds.h"
#include "app/ui/layout/LightPageIds.h"
#include "app/ui/layout/MainLayout.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainWindowState.h"
#include "common/Utf.h"
#include "common/Version.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/core/MControlFont.h"
#include "toolkit/core/Manager.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/device/UpgradeButton.h"

namespace Quillon {

using namespace VellumUI;

namespace {

// The upgrade button's status while it offers an update.
constexpr int kUpdateAvailable = 1;
// Status text id that marks the display as connected; only then does the home page get the real
// connection mode.
constexpr int kTextConnected = 60;

// The keyboard view a layout means; null for views this window lacks.
KeyboardCtrl* ViewOf(KeyboardDlg& dlg, KeyboardView view) {
    // Keys and Light map to their page's keyboard control, while Tab7 gives null, so
    // ApplyKeyboardLayout skips that view.
    switch (view) {
    case KeyboardView::Keys:
        return dynamic_cast<KeyboardCtrl*>(dlg.GetControl(KeyPageId::kKeyView));
    case KeyboardView::Light:
        return dynamic_cast<KeyboardCtrl*>(dlg.GetControl(LightPageId::kView));
    case KeyboardView::Tab7:
        break;
    }
    return nullptr;
}

Rect ToRect(const KeyRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

void SetTitleOf(KeyboardDlg& dlg, unsigned id, const std::wstring& text) {
    // Skips silently when the id has no control or the control is not an MControlFont.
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

void SetSliderMax(KeyboardDlg& dlg, unsigned id, int maximum) {
    if (auto* slider = dynamic_cast<MSlider*>(dlg.GetControl(id))) {
        slider->SetMaxProgress(maximum);
    }
}

// One view shows the layout's picture and keys, from an empty view.
void ShowLayout(KeyboardCtrl& view, const KeyboardLayout& layout) {
    // Emptied first so that loading another layout replaces the keys rather than adding to them. A
    // layout without a picture gets only its keys.
    view.ClearItem();
    if (layout.picture) {
        view.SetRect(ToRect(layout.picture->area));
        view.SetKeyboardImage(layout.picture->image);
        view.SetWidthAndHeight(layout.picture->width, layout.picture->height);
    }
    for (const KeyboardLayout::Key& key : layout.keys) {
        view.AddKeyItem(key.name, key.desc, static_cast<std::uint32_t>(key.code), ToRect(key.rect),
                        std::wstring());
    }
}

} // namespace

MainSessionView::MainSessionView(KeyboardDlg& dlg, KeyboardSession& session)
    : m_dlg(dlg), m_session(session) {
    m_session.AddListener(*this);
}

MainSessionView::~MainSessionView() {
    m_session.RemoveListener(*this);
}

void MainSessionView::LoadDeviceConfig() {
    // Order matters here. The device list is filled from the config, then the start-up type's
    // layout is shown, and only then are device notifications started, so connection states arrive
    // after the list they mark exists.
    ApplyDeviceConfig(m_session.LoadDeviceConfig());
    LoadKeyboardLayout(KeyboardDef::kStartupDeviceType);
    m_session.StartDeviceNotifications();
}

void MainSessionView::LoadKeyboardLayout(int device_type) {
    ApplyKeyboardLayout(m_session.LoadKeyboardLayout(device_type));
}

void MainSessionView::ApplyDeviceConfig(const DeviceConfig& config) {
    HomePage& home = m_dlg.GetState().pages.Get<HomePage>();
    for (const DeviceConfig::Keyboard& keyboard : config.keyboards) {
        const DeviceRecord& record = keyboard.record;
        // The device list shows a model without identifiers, not connected.
        home.AddDevice(record.name, 0, 0, record.device_type, false);
    }
    // The package's version, the one `--version` and the package show.
    SetTitleOf(m_dlg, FrameId::kVersion, L"Ver: " + Common::Utf8ToWide(Common::PackageVersion()));
    if (config.copyright_info) {
        SetTitleOf(m_dlg, HomePageId::kNotice, *config.copyright_info);
    }
}

void MainSessionView::ApplyKeyboardLayout(const KeyboardLayout& layout) {
    for (const KeyboardLayout::Tab& tab : layout.tabs) {
        m_dlg.GetState().pages.Get<CaptionBar>().SetTabVisible(tab.tab, tab.visible);
    }
    // Optional: the firmware button's visibility changes only when the layout states it, and the
    // same holds for the slider maxima below.
    if (layout.firmware_update_visible) {
        SetVisibleOf(m_dlg, ConfigPageId::kFirmwareUpdate, *layout.firmware_update_visible);
    }
    if (layout.light_limits) {
        SetSliderMax(m_dlg, LightPageId::kBrightness, layout.light_limits->brightness_max);
        SetSliderMax(m_dlg, LightPageId::kSpeed, layout.light_limits->speed_max);
    }
    for (KeyboardView which : layout.views) {
        if (KeyboardCtrl* view = ViewOf(m_dlg, which)) {
            ShowLayout(*view, layout);
        }
    }
}

// ---- SessionListener ----

void MainSessionView::OnConnectionState(const ConnectionState& state) {
    // Tabs 1 to 4 are keys, macros, light and configuration in MainWindowState's numbering; home
    // (0) is never touched here.
    constexpr int kFirstDeviceTab = 1;
    constexpr int kLastDeviceTab = 4;
    MainWindowState& window = m_dlg.GetState();
    HomePage& home = window.pages.Get<HomePage>();
    // When present, the list replaces every device state: all states are reset, then each listed
    // type is marked 1. When absent, the states stay as they were.
    if (state.connected_types) {
        home.ResetDeviceStates();
        for (int device_type : *state.connected_types) {
            home.SetDeviceState(device_type, 1);
        }
    }
    if (state.close_dialogs) {
        m_dlg.CloseProgramWindows();
    }
    if (!state.display) {
        return;
    }
    const ConnectionState::Display& shown = *state.display;
    const bool connected = shown.status_text == kTextConnected;
    home.RefreshTexts();
    // -1 is passed while not connected. For example, status 60 with mode 2 shows 2, and any other
    // status shows -1.
    home.ShowConnectionMode(DeviceConnection::kCommandDeviceType,
                            connected ? shown.connection_mode : -1);
    CaptionBar& caption = window.pages.Get<CaptionBar>();
    // The flag sits in the loop condition, so when it is false no tab changes, and this path never
    // hides tabs.
    for (int item = kFirstDeviceTab; shown.device_tabs_shown && item <= kLastDeviceTab; ++item) {
        caption.SetTabVisible(item, true);
    }
    if (shown.selected_tab != ConnectionState::kKeep) {
        caption.SwitchTab(shown.selected_tab);
    }
    if (shown.factory_reset_shown) {
        SetVisibleOf(m_dlg, ConfigPageId::kFactoryReset, true);
    }
    // The tab bar and both backgrounds follow device_controls_visible together.
    for (unsigned id : {FrameId::kTabBar, FrameId::kPageBackground, FrameId::kTabBarBackground}) {
        SetVisibleOf(m_dlg, id, shown.device_controls_visible);
    }
    // The window shows no device name or picture beyond the device list.
    if (shown.page != ConnectionState::kKeep) {
        // Runs after selected_tab, so when both are set the page switch is the one left showing.
        caption.SwitchTab(shown.page);
    }
}

// Task 5 reloads, in the order the task's page flags give.
void MainSessionView::OnPagesReload(unsigned page_flags) {
    MainPages& pages = m_dlg.GetState().pages;
    // The order is macros, keys, light, whatever bits are set. For example, flags with keys and
    // light reload keys, then light.
    if ((page_flags & KeyboardDef::kPageMacro) != 0) {
        pages.Get<MacroPage>().Reload();
    }
    if ((page_flags & KeyboardDef::kPageKeys) != 0) {
        pages.Get<KeyPage>().Reload();
    }
    if ((page_flags & KeyboardDef::kPageLight) != 0) {
        pages.Get<LightPage>().Reload();
    }
}

void MainSessionView::OnKeyProfileChanged(int profile) {
    m_dlg.GetState().pages.Get<KeyPage>().ShowKeyProfile(profile);
}

void MainSessionView::OnFactoryReset() {
    m_dlg.RefreshPages();
}

void MainSessionView::OnDeviceTaskWindow(bool enable) {
    m_dlg.EnableWindow(enable);
}

void MainSessionView::OnWriteDone() {
    // Asks any shown busy dialog to close, which lets QueueTasksAndWait return from ShowWaitDlg.
    m_dlg.CloseWaitDialog();
}

void MainSessionView::OnKeyColoursChanged() {
    m_dlg.GetState().pages.Get<LightPage>().ShowSessionColours();
}

void MainSessionView::OnUpdateAvailable(Update update) {
    const unsigned id =
        update == Update::Software ? ConfigPageId::kSoftwareUpdate : ConfigPageId::kFirmwareUpdate;
    if (auto* button = dynamic_cast<UpgradeButton*>(m_dlg.GetControl(id))) {
        button->SetUpgradeStatus(kUpdateAvailable);
    }
}

// The configuration page's progress message, as the window has always had
// it (message 1690 with wParam 0).
void MainSessionView::OnDownloadProgress(int value) {
    m_dlg.PostMessage(KeyboardDlg::kMsgTrayCallback, 0, value);
}

} // namespace Quillon

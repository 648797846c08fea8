// The caption buttons, the tab bar with the page switch, and the home page.
#include "app/ui/pages/caption/CaptionPages.h"

#include "app/base/AppSettings.h"
#include "app/base/Launch.h"
#include "app/base/UIText.h"
#include "app/device/TaskPoster.h"
#include "app/session/KeyboardSession.h"
#include "app/ui/dialogs/CloseWindowTipDlg.h"
#include "app/ui/layout/FrameIds.h"
#include "app/ui/layout/HomePageIds.h"
#include "app/ui/layout/MainLayout.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainPages.h"
#include "app/ui/window/MainWindowState.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/core/MControlFont.h"
#include "toolkit/device/BatteryCtrl.h"
#include "toolkit/device/CDeviceCtrl.h"
#include "toolkit/platform/Messages.h"

#include <array>

namespace Quillon {

using namespace VellumUI;

namespace {

// One tab of the main tab bar, by index.
struct TabInfo {
    int itemId;          // the tab bar's item id
    unsigned page;       // the page container it shows
    int textId;          // tab text and page title (0: none)
    const wchar_t* icon; // icon on the tab
    const wchar_t* pageIcon;
};

constexpr std::array<TabInfo, 5> kTabs = {{
    {0, kHomePage, 50, L"icon\\tab_home.png", nullptr},
    {1, kKeyPage, 51, L"icon\\tab_customkey.png", L"icon\\icon_keyboard.png"},
    {2, kMacroPage, 52, L"icon\\tab_macro.png", L"icon\\icon_macro.png"},
    {3, kLightPage, 53, L"icon\\tab_light.png", L"icon\\icon_lightmode.png"},
    {5, kConfigPage, 56, L"icon\\tab_config.png", L"icon\\icon_config.png"},
}};

// Connection mode icons: cable, 2.4 GHz receiver, Bluetooth.
constexpr std::array<const wchar_t*, 3> kModeIcons = {L"icon\\mode_usb.png", L"icon\\mode_24g.png",
                                                      L"icon\\mode_bt.png"};

// The tab bar: vertical, 80 x 80 items.
// The battery indicator's level bar and charging sign, beside its outline.
constexpr const wchar_t* kBatteryLevelImage = L"icon\\icon_batteryvalue.png";
constexpr const wchar_t* kBatteryChargingImage = L"icon\\icon_charge.png";
constexpr int kVerticalTabs = 1;
constexpr int kTabItemSize = 80;
constexpr int kConfigTabFootGap = 26;

// Device types from here on have no key, macro or light pages.
constexpr int kFirstOwnFamilyType = 300;

constexpr int kTextCloseAsks = 171;
constexpr int kTextCloseExits = 172;
constexpr int kTextConnected = 60;
constexpr int kTextNotConnected = 61;

void SetTitleText(MControl* control, const std::wstring& text) {
    if (auto* font = dynamic_cast<MControlFont*>(control)) {
        font->SetTitle(text);
    }
}

} // namespace

void CaptionBar::Build() {
    if (auto* bar = ControlAs<MTabCtrl>(FrameId::kTabBar)) {
        bar->SetTabType(kVerticalTabs);
        bar->SetLastTabAtFoot(true);
        bar->SetTabCtrlWidth(kTabItemSize);
        bar->SetItemWidth(kTabItemSize, kTabItemSize, false);
        bar->SetItemHeight(kTabItemSize, kTabItemSize, false);
        // Tabs stack from the top; the configuration tab, the last one,
        // stands at the foot of the bar, its bottom 26 px above the bar's
        // bottom edge (its picture ends 36 px above it).
        bar->SetLeftRightPading(0, 0);
        bar->SetTopBottomPading(0, kConfigTabFootGap);
        for (const TabInfo& tab : kTabs) {
            bar->InsertItem(tab.itemId, LoadUIText(tab.textId), tab.icon, Control(tab.page));
        }
        bar->SetSelectItem(0);
    }
    if (auto* battery = ControlAs<BatteryCtrl>(FrameId::kBattery)) {
        battery->SetBatteryIcon(kBatteryLevelImage, kBatteryChargingImage);
        // The Q400 reports no battery level on any connection: a level shown
        // here would be made up, so the indicator stays hidden.
        battery->SetVisible(false);
    }
    RefreshCloseTip();
}

void CaptionBar::RefreshCloseTip() {
    if (MControl* close = Control(FrameId::kClose)) {
        const bool exits = ReadAppSetting(kSettingExitMode) == kExitModeExit;
        close->SetTooltip(LoadUIText(exits ? kTextCloseExits : kTextCloseAsks));
    }
}

void CaptionBar::RefreshTexts() {
    if (auto* bar = ControlAs<MTabCtrl>(FrameId::kTabBar)) {
        for (std::size_t index = 0; index < kTabs.size(); ++index) {
            bar->SetItemText(static_cast<int>(index), LoadUIText(kTabs[index].textId));
        }
    }
    const TabInfo& tab = kTabs[m_dlg.GetState().currentTab];
    SetTitleText(Control(FrameId::kPageTitle), tab.itemId == 0 ? L"" : LoadUIText(tab.textId));
    RefreshCloseTip();
}

void CaptionBar::SwitchTab(int index) {
    // Moving the tab bar's selection reports back through OnTabSelect.
    if (index < 0 || index >= static_cast<int>(kTabs.size()) || m_switching) {
        return;
    }
    m_switching = true;
    MainWindowState& state = m_dlg.GetState();
    state.currentTab = index;
    const TabInfo& tab = kTabs[index];
    for (const TabInfo& other : kTabs) {
        if (MControl* page = Control(other.page)) {
            page->SetVisible(other.page == tab.page);
        }
    }
    const bool home = tab.itemId == 0;
    if (home) {
        if (MControl* bar = Control(FrameId::kTabBar)) {
            bar->SetVisible(false);
        }
        if (MControl* background = Control(FrameId::kTabBarBackground)) {
            background->SetVisible(false);
        }
    }
    if (auto* bar = ControlAs<MTabCtrl>(FrameId::kTabBar)) {
        bar->SetSelectItem(index);
    }
    m_dlg.GetSession().SetLightPageShown(tab.page == kLightPage);
    auto* title = ControlAs<MControlFont>(FrameId::kPageTitle);
    if (title) {
        title->SetTitle(home ? L"" : LoadUIText(tab.textId));
        if (tab.pageIcon) {
            title->SetImage(tab.pageIcon, 1);
        }
    }
    m_switching = false;
    if (tab.page == kLightPage) {
        state.pages.Get<LightPage>().SelectLightMode();
    }
}

LRESULT CaptionBar::OnTabSelect(const ControlEvent& e) {
    SwitchTab(static_cast<int>(e.wParam));
    return Handled();
}

LRESULT CaptionBar::OnMinimise(const ControlEvent&) {
    m_dlg.OnMinimize();
    return Handled();
}

void CaptionBar::SetTabVisible(int item, bool visible) {
    for (std::size_t index = 1; index < kTabs.size(); ++index) {
        if (kTabs[index].itemId == item) {
            m_dlg.GetState().tabVisible[index] = visible;
            ApplyTabVisibility();
        }
    }
}

void CaptionBar::ApplyTabVisibility() {
    if (auto* bar = ControlAs<MTabCtrl>(FrameId::kTabBar)) {
        const auto& visible = m_dlg.GetState().tabVisible;
        for (std::size_t index = 0; index < visible.size(); ++index) {
            bar->SetItemVisible(static_cast<int>(index), visible[index]);
        }
    }
}

LRESULT CaptionBar::OnCloseButton(const ControlEvent&) {
    int mode = ReadAppSetting(kSettingExitMode);
    if (mode == kExitModeAsk) {
        m_dlg.CloseProgramWindows();
        CloseWindowTipDlg dialog;
        const unsigned answer = dialog.ShowCloseDialog(m_dlg.GetSafeHwnd());
        RefreshCloseTip();
        if (answer != IDOK) {
            // Escape or the question's own close box: the user changed their
            // mind, and the program stays as it was.
            return Handled();
        }
        mode = ReadAppSetting(kSettingExitMode);
    }
    if (mode == kExitModeHide) {
        m_dlg.ShowWindow(SW_HIDE);
        return Handled();
    }
    // Exit, or any other stored value.
    m_dlg.ExitProgram();
}

LRESULT CaptionBar::OnWebsite(const ControlEvent&) {
    // Failures of the desktop's URL handler are ignored.
    if (const std::wstring& url = m_dlg.GetSession().GetDefinition().website_url; !url.empty()) {
        OpenUrl(url);
    }
    return Handled();
}

void HomePage::RefreshTexts() {
    SetTitleText(Control(HomePageId::kHeading),
                 LoadUIText(m_dlg.GetSession().IsConnected() ? kTextConnected : kTextNotConnected));
}

void HomePage::Build() {
    if (auto* list = ControlAs<CDeviceCtrl>(HomePageId::kDeviceList)) {
        list->SetModeIcons(kModeIcons[0], kModeIcons[1], kModeIcons[2]);
    }
}

void HomePage::AddDevice(const std::wstring& name, int vid, int pid, int deviceType, bool state) {
    if (auto* list = ControlAs<CDeviceCtrl>(HomePageId::kDeviceList)) {
        list->AddDevice(name, vid, pid, deviceType, state);
    }
}

void HomePage::ResetDeviceStates() {
    if (auto* list = ControlAs<CDeviceCtrl>(HomePageId::kDeviceList)) {
        list->ResetAllState();
    }
}

void HomePage::SetDeviceState(int deviceType, int state) {
    if (auto* list = ControlAs<CDeviceCtrl>(HomePageId::kDeviceList)) {
        list->SetDeviceState(deviceType, state);
    }
}

void HomePage::ShowConnectionMode(int deviceType, int mode) {
    if (auto* list = ControlAs<CDeviceCtrl>(HomePageId::kDeviceList)) {
        list->SetDeviceMode(deviceType, mode);
    }
    if (auto* icon = ControlAs<MControlFont>(FrameId::kModeIcon)) {
        const bool known = mode >= 0 && mode < static_cast<int>(kModeIcons.size());
        icon->SetVisible(known);
        if (known) {
            icon->SetImage(kModeIcons[mode], 1);
        }
    }
}

int HomePage::GetSelectedDeviceType() const {
    auto* list = ControlAs<CDeviceCtrl>(HomePageId::kDeviceList);
    return list ? list->GetCurDeviceType() : 0;
}

LRESULT HomePage::OnDeviceSelect(const ControlEvent&) {
    for (unsigned id : {FrameId::kTabBar, FrameId::kPageBackground, FrameId::kTabBarBackground}) {
        if (MControl* control = Control(id)) {
            control->SetVisible(true);
        }
    }
    MainWindowState& state = m_dlg.GetState();
    const int deviceType = GetSelectedDeviceType();
    if (state.currentDeviceType < kFirstOwnFamilyType) {
        state.pages.Get<CaptionBar>().SwitchTab(1);
    }
    if (deviceType == 0) {
        return 0;
    }
    if (deviceType == state.currentDeviceType) {
        return Handled();
    }
    state.currentDeviceType = deviceType;
    // The runner only disables and enables the window for this task.
    m_dlg.QueueTask(kTaskModelChanged);
    return Handled();
}

} // namespace Quillon

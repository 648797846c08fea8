// The caption buttons, the tab bar with the page switch, and the home page.
#include "app/base/AppSettings.h"
#include "app/base/UIText.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainLayout.h"
#include "app/ui/MainPages.h"
#include "app/ui/MainWindowState.h"
#include "toolkit/core/MControlFont.h"

#include <array>

namespace Quillon {

using namespace VellumUI;

namespace {

// One tab of the main tab bar, by index.
struct TabInfo {
    // Differs from the array index: the configuration tab is index 4 but item 5.
    int itemId;          // the tab bar's item id
    unsigned page;       // the page container it shows
    int textId;          // tab text and page title (0: none)
    const wchar_t* icon; // icon on the tab
    const wchar_t* pageIcon;
};

// currentTab and SwitchTab index this array, so index 4 is the configuration tab.
constexpr std::array<TabInfo, 5> kTabs = {{
    {0, kHomePage, 50, L"icon\\tab_home.png", nullptr},
    {1, kKeyPage, 51, L"icon\\tab_customkey.png", L"icon\\icon_keyboard.png"},
    {2, kMacroPage, 52, L"icon\\tab_macro.png", L"icon\\icon_macro.png"},
    {3, kLightPage, 53, L"icon\\tab_light.png", L"icon\\icon_lightmode.png"},
    {5, kConfigPage, 56, L"icon\\tab_config.png", L"icon\\icon_config.png"},
}};

constexpr unsigned kPageTitleId = 39;
constexpr unsigned kCloseId = 41;
constexpr unsigned kTabBarId = 49;
constexpr unsigned kTabBarBackgroundId = 48;
constexpr unsigned kPageBackgroundId = 35;
constexpr unsigned kHomeHeadingId = 55;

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
    RefreshCloseTip();
}

void CaptionBar::RefreshCloseTip() {
    if (MControl* close = Control(kCloseId)) {
        // The close tooltip depends on whether the exit-mode setting says exit.
        const bool exits = ReadAppSetting(kSettingExitMode) == kExitModeExit;
        close->SetTooltip(LoadUIText(exits ? kTextCloseExits : kTextCloseAsks));
    }
}

void CaptionBar::RefreshTexts() {
    // currentTab is used as an index without a check; SwitchTab only ever stores 0 to 4.
    const TabInfo& tab = kTabs[m_dlg.GetState().currentTab];
    // Home, item 0, has no page title.
    SetTitleText(Control(kPageTitleId), tab.itemId == 0 ? L"" : LoadUIText(tab.textId));
    RefreshCloseTip();
}

void CaptionBar::SwitchTab(int index) {
    // An index outside the five tabs leaves the state and the controls untouched.
    if (index < 0 || index >= static_cast<int>(kTabs.size())) {
        return;
    }
    MainWindowState& state = m_dlg.GetState();
    state.currentTab = index;
    const TabInfo& tab = kTabs[index];
    // Exactly the selected tab's page ends up visible.
    for (const TabInfo& other : kTabs) {
        if (MControl* page = Control(other.page)) {
            page->SetVisible(other.page == tab.page);
        }
    }
    const bool home = tab.itemId == 0;
    // Home hides the tab bar and its background; other tabs do not show them again, as device
    // selection or the connection state does that.
    if (home) {
        if (MControl* bar = Control(kTabBarId)) {
            bar->SetVisible(false);
        }
        if (MControl* background = Control(kTabBarBackgroundId)) {
            background->SetVisible(false);
        }
    }
    auto* title = ControlAs<MControlFont>(kPageTitleId);
    if (title) {
        title->SetTitle(home ? L"" : LoadUIText(tab.textId));
        // Home has no page icon, so the title keeps the image it had before.
        if (tab.pageIcon) {
            title->SetImage(tab.pageIcon, 1);
        }
    }
    // Opening the light page reselects its light mode.
    if (tab.page == kLightPage) {
        state.pages.Get<LightPage>().SelectLightMode();
    }
}

LRESULT CaptionBar::OnTabSelect(const ControlEvent& e) {
    // The tab bar's wParam is the tab index.
    SwitchTab(static_cast<int>(e.wParam));
    return Handled();
}

LRESULT CaptionBar::OnMinimise(const ControlEvent&) {
    m_dlg.OnMinimize();
    return Handled();
}

void HomePage::RefreshTexts() {
    // Reads the connected atomic that the connection code writes on the task runner.
    SetTitleText(Control(kHomeHeadingId),
                 LoadUIText(m_dlg.GetState().connected ? kTextConnected : kTextNotConnected));
}

LRESULT HomePage::OnDeviceSelect(const ControlEvent&) {
    // Choosing a device shows the tab bar and both backgrounds that the home tab hides.
    for (unsigned id : {kTabBarId, kPageBackgroundId, kTabBarBackgroundId}) {
        if (MControl* control = Control(id)) {
            control->SetVisible(true);
        }
    }
    return Handled();
}

} // namespace Quillon

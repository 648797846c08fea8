// Control ids of the window's frame, caption and tab bar, and the page
// containers the tab bar switches between. The layout tables, the routing
// table and the window's handlers all name them from here.
//
// Threads: constants only.
#pragma once

namespace Quillon {

// Container ids of the five pages, in tab order.
enum PageContainerId : unsigned {
    kHomePage = 50,
    kKeyPage = 51,
    kMacroPage = 52,
    kLightPage = 53,
    kConfigPage = 54,
};

namespace FrameId {
enum : unsigned {
    kBackground = 30,
    // The one-pixel border.
    kBorderLeft = 31,
    kBorderTop = 32,
    kBorderRight = 33,
    kBorderBottom = 34,
    // The line under the caption, behind the pages.
    kPageBackground = 35,
    kCaption = 36,
    kLogo = 37,
    kProductName = 38,
    kPageTitle = 39,
    kSecondLogo = 40,
    kClose = 41,
    kMinimise = 42,
    kWebsite = 44,
    kBattery = 46,
    kModeIcon = 47,
    kTabBarBackground = 48,
    kTabBar = 49,
    kVersion = 58,
};
} // namespace FrameId

} // namespace Quillon

// The window frame, the caption, the tab bar, the five page containers and
// the home page.
#include "app/ui/layout/MainLayout.h"

namespace Quillon {
namespace {

constexpr std::uint32_t kFrameColour = 0x555028;
constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;

// clang-format off
constexpr ControlSpec kFrame[] = {
    // id, class, role, parent, skin, frames, text, tip, literal, colour, group, place, visible
    {30, L"MPicture", P, 0, L"main_bkg.png", 1, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(0), Near(0), Far(0), Far(0))},
    // The one-pixel border: left, right, top, bottom.
    {31, L"CArea", P, 0, nullptr, 0, 0, 0, nullptr, kFrameColour, nullptr, At(Near(0), Near(0), Near(1), Far(0)), true, false, 50},
    {33, L"CArea", P, 0, nullptr, 0, 0, 0, nullptr, kFrameColour, nullptr, At(Far(-1), Near(0), Far(0), Far(0)), true, false, 50},
    {32, L"CArea", P, 0, nullptr, 0, 0, 0, nullptr, kFrameColour, nullptr, At(Near(0), Near(0), Far(0), Near(1)), true, false, 50},
    {34, L"CArea", P, 0, nullptr, 0, 0, 0, nullptr, kFrameColour, nullptr, At(Near(0), Far(-1), Far(0), Far(0)), true, false, 50},
    // Behind the pages; shown with the tab bar once a keyboard is chosen.
    {35, L"CArea", P, 0, nullptr, 0, 0, 0, nullptr, kFrameColour, nullptr,
     At(Near(80), Near(50), Far(-1), Near(52)), false, false, 70},
    {36, L"MPicture", P, 0, L"pic_caption.png", 1, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(1), Near(1), Far(-1), Near(50))},
    {37, L"MPicture", P, 0, L"logo\\logo.png", 1, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(12), Near(7), Near(182), Near(43))},
    {40, L"MPicture", P, 0, L"logo\\logo.png", 1, 0, 0, nullptr, kNoColour, nullptr,
     At(Far(-425), Near(7), Far(-255), Near(43))},
    {38, L"MText", P, 0, nullptr, 0, 0, 0, L"Corvane Q400-RGB PT GAMING KEYBOARD", kNoColour,
     nullptr, At(Mid(-210), Near(15), Mid(210), Near(45)), true, true},
    {39, L"MText", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(200), Near(15), Near(420), Near(45))},
    {46, L"BatteryCtrl", P, 0, L"icon\\icon_battery_bkg.png", 1, 0, 0, nullptr, kNoColour,
     nullptr, At(Far(-250), Near(20), Far(-210), Near(40))},
    {47, L"MPicture", P, 0, L"icon\\mode_usb.png", 1, 0, 0, nullptr, kNoColour, nullptr,
     At(Far(-200), Near(17), Far(-174), Near(43))},
    // Close, minimise and website: 30 x 30, 50 px apart from the right.
    {41, L"CImageButton", I, 0, L"main_sysbtn_close.png", 4, 0, 171, nullptr, kNoColour, nullptr,
     At(Far(-50), Near(20), Far(-20), Near(50))},
    {42, L"CImageButton", I, 0, L"main_sysbtn_min.png", 4, 0, 2, nullptr, kNoColour, nullptr,
     At(Far(-100), Near(20), Far(-70), Near(50))},
    {44, L"CImageButton", I, 0, L"main_sysbtn_website.png", 4, 0, 5, nullptr, kNoColour, nullptr,
     At(Far(-150), Near(20), Far(-120), Near(50))},
    // Page containers; only the home page shows at start.
    {kHomePage, L"MTabLayout", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Far(-1), Far(-1))},
    {kKeyPage, L"MTabLayout", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Far(-1), Far(-1)), false},
    {kMacroPage, L"MTabLayout", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Far(-1), Far(-1)), false},
    {kLightPage, L"MTabLayout", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Far(-1), Far(-1)), false},
    {kConfigPage, L"MTabLayout", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Far(-1), Far(-1)), false},
    {48, L"CArea", P, 0, nullptr, 0, 0, 0, nullptr, kFrameColour, nullptr,
     At(Near(1), Near(50), Near(76), Far(-1)), false, false, 70},
    {49, L"MTabCtrl", I, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(1), Near(60), Near(79), Far(-10)), false},
    // Home page: heading and device list, 472 wide.
    {55, L"MText", P, kHomePage, nullptr, 0, 61, 0, nullptr, kNoColour, nullptr,
     At(Mid(-230), Near(280), Mid(242), Near(318)), true, true},
    {56, L"CDeviceCtrl", I, kHomePage, L"img_device_state.png", 2, 0, 0, nullptr, kNoColour,
     nullptr, At(Mid(-230), Near(318), Mid(242), Near(580))},
    {58, L"MText", P, 0, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(10), Far(-40), Near(170), Far(-5))},
    // The notice belongs to the home page: every other page fills the
    // bottom of the window (the key function picker, the light settings,
    // the macro steps), and the line would be drawn over them.
    {57, L"MText", P, kHomePage, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Mid(-350), Far(-40), Mid(350), Far(-5)), true, true},
};
// clang-format on

} // namespace

std::span<const ControlSpec> FrameLayout() {
    return kFrame;
}

} // namespace Quillon

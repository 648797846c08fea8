// The configuration page: language, autorun, key and factory reset, the
// software and firmware update buttons.
#include "app/ui/layout/MainLayout.h"

namespace Quillon {
namespace {

constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;
constexpr unsigned C = kConfigPage;

// Buttons of the configuration page: 200 x 38, the update buttons 55 px
// apart below the factory reset button.
constexpr Place Button(int top) {
    return At(Near(100), Near(top), Near(300), Near(top + 38));
}

// clang-format off
constexpr ControlSpec kConfig[] = {
    {244, L"CArea", P, C, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(80), Near(50), Near(320), Far(-1))},
    {245, L"MText", P, C, nullptr, 0, 150, 0, nullptr, kNoColour, nullptr,
     At(Near(105), Near(120), Near(260), Near(150))},
    {246, L"MComboBox", I, C, L"img_combobox.png", 4, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(100), Near(150), Near(300), Near(188))},
    {247, L"CCheckButton", I, C, L"btn_checkbox.png", 8, 151, 0, nullptr, kNoColour, nullptr,
     At(Near(100), Near(200), Near(300), Near(238))},
    // The key profile reset keeps the empty rect it is created with.
    {248, L"MButton", I, C, L"btn_apply.png", 4, 152, 0, nullptr, kNoColour, nullptr, kUnplaced},
    {249, L"MButton", I, C, L"btn_apply.png", 4, 153, 0, nullptr, kNoColour, nullptr, Button(360)},
    {250, L"UpgradeButton", I, C, L"btn_apply.png", 4, 156, 0, nullptr, kNoColour, nullptr,
     Button(415)},
    {251, L"UpgradeButton", I, C, L"btn_apply.png", 4, 157, 0, nullptr, kNoColour, nullptr,
     Button(470)},
    // Mode 102: the keyboard picture of the configuration page.
    {252, L"KeyboardCtrl", P, C, nullptr, 0, 0, 0, nullptr, kNoColour, nullptr,
     At(Near(360), Near(120), Far(-40), Far(-120))},
};
// clang-format on

} // namespace

std::span<const ControlSpec> ConfigPageLayout() {
    return kConfig;
}

} // namespace Quillon

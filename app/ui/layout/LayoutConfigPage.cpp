// The configuration page: language, autorun, key and factory reset, the
// software and firmware update buttons.
#include "app/ui/layout/ConfigPageIds.h"
#include "app/ui/layout/MainLayout.h"

namespace Quillon {
namespace {

namespace Id = ConfigPageId;

constexpr auto I = Role::Interactive;
constexpr auto P = Role::Passive;
constexpr unsigned C = kConfigPage;
// "Serve lighting programs (OpenRGB)" in the language files.
constexpr int kTextLightingServer = 1410;

// Buttons of the configuration page: 200 x 38, the update buttons 55 px
// apart below the factory reset button.
constexpr Place Button(int top) {
    return At(Near(100), Near(top), Near(300), Near(top + 38));
}

constexpr ControlSpec kConfig[] = {
    {.id = Id::kPanel,
     .className = L"CArea",
     .parent = C,
     .place = At(Near(80), Near(50), Near(320), Far(-1))},
    {.id = Id::kLanguageLabel,
     .className = L"MText",
     .parent = C,
     .textId = 150,
     .place = At(Near(105), Near(120), Near(260), Near(150))},
    {.id = Id::kLanguage,
     .className = L"MComboBox",
     .role = I,
     .parent = C,
     .skin = L"img_combobox.png",
     .frames = 4,
     .place = At(Near(100), Near(150), Near(300), Near(188)),
     .nameId = 150},
    {.id = Id::kAutorun,
     .className = L"CCheckButton",
     .role = I,
     .parent = C,
     .skin = L"btn_checkbox.png",
     .frames = 8,
     .textId = 151,
     .place = At(Near(100), Near(200), Near(300), Near(238))},
    // The lighting programs' server, under autorun: shown by the page when
    // the program has one.
    {.id = Id::kLightingServer,
     .className = L"CCheckButton",
     .role = I,
     .parent = C,
     .skin = L"btn_checkbox.png",
     .frames = 8,
     .textId = kTextLightingServer,
     .place = At(Near(100), Near(250), Near(300), Near(288)),
     .visible = false},
    // The key profile reset keeps the empty rect it is created with.
    {.id = Id::kKeyReset,
     .className = L"MButton",
     .role = I,
     .parent = C,
     .skin = L"btn_apply.png",
     .frames = 4,
     .textId = 152},
    {.id = Id::kFactoryReset,
     .className = L"MButton",
     .role = I,
     .parent = C,
     .skin = L"btn_apply.png",
     .frames = 4,
     .textId = 153,
     .place = Button(360)},
    {.id = Id::kSoftwareUpdate,
     .className = L"UpgradeButton",
     .role = I,
     .parent = C,
     .skin = L"btn_apply.png",
     .frames = 4,
     .textId = 156,
     .place = Button(415)},
    {.id = Id::kFirmwareUpdate,
     .className = L"UpgradeButton",
     .role = I,
     .parent = C,
     .skin = L"btn_apply.png",
     .frames = 4,
     .textId = 157,
     .place = Button(470)},
    // Mode 102: the keyboard picture of the configuration page.
    {.id = Id::kKeyboardPicture,
     .className = L"KeyboardCtrl",
     .parent = C,
     .place = At(Near(360), Near(120), Far(-40), Far(-120)),
     .nameId = 304},
};

} // namespace

std::span<const ControlSpec> ConfigPageLayout() {
    return kConfig;
}

} // namespace Quillon

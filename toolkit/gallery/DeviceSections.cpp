// The gallery's section for the device-specific controls, in the free area
// of the first page: the keyboard view of the shipped Q400 layout (scaled
// to fit) playing the wave preview, a profile list, the device list with a
// connected keyboard, the battery, the upgrade button with its badge and
// the colour wheel. The key function picker and the macro step list are
// wider than the free area: they are on the second page
// (DevicePageSections.cpp) with the others at full size.
#include "common/Utf.h"
#include "toolkit/core/Manager.h"
#include "toolkit/device/BatteryCtrl.h"
#include "toolkit/device/CDeviceCtrl.h"
#include "toolkit/device/CirclePalette.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/device/LightPreview.h"
#include "toolkit/device/UpgradeButton.h"
#include "toolkit/gallery/Gallery.h"

#include <fstream>
#include <memory>
#include <string>

namespace VellumUI::Gallery {

namespace {

// The Q400 picture is 899 × 309; the gallery shows it at two fifths.
constexpr int kPictureWidth = 899;
constexpr int kPictureHeight = 309;
constexpr int kScaleNumerator = 2;
constexpr int kScaleDenominator = 5;
// The window tick the preview plays on, as the program sets it.
constexpr unsigned kTickMs = 10;
constexpr int kQ400Type = 201;

int Scaled(int v) {
    return v * kScaleNumerator / kScaleDenominator;
}

// The value of attribute `name` in one line of the layout file; empty when
// absent.
std::string Attribute(const std::string& line, const std::string& name) {
    const std::string open = " " + name + "=\"";
    const size_t start = line.find(open);
    if (start == std::string::npos) {
        return {};
    }
    const size_t from = start + open.size();
    const size_t end = line.find('"', from);
    return end == std::string::npos ? std::string() : line.substr(from, end - from);
}

// The keys of the shipped layout, read line by line: code, name and rect
// ("left#top#width#height"). Malformed lines are skipped.
void AddLayoutKeys(KeyboardCtrl& view) {
    std::ifstream in(Common::WideToUtf8(Manager::GetProgramFolder() + L"layouts/Q400.xml"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("<key ") == std::string::npos) {
            continue;
        }
        int l = 0, t = 0, w = 0, h = 0;
        unsigned code = 0;
        if (std::sscanf(Attribute(line, "rect").c_str(), "%d#%d#%d#%d", &l, &t, &w, &h) != 4 ||
            std::sscanf(Attribute(line, "code").c_str(), "%x", &code) != 1 || w <= 0 || h <= 0 ||
            w > kPictureWidth || h > kPictureHeight) {
            continue;
        }
        const std::string name = Attribute(line, "name");
        const std::wstring label(name.begin(), name.end());
        view.AddKeyItem(label, label, code, {Scaled(l), Scaled(t), Scaled(l + w), Scaled(t + h)},
                        L"");
    }
}

void Build(Builder& b) {
    RegisterDeviceControls();
    const Rect& a = b.Area();
    const int top = a.top + 22;
    if (auto* view = b.Make<KeyboardCtrl>(KeyboardCtrl::kClassName,
                                          {a.left + 5, top, a.right - 5, top + 126})) {
        view->SetKeyboardImage(L"keyboard\\q400.png");
        view->SetWidthAndHeight(Scaled(kPictureWidth), Scaled(kPictureHeight));
        AddLayoutKeys(*view);
        view->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
        view->SetLightSpeed(2);
        view->SetLightPreview(LightPreview::kWave);
        b.Dialog().SetMTimer(kTickMs);
    }
    const int row = top + 132;
    // The list is a page's control: the gallery hands it over directly.
    auto* list = static_cast<DListBox*>(
        b.Adopt(std::make_unique<DListBox>(), {a.left + 5, row, a.left + 135, row + 128}));
    list->SetImage(L"icon\\icon_keyboard.png", 1);
    for (const wchar_t* name : {L"Default", L"Gaming", L"Office", L"Music"}) {
        list->AddString(name, 0);
    }
    list->SetCurSel(1);
    const int mid = a.left + 140;
    if (auto* devices =
            b.Make<CDeviceCtrl>(CDeviceCtrl::kClassName, {mid, row, mid + 100, row + 40})) {
        devices->SetImage(L"img_device_state.png", 2);
        devices->SetModeIcons(L"icon\\mode_usb.png", L"icon\\mode_24g.png", L"icon\\mode_bt.png");
        devices->SetFont(L"", 11, 0);
        devices->AddDevice(L"Q400", 0, 0, kQ400Type, true);
        devices->SetDeviceState(kQ400Type, CDeviceCtrl::kConnected);
        devices->SetDeviceMode(kQ400Type, 1);
    }
    if (auto* battery =
            b.Make<BatteryCtrl>(BatteryCtrl::kClassName, {mid, row + 48, mid + 70, row + 72})) {
        battery->SetImage(L"icon\\icon_battery_bkg.png", 1);
        battery->SetBatteryIcon(L"icon\\icon_batteryvalue.png", L"icon\\icon_charge.png");
        battery->SetBatteryInfo(70, 0);
    }
    if (auto* upgrade = b.Make<UpgradeButton>(UpgradeButton::kClassName,
                                              {mid, row + 84, mid + 90, row + 114}, L"Update")) {
        upgrade->SetImage(L"btn_apply.png", 4);
        upgrade->SetUpgradeStatus(1);
    }
    if (auto* wheel = b.Make<CirclePalette>(CirclePalette::kClassName,
                                            {a.right - 145, row, a.right - 5, row + 140})) {
        wheel->SetImage(L"img_circlepalette.png", 1);
    }
}

const SectionRegistrar kDeviceSection({L"Device controls", 100, kFreeArea, Build});

} // namespace

} // namespace VellumUI::Gallery

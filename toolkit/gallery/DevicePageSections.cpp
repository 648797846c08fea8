// The gallery's second page: the device-specific controls at the size the
// program shows them. The key function picker with a marked choice, the
// macro step list with more steps than fit (its bar shown), the profile
// list, the device list in each connection mode and with known but absent
// models, the battery in its three looks, the upgrade button with and
// without its badge, and the colour wheel.
#include "toolkit/device/BatteryCtrl.h"
#include "toolkit/device/CDeviceCtrl.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/CirclePalette.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/UpgradeButton.h"
#include "toolkit/gallery/Gallery.h"

#include <memory>

namespace VellumUI::Gallery {

namespace {

// The picker's table spans 903 × 236 pixels (KeyFuncTable.cpp).
constexpr int kPickerWidth = 903;
constexpr int kPickerHeight = 236;
// The space bar: the picker's marked choice.
constexpr int kSpaceUsage = 44;
// Captions such as "Scroll Lock" fit the picker's 36-pixel keys at 11.
constexpr int kPickerFontPixels = 11;
constexpr int kStepRowsShown = 8;
constexpr int kProfileRowsShown = 6;
constexpr int kQ400Type = 201;
// Connection modes of the device list: cable, 2.4 GHz receiver, Bluetooth.
constexpr const wchar_t* kModeNames[CDeviceCtrl::kModeCount] = {L"cable", L"2.4 GHz", L"Bluetooth"};
constexpr int kDeviceListWidth = 150;
constexpr int kCaptionHeight = 16;

void Picker(Builder& b) {
    const Rect& a = b.Area();
    const int top = a.top + 24;
    // The picker is a page's control: the gallery hands it over directly.
    auto* picker = static_cast<KeyFuncControl*>(
        b.Adopt(std::make_unique<KeyFuncControl>(),
                {a.left, top, a.left + kPickerWidth, top + kPickerHeight}));
    picker->SetImage(L"img_customkey.png", 4);
    picker->SetFontWidth(kPickerFontPixels);
    picker->InitItemInfo();
    picker->SetItemCheckByItemData(kSpaceUsage, 0, 0);
}

void Steps(Builder& b) {
    const Rect& a = b.Area();
    const int top = a.top + 24;
    const int height = kStepRowsShown * CRecordList::kDefaultItemHeight;
    auto* steps = static_cast<CRecordList*>(
        b.Adopt(std::make_unique<CRecordList>(),
                {a.left, top, a.left + CRecordList::kDelayRight + 20 + MPanel::kScrollThickness,
                 top + height}));
    // Ctrl+C, Ctrl+V and a word typed: more steps than the rows shown.
    const struct {
        const wchar_t* key;
        int delay;
    } presses[] = {{L"Ctrl", 0}, {L"C", 35}, {L"V", 120}, {L"H", 60}, {L"I", 45}, {L"Enter", 80}};
    for (const auto& press : presses) {
        steps->AddString(press.key, CRecordList::kActionDown, 0, press.delay);
        steps->AddString(press.key, CRecordList::kActionUp, 0, 25);
    }
    steps->SetCurSel(steps->GetItemCount() - 3);
}

void Lists(Builder& b) {
    RegisterDeviceControls();
    const Rect& a = b.Area();
    const int top = a.top + 24;
    auto* profiles = static_cast<DListBox*>(b.Adopt(
        std::make_unique<DListBox>(),
        {a.left, top, a.left + 220, top + kProfileRowsShown * DListBox::kDefaultItemHeight}));
    profiles->SetImage(L"icon\\icon_circle.png", 2);
    for (const wchar_t* name : {L"Default", L"Gaming", L"Office", L"Music", L"Shooter", L"Racing",
                                L"Drawing", L"Night"}) {
        profiles->AddString(name, 0);
    }
    profiles->SetCurSel(6);

    // One device list per connection mode; the first also knows two absent
    // models, greyed below the connected one.
    for (int mode = 0; mode < CDeviceCtrl::kModeCount; ++mode) {
        const int left = a.left + 240 + mode * (kDeviceListWidth + 10);
        b.Caption(kModeNames[mode], {left, top, left + kDeviceListWidth, top + kCaptionHeight});
        const int listTop = top + kCaptionHeight + 4;
        const int rows = mode == 0 ? 3 : 1;
        auto* devices = b.Make<CDeviceCtrl>(
            CDeviceCtrl::kClassName,
            {left, listTop, left + kDeviceListWidth,
             listTop + (rows - 1) * CDeviceCtrl::kRowStep + CDeviceCtrl::kRowHeight});
        if (!devices) {
            continue;
        }
        devices->SetImage(L"img_device_state.png", 2);
        devices->SetModeIcons(L"icon\\mode_usb.png", L"icon\\mode_24g.png", L"icon\\mode_bt.png");
        devices->SetFont(L"", 13, 0);
        devices->AddDevice(L"Q400", 0, 0, kQ400Type, true);
        if (mode == 0) {
            devices->AddDevice(L"Q300", 0, 0, kQ400Type + 1, true);
            devices->AddDevice(L"Q200", 0, 0, kQ400Type + 2, true);
        }
        devices->SetDeviceState(kQ400Type, CDeviceCtrl::kConnected);
        devices->SetDeviceMode(kQ400Type, mode);
    }
}

void Power(Builder& b) {
    RegisterDeviceControls();
    const Rect& a = b.Area();
    const int top = a.top + 24;
    const struct {
        const wchar_t* caption;
        int level;
        int charging;
    } looks[] = {{L"70 %", 70, 0}, {L"empty", 0, 0}, {L"charging", 40, 1}};
    int left = a.left;
    for (const auto& look : looks) {
        b.Caption(look.caption, {left, top, left + 90, top + kCaptionHeight});
        if (auto* battery = b.Make<BatteryCtrl>(BatteryCtrl::kClassName,
                                                {left, top + 20, left + 90, top + 44})) {
            battery->SetImage(L"icon\\icon_battery_bkg.png", 1);
            battery->SetBatteryIcon(L"icon\\icon_batteryvalue.png", L"icon\\icon_charge.png");
            battery->SetBatteryInfo(look.level, look.charging);
        }
        left += 100;
    }
    const int buttonTop = top + 60;
    const struct {
        const wchar_t* caption;
        int status;
        bool enabled;
    } buttons[] = {{L"upgrade ready", 1, true}, {L"up to date", 0, true}, {L"disabled", 1, false}};
    left = a.left;
    for (const auto& look : buttons) {
        b.Caption(look.caption, {left, buttonTop, left + 110, buttonTop + kCaptionHeight});
        if (auto* upgrade = b.Make<UpgradeButton>(
                UpgradeButton::kClassName, {left, buttonTop + 20, left + 100, buttonTop + 54},
                L"Update", look.enabled)) {
            upgrade->SetImage(L"btn_apply.png", 4);
            upgrade->SetUpgradeStatus(look.status);
        }
        left += 120;
    }
}

void Wheel(Builder& b) {
    RegisterDeviceControls();
    const Rect& a = b.Area();
    const int top = a.top + 24;
    // The wheel picks within 65 pixels of its centre: 140 pixels square.
    if (auto* wheel = b.Make<CirclePalette>(CirclePalette::kClassName,
                                            {a.left, top, a.left + 140, top + 140})) {
        wheel->SetImage(L"img_circlepalette.png", 1);
    }
}

const SectionRegistrar kDevicePageSections[] = {
    SectionRegistrar({L"Key function picker", 200, {20, 20, 930, 290}, Picker, kDevicePage}),
    SectionRegistrar({L"Colour wheel", 210, {960, 50, 1260, 290}, Wheel, kDevicePage}),
    SectionRegistrar({L"Macro steps", 220, {20, 300, 500, 710}, Steps, kDevicePage}),
    SectionRegistrar(
        {L"Profile list and device list", 230, {520, 300, 1260, 500}, Lists, kDevicePage}),
    SectionRegistrar(
        {L"Battery and upgrade button", 240, {520, 530, 1260, 710}, Power, kDevicePage}),
};

} // namespace

} // namespace VellumUI::Gallery

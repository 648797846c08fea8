// Registration of the device controls with the creation table by class
// name: "KeyboardCtrl", "KeyFuncControl", "DListBox", "CRecordList",
// "CDeviceCtrl", "BatteryCtrl", "UpgradeButton", "DownloadButton",
// "CirclePalette", "CColorPalette", "MPalette", "CColorSelect" and
// "DPIControl". Call once at start-up, before the windows are built; the
// composite CColorPalette also needs the standard controls registered.
#pragma once

namespace VellumUI {

void RegisterDeviceControls();

} // namespace VellumUI

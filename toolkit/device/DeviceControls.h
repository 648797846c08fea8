// Registration of the device controls with the creation table by class
// name: "KeyboardCtrl", "KeyFuncControl", "DListBox", "CRecordList",
// "CDeviceCtrl", "BatteryCtrl", "UpgradeButton", "DownloadButton",
// "CirclePalette", "MPalette", "CColorSelect" and "DPIControl". Call once at
// start-up, before the windows are built.
#pragma once

namespace VellumUI {

void RegisterDeviceControls();

} // namespace VellumUI

/*
 * Registers each device control type with ControlFactory under its own kClassName. Each entry also
 * records where the control may be placed, kPanel alone or kDialogAndPanel, and which argument set
 * its creation takes. The whole table is filled by one call to RegisterDeviceControls.
 */
#include "toolkit/device/DeviceControls.h"

#include "toolkit/core/ControlFactory.h"
#include "toolkit/device/BatteryCtrl.h"
#include "toolkit/device/CColorPalette.h"
#include "toolkit/device/CDeviceCtrl.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/CirclePalette.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/device/Pickers.h"
#include "toolkit/device/UpgradeButton.h"

namespace VellumUI {

// KeyFuncControl, DListBox and CRecordList are the panel-only entries, each with the Visible
// argument set. UpgradeButton, DownloadButton and DPIControl are the ones taking
// TextVisibleEnabled.
void RegisterDeviceControls() {
    using F = ControlFactory;
    F::Register<KeyboardCtrl>(KeyboardCtrl::kClassName, F::kDialogAndPanel,
                              F::Args::VisibleFixedEnabled);
    F::Register<KeyFuncControl>(KeyFuncControl::kClassName, F::kPanel, F::Args::Visible);
    F::Register<DListBox>(DListBox::kClassName, F::kPanel, F::Args::Visible);
    F::Register<CRecordList>(CRecordList::kClassName, F::kPanel, F::Args::Visible);
    F::Register<CDeviceCtrl>(CDeviceCtrl::kClassName, F::kDialogAndPanel,
                             F::Args::VisibleFixedEnabled);
    F::Register<BatteryCtrl>(BatteryCtrl::kClassName, F::kDialogAndPanel,
                             F::Args::VisibleFixedEnabled);
    F::Register<UpgradeButton>(UpgradeButton::kClassName, F::kDialogAndPanel,
                               F::Args::TextVisibleEnabled);
    F::Register<DownloadButton>(DownloadButton::kClassName, F::kDialogAndPanel,
                                F::Args::TextVisibleEnabled);
    F::Register<CirclePalette>(CirclePalette::kClassName, F::kDialogAndPanel,
                               F::Args::VisibleEnabled);
    F::Register<CColorPalette>(CColorPalette::kClassName, F::kDialogAndPanel, F::Args::Visible);
    F::Register<MPalette>(MPalette::kClassName, F::kDialogAndPanel, F::Args::VisibleEnabled);
    F::Register<CColorSelect>(CColorSelect::kClassName, F::kDialogAndPanel,
                              F::Args::VisibleEnabled);
    F::Register<DPIControl>(DPIControl::kClassName, F::kDialogAndPanel,
                            F::Args::TextVisibleEnabled);
}

} // namespace VellumUI

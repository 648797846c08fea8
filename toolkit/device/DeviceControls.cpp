#include "toolkit/device/DeviceControls.h"

#include "toolkit/core/ControlFactory.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/KeyboardCtrl.h"

namespace VellumUI {

void RegisterDeviceControls() {
    using F = ControlFactory;
    F::Register<KeyboardCtrl>(KeyboardCtrl::kClassName, F::kDialogAndPanel,
                              F::Args::VisibleFixedEnabled);
    F::Register<KeyFuncControl>(KeyFuncControl::kClassName, F::kPanel, F::Args::Visible);
    F::Register<DListBox>(DListBox::kClassName, F::kPanel, F::Args::Visible);
    F::Register<CRecordList>(CRecordList::kClassName, F::kPanel, F::Args::Visible);
}

} // namespace VellumUI

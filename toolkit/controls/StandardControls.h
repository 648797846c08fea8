// The standard controls of the toolkit and their one registration with the
// creation table. Call RegisterStandardControls() once at start-up, before
// windows build their controls (it is safe to call again).
#pragma once

#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MPicture.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/controls/MText.h"
#include "toolkit/controls/MoreControls.h"

namespace VellumUI {

void RegisterStandardControls();

} // namespace VellumUI

/*
 * Registers each standard control class with the control factory under a string name, so windows
 * can create controls by that name, as the tests do with CreateControl(L"MButton", ...). Each
 * Register call gives the class, its name, where it may be created (dialogs and panels, or dialogs
 * only) and an argument set from ControlFactory::Args.
 */
#include "toolkit/controls/StandardControls.h"

#include "toolkit/core/ControlFactory.h"

namespace VellumUI {

void RegisterStandardControls() {
    using F = ControlFactory;
    using A = ControlFactory::Args;
    // Every class registered here except CComboBoxList may be created in dialogs and in panels
    // alike.
    constexpr auto both = F::kDialogAndPanel;
    F::Register<CArea>(L"CArea", both, A::VisibleFixedEnabled);
    F::Register<MText>(L"MText", both, A::TextVisible);
    F::Register<MPicture>(L"MPicture", both, A::VisibleEnabled);
    F::Register<CPhotoFrame>(L"CPhotoFrame", both, A::VisibleEnabled);
    F::Register<CSliderPicture>(L"CSliderPicture", both, A::VisibleEnabled);
    F::Register<CGifPicture>(L"CGifPicture", both, A::VisibleEnabled);
    F::Register<MButton>(L"MButton", both, A::TextVisibleEnabled);
    F::Register<CImageButton>(L"CImageButton", both, A::TextVisibleEnabled);
    F::Register<CTextButton>(L"CTextButton", both, A::TextVisibleEnabled);
    F::Register<CCheckButton>(L"CCheckButton", both, A::TextVisibleEnabled);
    F::Register<CRadioButton>(L"CRadioButton", both, A::TextVisibleEnabled);
    F::Register<CColorButton>(L"CColorButton", both, A::VisibleEnabled);
    F::Register<CSwitchButton>(L"CSwitchButton", both, A::VisibleEnabled);
    F::Register<CTimerButton>(L"CTimerButton", both, A::TextVisibleEnabled);
    F::Register<CHelpButton>(L"CHelpButton", both, A::TextVisibleEnabled);
    F::Register<MEdit>(L"MEdit", both, A::TextVisibleEnabled);
    F::Register<MProgress>(L"MProgress", both, A::VisibleEnabled);
    F::Register<MSlider>(L"MSlider", both, A::VisibleEnabled);
    F::Register<MLevelCtrl>(L"MLevelCtrl", both, A::VisibleEnabled);
    F::Register<MTabCtrl>(L"MTabCtrl", both, A::VisibleEnabled);
    F::Register<MComboBox>(L"MComboBox", both, A::VisibleEnabled);
    F::Register<MSpinButton>(L"MSpinButton", both, A::VisibleEnabled);
    F::Register<CSpinButton>(L"CSpinButton", both, A::VisibleEnabled);
    F::Register<CIconButton>(L"CIconButton", both, A::TextVisibleEnabled);
    F::Register<MRichEdit>(L"MRichEdit", both, A::TextVisibleEnabled);
    F::Register<MEditEx>(L"MEditEx", both, A::TextVisibleEnabled);
    // The list box and the tab layout take the visibility argument alone, with no title or enabled
    // flag.
    F::Register<MListBox>(L"MListBox", both, A::Visible);
    // This class is registered for dialogs only.
    F::Register<CComboBoxList>(L"CComboBoxList", F::kDialog, A::VisibleFixedEnabled);
    F::Register<MTabLayout>(L"MTabLayout", both, A::Visible);
}

} // namespace VellumUI

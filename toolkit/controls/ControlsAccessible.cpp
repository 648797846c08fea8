// How the standard controls show to assistive technology and what their
// actions do: the same as the mouse does to them.
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MPicture.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/platform/Messages.h"

namespace VellumUI {

namespace {

// Marks the node as having a value and stores the current value together with its range.
void SetValue(AccessibleNode& node, int current, int minimum, int maximum) {
    node.value.present = true;
    node.value.current = current;
    node.value.minimum = minimum;
    node.value.maximum = maximum;
}

// The previous (-1) or next (+1) direction of an arrow key; 0 for others.
int ArrowStep(UINT key) {
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        return -1;
    case VK_RIGHT:
    case VK_DOWN:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Buttons.

void MButton::DescribeAccessible(AccessibleNode& node) const {
    // The base description covers every button: focusable, pressable and named after its title.
    node.role = AccessibleRole::PushButton;
    node.name = AccessibleNameOr(m_title);
    node.states = kAccFocusable;
    node.actions = kAccPress;
}

// The node is described first so that a subclass's DescribeAccessible decides which action is
// accepted: kAccPress here, kAccToggle for check and switch buttons, and kAccSelect for radio
// buttons. A non-negative item is refused because a button has no sub-items. The click goes
// straight to OnClicked without passing through the pressed visual state. For CSwitchButton, this
// toggles the check.
bool MButton::DoAccessibleAction(int item, AccessibleAction action) {
    AccessibleNode node;
    DescribeAccessible(node);
    if (item >= 0 || !m_enabled || !(node.actions & action)) {
        return false;
    }
    // As a click: the press, then the release inside.
    SendMessageW(kNotifyButtonDown, 0, 0);
    OnClicked();
    NotifyAccessible(AccessibleEvent::StateChanged);
    return true;
}

void CSwitchButton::DescribeAccessible(AccessibleNode& node) const {
    MButton::DescribeAccessible(node);
    node.role = AccessibleRole::ToggleButton;
    // The check state is added to the base states, so focusable stays set.
    node.states |= kAccCheckable | (m_check ? kAccChecked : 0);
    node.actions = kAccToggle;
}

void CCheckButton::DescribeAccessible(AccessibleNode& node) const {
    MButton::DescribeAccessible(node);
    node.role = AccessibleRole::CheckBox;
    node.states |= kAccCheckable | (m_check ? kAccChecked : 0);
    node.actions = kAccToggle;
}

void CRadioButton::DescribeAccessible(AccessibleNode& node) const {
    MButton::DescribeAccessible(node);
    node.role = AccessibleRole::RadioButton;
    node.states |= kAccCheckable | (m_check ? kAccChecked : 0);
    node.actions = kAccSelect;
}

bool CRadioButton::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    const int step = ArrowStep(key);
    // Only unmodified arrow keys on an enabled, focused radio button move the choice; every other
    // key goes to the check-button handling.
    if (step == 0 || modifiers != 0 || !m_enabled || !HasKeyboardFocus()) {
        return CCheckButton::OnControlKeyDown(key, repeat, modifiers);
    }
    std::vector<CRadioButton*> group;
    // The group is made of the visible and enabled siblings with the same m_group, in the order
    // GroupSiblings returns them.
    for (MControl* sibling : GroupSiblings(*this)) {
        auto* radio = dynamic_cast<CRadioButton*>(sibling);
        if (radio && radio->m_group == m_group && radio->IsVisible() && radio->IsEnabled()) {
            group.push_back(radio);
        }
    }
    const auto at = std::find(group.begin(), group.end(), this);
    // When there is no other member to move to, the key is left unhandled.
    if (group.size() < 2 || at == group.end()) {
        return false;
    }
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    // Adding count before the modulo keeps the index non-negative, so moving back wraps around.
    // For example, position 0 with step -1 in a group of 3 gives (0 - 1 + 3) % 3 = 2, the last
    // member.
    const std::ptrdiff_t index = ((at - group.begin()) + step + count) % count;
    CRadioButton* next = group[static_cast<size_t>(index)];
    if (m_manager) {
        m_manager->SetFocusControl(next, true);
    }
    // An item of -1 addresses the control itself and passes the item < 0 test, so the select acts
    // like a click on the next button.
    next->DoAccessibleAction(-1, kAccSelect);
    return true;
}

void CColorButton::DescribeAccessible(AccessibleNode& node) const {
    MButton::DescribeAccessible(node);
    // The name comes from the colour, not from the title set by the base description.
    node.name = AccessibleNameOr(AccessibleColourName(m_colour));
    node.role = AccessibleRole::RadioButton;
    node.states |= kAccCheckable | (m_check ? kAccChecked : 0);
    node.actions = kAccSelect;
}

bool CColorButton::DoAccessibleAction(int item, AccessibleAction action) {
    if (item >= 0 || action != kAccSelect || !m_enabled) {
        return false;
    }
    // The check is set before ResetGroupCheck runs and before the control repaints. After that
    // come the same button-down notification and OnClicked that a mouse click produces.
    m_check = true;
    ResetGroupCheck();
    UpdateControl(true);
    SendMessageW(kNotifyButtonDown, 0, 0);
    OnClicked();
    NotifyAccessible(AccessibleEvent::StateChanged);
    return true;
}

// Values.

void MSlider::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::Slider;
    // A slider has no title of its own, so only the fallback name applies.
    node.name = AccessibleNameOr({});
    node.states = kAccFocusable;
    SetValue(node, m_value, m_min, m_max);
}

void MProgress::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::ProgressBar;
    node.name = AccessibleNameOr(m_title);
    // The reported progress range always starts at 0.
    SetValue(node, GetProgress(), 0, GetMaxProgress());
}

// Choices and entries.

void MComboBox::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::ComboBox;
    node.name = AccessibleNameOr({});
    // When nothing is selected, m_selected is -1 and GetItemText returns an empty description.
    node.description = GetItemText(m_selected);
    node.states = kAccFocusable | kAccExpandable | (m_popupOpen ? kAccExpanded : 0);
    node.actions = kAccPress;
}

bool MComboBox::DoAccessibleAction(int item, AccessibleAction action) {
    if (item >= 0 || action != kAccPress || !m_enabled) {
        return false;
    }
    // Pressing toggles the drop-down, just as a release inside the combo box opens it.
    if (m_popupOpen) {
        ClosePopup();
    } else {
        OpenPopup();
    }
    NotifyAccessible(AccessibleEvent::StateChanged);
    return true;
}

void MEdit::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::Entry;
    node.name = AccessibleNameOr(m_tip);
    // In password mode the text is left out of the description, so it never reaches assistive
    // technology.
    node.description = IsPassWordMode() ? std::wstring() : GetEditText();
    node.states = kAccFocusable | (IsReadOnly() ? 0 : kAccEditable);
    node.actions = kAccPress;
}

bool MEdit::DoAccessibleAction(int item, AccessibleAction action) {
    if (item >= 0 || action != kAccPress || !m_enabled) {
        return false;
    }
    ShowEdit();
    return true;
}

// Texts and pictures.

void MText::DescribeAccessible(AccessibleNode& node) const {
    node.name = AccessibleNameOr(m_title);
    // A text control with no name is reported as a filler rather than an empty label.
    node.role = node.name.empty() ? AccessibleRole::Filler : AccessibleRole::Label;
}

void CTextArea::DescribeAccessible(AccessibleNode& node) const {
    node.name = AccessibleNameOr(m_title);
    node.role = node.name.empty() ? AccessibleRole::Filler : AccessibleRole::Label;
}

void MPicture::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::Image;
    node.name = AccessibleNameOr(m_title);
}

void CGifPicture::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::Image;
    node.name = AccessibleNameOr(m_title);
}

// Tabs.

void MTabCtrl::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::PageTabList;
    node.name = AccessibleNameOr(m_title);
    node.states = kAccFocusable;
}

// Describes one tab. An index GetItemInfo does not know is reported as no item.
bool MTabCtrl::DescribeAccessibleItem(int index, AccessibleNode& node) const {
    const TabItemInfo* item = GetItemInfo(index);
    if (!item) {
        return false;
    }
    node.role = AccessibleRole::PageTab;
    node.name = item->text;
    node.rect = item->rect;
    // The enabled state of each tab follows the whole control; hidden tabs lack kAccVisible but
    // are still described.
    node.states = kAccSelectable | (item->visible ? kAccVisible : 0) |
                  (index == m_selected ? kAccSelected : 0) | (m_enabled ? kAccEnabled : 0);
    node.actions = kAccSelect;
    return true;
}

bool MTabCtrl::DoAccessibleAction(int item, AccessibleAction action) {
    // The item must be an existing, visible tab, and the control must be enabled.
    if (action != kAccSelect || !m_enabled || item < 0 || item >= GetItemCount() ||
        !m_items[static_cast<size_t>(item)].visible) {
        return false;
    }
    SetSelectItem(item);
    NotifyAccessible(AccessibleEvent::ChildrenChanged);
    return true;
}

bool MTabCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    const int step = ArrowStep(key);
    const int count = GetItemCount();
    // Only unmodified arrow keys on an enabled, focused tab control with at least one tab move the
    // selection.
    if (step == 0 || modifiers != 0 || !m_enabled || count == 0 || !HasKeyboardFocus()) {
        return MControlFont::OnControlKeyDown(key, repeat, modifiers);
    }
    int index = m_selected;
    // The loop steps past hidden tabs and wraps around, trying at most count positions. For
    // example, with 4 tabs, tab 3 selected and step +1, the next index is (3 + 1 + 4) % 4 = 0. If
    // every other tab is hidden, the loop lands back on m_selected and nothing changes.
    for (int tries = 0; tries < count; ++tries) {
        index = (index + step + count) % count;
        if (m_items[static_cast<size_t>(index)].visible) {
            break;
        }
    }
    if (index != m_selected) {
        DoAccessibleAction(index, kAccSelect);
        if (m_manager) {
            m_manager->InvalidateRect(m_rect, false);
        }
        NotifyAccessible(AccessibleEvent::FocusChanged, index);
    }
    // The arrow is consumed even when the selection did not move.
    return true;
}

} // namespace VellumUI

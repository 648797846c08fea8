// What every control shares of the accessible tree: its name's sources,
// whether the keyboard stops at it, and how it reports changes.
#include "toolkit/core/MControl.h"

#include "toolkit/core/MenuItem.h"
#include "toolkit/core/PaintManager.h"

namespace VellumUI {

// The base role is Filler, so the tree shows a plain control's children in its place.
void MControl::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::Filler;
    node.name = AccessibleNameOr({});
}

bool MControl::DoAccessibleAction(int, AccessibleAction) {
    return false;
}

// Priority: the explicit accessible name, then the shown text, then the tooltip. Example: no
// explicit name and empty shown text give the tooltip.
std::wstring MControl::AccessibleNameOr(const std::wstring& shown) const {
    if (!m_accessibleName.empty()) {
        return m_accessibleName;
    }
    if (!shown.empty()) {
        return shown;
    }
    return m_tooltip;
}

// A tab stop always counts. Otherwise a control counts when its own description offers
// kAccFocusable.
bool MControl::IsKeyboardFocusable() const {
    if (m_tabStop) {
        return true;
    }
    AccessibleNode node;
    DescribeAccessible(node);
    return (node.states & kAccFocusable) != 0;
}

bool MControl::HasKeyboardFocus() const {
    return m_manager && m_manager->GetFocusControl() == this;
}

// A control without a manager reports nothing.
void MControl::NotifyAccessible(AccessibleEvent event, int item) const {
    if (m_manager) {
        m_manager->GetAccessibleTree().Notify(event, this, item);
    }
}

void MenuItem::DescribeAccessible(AccessibleNode& node) const {
    // A separator is a filler, so it gets no node of its own.
    if (m_separator) {
        node.role = AccessibleRole::Filler;
        return;
    }
    node.role = AccessibleRole::MenuItem;
    node.name = AccessibleNameOr(m_title);
    node.states = kAccSelectable | (IsHover() ? kAccSelected : 0) |
                  (m_check ? kAccCheckable | kAccChecked : 0);
    node.actions = kAccPress;
}

bool MenuItem::DoAccessibleAction(int item, AccessibleAction action) {
    // Only a press on the item itself (item -1) is accepted, and only while the item is
    // selectable.
    if (item >= 0 || action != kAccPress || !IsSelectable()) {
        return false;
    }
    Activate();
    return true;
}

} // namespace VellumUI

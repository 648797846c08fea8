/*
 * Answers a client's accessibility questions for one window by describing controls live on each
 * call. Describe picks the root, a control or one item; DescribeControl and AddChildren build the
 * child lists, and ParentOf builds the parent link. Filler controls never get a node: their
 * children stand in their place, and parent links skip over them. IdOf numbers a control the first
 * time it is asked about, storing the serial in both maps so ControlOf can map ids back. Forget
 * must drop a control before it goes, because m_controls holds plain pointers that later calls go
 * through.
 */
#include "toolkit/core/AccessibleTree.h"

#include "toolkit/core/MControl.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"

#include <algorithm>

namespace VellumUI {

namespace {

// Node ids: the control's serial in the high half, the item + 1 in the low
// half (0: the control itself).
constexpr int kSerialShift = 32;
// Example: serial 3 with item 2 gives (3 << 32) | 3, and the control itself (item -1) gives (3 <<
// 32) | 0.
constexpr AccessibleId kItemMask = 0xFFFFFFFFu;

// Controls whose tops differ by less than this stand in one row for the
// reading order.
constexpr int kRowTolerance = 8;

// A control counts as shown only when it and its ancestors are visible.
bool IsShown(const MControl& control) {
    return control.IsVisible() && control.IsParentVisible();
}

// Null when there is no platform; every caller checks before using the result.
AccessibilityBridge* Bridge() {
    Platform* platform = Manager::GetPlatform();
    return platform ? platform->GetAccessibility() : nullptr;
}

// Areas come before controls, so child lists and focus walks meet areas first.
std::vector<MControl*> ChildrenOf(const MControl& control) {
    std::vector<MControl*> all = control.GetAreas();
    std::vector<MControl*> controls = control.GetControls();
    all.insert(all.end(), controls.begin(), controls.end());
    return all;
}

// A whole node is described only to read its role.
bool IsFiller(const MControl& control) {
    AccessibleNode node;
    control.DescribeAccessible(node);
    return node.role == AccessibleRole::Filler;
}

// A keyboard-focusable control ends the descent: its children are never collected, and a disabled
// one drops out together with its subtree. An invisible control is skipped with everything under
// it.
void CollectFocusable(const std::vector<MControl*>& controls, std::vector<MControl*>& out) {
    for (MControl* control : controls) {
        if (!control->IsVisible()) {
            continue;
        }
        if (control->IsKeyboardFocusable()) {
            if (control->IsEnabled()) {
                out.push_back(control);
            }
            continue;
        }
        CollectFocusable(ChildrenOf(*control), out);
    }
}

} // namespace

AccessibleTree::AccessibleTree(PaintManager& manager) : m_manager(manager) {}

// Withdraws the tree from the bridge so no query reaches a destroyed object.
AccessibleTree::~AccessibleTree() {
    Detach();
}

// Without a bridge only the window is stored, and IsListening stays false.
void AccessibleTree::Attach(HWND hwnd) {
    m_hwnd = hwnd;
    if (AccessibilityBridge* bridge = Bridge()) {
        bridge->SetSource(hwnd, this);
    }
}

// Clears the numbering, so ids handed out earlier no longer resolve. m_nextSerial is not reset, so
// new serials never repeat old ones.
void AccessibleTree::Detach() {
    if (m_hwnd == kNoWindow) {
        return;
    }
    if (AccessibilityBridge* bridge = Bridge()) {
        bridge->SetSource(m_hwnd, nullptr);
    }
    m_hwnd = kNoWindow;
    m_serials.clear();
    m_controls.clear();
}

// The serial is looked up or assigned on first use. item + 1 keeps the control itself at 0 in the
// low half.
AccessibleId AccessibleTree::IdOf(const MControl* control, int item) {
    auto it = m_serials.find(control);
    std::uint32_t serial;
    if (it != m_serials.end()) {
        serial = it->second;
    } else {
        serial = m_nextSerial++;
        m_serials.emplace(control, serial);
        m_controls.emplace(serial, const_cast<MControl*>(control));
    }
    return (static_cast<AccessibleId>(serial) << kSerialShift) |
           static_cast<AccessibleId>(static_cast<std::uint32_t>(item + 1));
}

// The low half minus one gives the item. Example: low half 5 gives item 4, and a control with 3
// items then returns null. Low half 0 gives -1, which passes the count check as the control
// itself.
MControl* AccessibleTree::ControlOf(AccessibleId id, int& item) const {
    auto it = m_controls.find(static_cast<std::uint32_t>(id >> kSerialShift));
    if (it == m_controls.end()) {
        return nullptr;
    }
    item = static_cast<int>(id & kItemMask) - 1;
    if (item >= it->second->GetAccessibleItemCount()) {
        return nullptr;
    }
    return it->second;
}

// Both maps lose the control, so a later IdOf for the same pointer gets a fresh serial.
void AccessibleTree::Forget(const MControl* control) {
    auto it = m_serials.find(control);
    if (it == m_serials.end()) {
        return;
    }
    m_controls.erase(it->second);
    m_serials.erase(it);
}

bool AccessibleTree::IsListening() const {
    AccessibilityBridge* bridge = Bridge();
    return m_hwnd != kNoWindow && bridge && bridge->IsListening();
}

// Reporting an event numbers the control if it had no serial yet.
void AccessibleTree::Notify(AccessibleEvent event, const MControl* control, int item) {
    if (!IsListening()) {
        return;
    }
    Bridge()->Notify(m_hwnd, event, IdOf(control, item));
}

void AccessibleTree::NotifyRoot(AccessibleEvent event) {
    if (IsListening()) {
        Bridge()->Notify(m_hwnd, event, kAccessibleRoot);
    }
}

// The node is reset first so no field from an earlier use leaks into the answer.
bool AccessibleTree::Describe(AccessibleId id, AccessibleNode& node) {
    node = AccessibleNode();
    node.id = id;
    if (id == kAccessibleRoot) {
        DescribeRoot(node);
        return true;
    }
    int item = -1;
    MControl* control = ControlOf(id, item);
    if (!control) {
        return false;
    }
    if (item < 0) {
        DescribeControl(*control, node);
        return true;
    }
    if (!control->DescribeAccessibleItem(item, node)) {
        return false;
    }
    // The id and parent are set after the control describes the item, overriding whatever it
    // wrote.
    node.id = id;
    node.parent = IdOf(control);
    // An item shows only while its control is shown and the item itself is visible.
    if (IsShown(*control) && (node.states & kAccVisible)) {
        node.states |= kAccShowing;
    }
    // The item is focused only when its control holds the focus and names this item as its focus
    // item.
    if (m_manager.GetFocusControl() == control && control->GetAccessibleFocusItem() == item) {
        node.states |= kAccFocused;
    }
    return true;
}

void AccessibleTree::DescribeRoot(AccessibleNode& node) {
    Platform* platform = Manager::GetPlatform();
    node.role = m_rootRole;
    node.name = platform->GetWindowText(m_hwnd);
    node.rect = platform->GetClientRect(m_hwnd);
    node.states = kAccVisible;
    if (platform->IsWindowVisible(m_hwnd)) {
        node.states |= kAccShowing;
    }
    if (platform->IsWindowEnabled(m_hwnd)) {
        node.states |= kAccEnabled;
    }
    if (platform->GetFocus() == m_hwnd) {
        node.states |= kAccFocused;
    }
    // The root's children are the window's top-level areas, then its controls, with fillers
    // flattened.
    std::vector<MControl*> top = m_manager.GetAreas();
    std::vector<MControl*> controls = m_manager.GetControls();
    top.insert(top.end(), controls.begin(), controls.end());
    AddChildren(top, node.children);
}

void AccessibleTree::DescribeControl(MControl& control, AccessibleNode& node) {
    control.DescribeAccessible(node);
    node.parent = ParentOf(control);
    node.rect = control.GetRect();
    if (control.IsEnabled()) {
        node.states |= kAccEnabled;
    } else {
        // A disabled control loses focusability and all actions, even if DescribeAccessible
        // offered them.
        node.states &= ~kAccFocusable;
        node.actions = 0;
    }
    if (IsShown(control)) {
        node.states |= kAccVisible | kAccShowing;
    }
    // When the control reports a focused item (index 0 or more), the focus is placed on that item
    // rather than on the control.
    if (m_manager.GetFocusControl() == &control && control.GetAccessibleFocusItem() < 0) {
        node.states |= kAccFocused;
    }
    AddChildren(ChildrenOf(control), node.children);
    // Each item is described so that only visible ones join the children, after the child
    // controls.
    const int items = control.GetAccessibleItemCount();
    for (int i = 0; i < items; ++i) {
        AccessibleNode item;
        if (control.DescribeAccessibleItem(i, item) && (item.states & kAccVisible)) {
            node.children.push_back(IdOf(&control, i));
        }
    }
}

void AccessibleTree::AddChildren(const std::vector<MControl*>& controls,
                                 std::vector<AccessibleId>& out) {
    // Invisible controls drop out with their subtrees, and fillers are replaced by their own
    // children, recursively.
    for (MControl* control : controls) {
        if (!control->IsVisible()) {
            continue;
        }
        if (IsFiller(*control)) {
            AddChildren(ChildrenOf(*control), out);
        } else {
            out.push_back(IdOf(control));
        }
    }
}

// Walks up past filler parents. A parent that is not an MControl, or the top of the chain, yields
// the root.
AccessibleId AccessibleTree::ParentOf(const MControl& control) {
    for (auto* parent = dynamic_cast<const MControl*>(control.GetParent()); parent;
         parent = dynamic_cast<const MControl*>(parent->GetParent())) {
        if (!IsFiller(*parent)) {
            return IdOf(parent);
        }
    }
    return kAccessibleRoot;
}

bool AccessibleTree::DoAction(AccessibleId id, AccessibleAction action) {
    int item = -1;
    MControl* control = ControlOf(id, item);
    // The item from the id (-1 for the control itself) is passed on, and the control decides what
    // to do with it.
    if (!control || !control->IsEnabled() || !IsShown(*control)) {
        return false;
    }
    return control->DoAccessibleAction(item, action);
}

// The item in the id is ignored: focus goes to the control itself.
bool AccessibleTree::GrabFocus(AccessibleId id) {
    int item = -1;
    MControl* control = ControlOf(id, item);
    if (!control || !control->IsEnabled() || !IsShown(*control) ||
        !control->IsKeyboardFocusable()) {
        return false;
    }
    m_manager.SetFocusControl(control, true);
    return true;
}

// Example with tops 0, 5, 9 and 20: 5 joins row 0 (5 - 0 < 8), 9 starts row 1 (9 - 0 >= 8), and 20
// starts row 2. Each row is then ordered by left.
std::vector<MControl*> AccessibleTree::FocusOrder() const {
    std::vector<MControl*> top = m_manager.GetAreas();
    std::vector<MControl*> controls = m_manager.GetControls();
    top.insert(top.end(), controls.begin(), controls.end());
    std::vector<MControl*> out;
    CollectFocusable(top, out);
    // Rows first: a control whose top lies within kRowTolerance of the
    // row's first control joins that row; then left to right in each row.
    std::stable_sort(out.begin(), out.end(), [](const MControl* a, const MControl* b) {
        return a->GetRect().top < b->GetRect().top;
    });
    std::vector<std::pair<int, MControl*>> rows;
    int row = -1;
    int rowTop = 0;
    for (MControl* control : out) {
        // The distance is measured from the row's first control, not the previous one, so a chain
        // of small steps cannot stretch one row.
        if (row < 0 || control->GetRect().top - rowTop >= kRowTolerance) {
            ++row;
            rowTop = control->GetRect().top;
        }
        rows.emplace_back(row, control);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        return a.second->GetRect().left < b.second->GetRect().left;
    });
    // rows holds exactly one pair per control in out, so the copy fills out fully.
    for (size_t i = 0; i < rows.size(); ++i) {
        out[i] = rows[i].second;
    }
    return out;
}

} // namespace VellumUI

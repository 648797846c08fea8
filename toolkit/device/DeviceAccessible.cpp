// How the device controls show to assistive technology and work from the
// keyboard: the keyboard view and the key function picker as tables of keys
// (arrows move by key position), the list boxes as lists of rows (arrows
// move the selection), the device list, the battery and the colour wheel.
#include "toolkit/core/PaintManager.h"
#include "toolkit/device/BatteryCtrl.h"
#include "toolkit/device/CDeviceCtrl.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/CirclePalette.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/KeyNavigation.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>

namespace VellumUI {

namespace {

// WPARAM that CRecordList::ChooseRow sends in place of a negative row index.
constexpr WPARAM kNoIndex = 0xFFFFFFFF;

// Only the four plain arrow keys drive table navigation.
bool IsArrow(UINT key) {
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

// Fills a table cell node for index. The whole rect set is passed because GridPositions assigns
// rows and columns from all of them. index must be in range for rects; each caller checks this
// under its own lock first.
void TableCell(AccessibleNode& node, const std::vector<Rect>& rects, int index) {
    std::vector<int> rows;
    std::vector<int> columns;
    GridPositions(rects, rows, columns);
    node.role = AccessibleRole::TableCell;
    node.rect = rects[static_cast<size_t>(index)];
    node.row = rows[static_cast<size_t>(index)];
    node.column = columns[static_cast<size_t>(index)];
    node.states = kAccVisible | kAccSelectable | kAccEnabled;
    node.actions = kAccSelect;
}

} // namespace

// The keyboard view.

void KeyboardCtrl::DescribeAccessible(AccessibleNode& node) const {
    // The view itself is a focusable table; DescribeAccessibleItem reports its keys as cells.
    node.role = AccessibleRole::Table;
    node.name = AccessibleNameOr(m_title);
    node.states = kAccFocusable;
}

int KeyboardCtrl::GetAccessibleItemCount() const {
    return GetKeyCount();
}

// Copies every key's hit rect and this key's texts under m_keysLock, then builds the node after
// the lock is released. The name is the label, or desc when the label is empty. desc becomes the
// description only when it differs from the final name.
bool KeyboardCtrl::DescribeAccessibleItem(int index, AccessibleNode& node) const {
    std::vector<Rect> rects;
    std::wstring name;
    bool checked = false;
    {
        std::lock_guard guard(m_keysLock);
        if (index < 0 || index >= static_cast<int>(m_keys.size())) {
            return false;
        }
        for (const auto& key : m_keys) {
            rects.push_back(HitRect(*key));
        }
        const KEY_INFO& key = *m_keys[static_cast<size_t>(index)];
        name = key.label.empty() ? key.desc : key.label;
        // Where the view shows the keys' own colours, the colour belongs to
        // the key's name.
        if (m_mode == kModePaint || m_mode == kModeMusic) {
            name += L", " + AccessibleColourName(key.colour);
        }
        checked = key.checked != 0;
        if (!key.desc.empty() && key.desc != name) {
            node.description = key.desc;
        }
    }
    TableCell(node, rects, index);
    node.name = name;
    // Selection and checked states are added on top of the states TableCell set.
    if (index == m_selected) {
        node.states |= kAccSelected;
    }
    if (checked) {
        node.states |= kAccCheckable | kAccChecked;
    }
    return true;
}

// Refused when disabled or out of range. Otherwise focus moves to the key, ClickKey runs on it,
// and a state change is reported.
bool KeyboardCtrl::DoAccessibleAction(int item, AccessibleAction action) {
    if (action != kAccSelect || !m_enabled || item < 0 || item >= GetKeyCount()) {
        return false;
    }
    m_keyFocus = item;
    ClickKey(item);
    Repaint();
    NotifyAccessible(AccessibleEvent::StateChanged, item);
    return true;
}

int KeyboardCtrl::GetAccessibleFocusItem() const {
    return m_keyFocus;
}

// Only unmodified arrow keys, while the control is enabled and has keyboard focus, move
// m_keyFocus; every other key goes to MPanel. While m_keyFocus is negative, the first arrow only
// lands on the starting key without moving. The starting key is a valid focus, else the selection,
// else key 0. Example: with m_keyFocus −1 and m_selected 5, the first arrow focuses key 5 and the
// next one moves from there.
bool KeyboardCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    if (!m_enabled || modifiers != 0 || !IsArrow(key) || !HasKeyboardFocus()) {
        return MPanel::OnControlKeyDown(key, repeat, modifiers);
    }
    std::vector<Rect> rects;
    {
        std::lock_guard guard(m_keysLock);
        for (const auto& k : m_keys) {
            rects.push_back(HitRect(*k));
        }
    }
    if (rects.empty()) {
        return false;
    }
    const int from =
        m_keyFocus >= 0 && m_keyFocus < static_cast<int>(rects.size())
            ? m_keyFocus
            : (m_selected >= 0 && m_selected < static_cast<int>(rects.size()) ? m_selected : 0);
    const int to = m_keyFocus < 0 ? from : NearestInDirection(rects, from, key);
    // Invalidates the whole control so the next paint shows the new focus.
    if (m_manager) {
        m_manager->InvalidateRect(m_rect, false);
    }
    m_keyFocus = to;
    NotifyAccessible(AccessibleEvent::FocusChanged, to);
    return true;
}

// The key function picker.

void KeyFuncControl::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::Table;
    node.name = AccessibleNameOr(m_title);
    node.states = kAccFocusable;
}

int KeyFuncControl::GetAccessibleItemCount() const {
    std::lock_guard guard(m_itemsLock);
    return static_cast<int>(m_items.size());
}

// Uses the same locking pattern as the keyboard view. An item with an icon file also gets its
// caption as the description; other items get none. The checked item reports as selected.
bool KeyFuncControl::DescribeAccessibleItem(int index, AccessibleNode& node) const {
    std::vector<Rect> rects;
    std::wstring name;
    std::wstring description;
    {
        std::lock_guard guard(m_itemsLock);
        if (index < 0 || index >= static_cast<int>(m_items.size())) {
            return false;
        }
        for (const auto& item : m_items) {
            rects.push_back(HitRect(*item));
        }
        const KeyFuncItem& item = *m_items[static_cast<size_t>(index)];
        name = item.caption;
        description = item.iconFile.empty() ? std::wstring() : item.caption;
    }
    TableCell(node, rects, index);
    node.name = name;
    node.description = description;
    if (index == m_checked) {
        node.states |= kAccSelected;
    }
    return true;
}

// Moves focus to the item, marks it pressed and sends kNotifyButtonDown with its index, then
// redraws. GetAccessibleItemCount takes m_itemsLock itself, so it is called here with no lock
// held.
bool KeyFuncControl::DoAccessibleAction(int item, AccessibleAction action) {
    if (action != kAccSelect || !m_enabled || item < 0 || item >= GetAccessibleItemCount()) {
        return false;
    }
    m_keyFocus = item;
    m_pressed = item;
    SendMessageW(kNotifyButtonDown, static_cast<WPARAM>(item), 0);
    UpdateControl(true);
    NotifyAccessible(AccessibleEvent::StateChanged, item);
    return true;
}

int KeyFuncControl::GetAccessibleFocusItem() const {
    return m_keyFocus;
}

// Same arrow handling as the keyboard view, except that the fallback start is the checked item and
// the move is followed by scrolling.
bool KeyFuncControl::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    if (!m_enabled || modifiers != 0 || !IsArrow(key) || !HasKeyboardFocus()) {
        return MPanel::OnControlKeyDown(key, repeat, modifiers);
    }
    std::vector<Rect> rects;
    {
        std::lock_guard guard(m_itemsLock);
        for (const auto& item : m_items) {
            // Positions without the scroll, so that moving is the same
            // wherever the view stands.
            rects.push_back(item->rect);
        }
    }
    if (rects.empty()) {
        return false;
    }
    const int from = m_keyFocus >= 0 && m_keyFocus < static_cast<int>(rects.size())
                         ? m_keyFocus
                         : (m_checked >= 0 ? m_checked : 0);
    const int to = m_keyFocus < 0 ? from : NearestInDirection(rects, from, key);
    m_keyFocus = to;
    // Scrolls the item into view.
    const Rect& item = rects[static_cast<size_t>(to)];
    MScroll* bar = GetVerticalScroll();
    // Item rects ignore the scroll, so they compare directly with the scroll position. An item
    // above the view scrolls its top to the view top; one below scrolls its bottom to the view
    // bottom. Example: view height 100 at position 0 and an item spanning 120–150 gives position
    // 50.
    const int pos = bar->GetScrollCurrentPos();
    if (item.top < pos) {
        bar->SetScrollCurrentPos(item.top);
    } else if (item.bottom > pos + m_rect.Height()) {
        bar->SetScrollCurrentPos(item.bottom - m_rect.Height());
    }
    UpdateControl(true);
    NotifyAccessible(AccessibleEvent::FocusChanged, to);
    return true;
}

// The list boxes.

void ListBoxBase::DescribeAccessible(AccessibleNode& node) const {
    // Every list box reports as a focusable list. Rows take their names from AccessibleRowName and
    // their rects from GetRowWindowRect, so a subclass supplies only the name.
    node.role = AccessibleRole::List;
    node.name = AccessibleNameOr(m_title);
    node.states = kAccFocusable;
}

int ListBoxBase::GetAccessibleItemCount() const {
    return GetItemCount();
}

bool ListBoxBase::DescribeAccessibleItem(int index, AccessibleNode& node) const {
    if (index < 0 || index >= GetItemCount()) {
        return false;
    }
    node.role = AccessibleRole::ListItem;
    node.name = AccessibleRowName(index);
    node.rect = GetRowWindowRect(index);
    // The enabled state follows the whole control; the selected state marks m_selected.
    node.states = kAccVisible | kAccSelectable | (m_enabled ? kAccEnabled : 0) |
                  (index == m_selected ? kAccSelected : 0);
    node.actions = kAccSelect;
    return true;
}

// Selection goes through the subclass's ChooseRow, so each list sends its own notifications; the
// state change is reported afterwards.
bool ListBoxBase::DoAccessibleAction(int item, AccessibleAction action) {
    if (action != kAccSelect || !m_enabled || item < 0 || item >= GetItemCount()) {
        return false;
    }
    ChooseRow(item);
    NotifyAccessible(AccessibleEvent::StateChanged, item);
    return true;
}

// In list boxes, accessibility focus follows the selection.
int ListBoxBase::GetAccessibleFocusItem() const {
    return m_selected;
}

// Replays a full click on the row: kNotifyRowDown, HideEdit(false) and a repaint, then
// kNotifyRowUp. This is the same order as a press handled by OnControlLButtonDown followed by a
// release.
void DListBox::ChooseRow(int index) {
    m_selected = index;
    SendMessageW(kNotifyRowDown, static_cast<WPARAM>(index), 0);
    HideEdit(false);
    Repaint();
    SendMessageW(kNotifyRowUp, static_cast<WPARAM>(index), 0);
}

// Names the row by its name field under the item lock; empty for an invalid index.
std::wstring CRecordList::AccessibleRowName(int index) const {
    std::lock_guard guard(m_itemsLock);
    return Valid(index) ? m_items[static_cast<size_t>(index)].name : std::wstring();
}

// Selection and hover both move to the row. A negative index is sent as kNoIndex rather than as a
// cast of the negative number.
void CRecordList::ChooseRow(int index) {
    m_selected = m_hover = index;
    HideEdit(false);
    SendMessageW(kNotifyPress, index < 0 ? kNoIndex : static_cast<WPARAM>(index), 0);
    Repaint();
}

// The rest.

void CDeviceCtrl::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::List;
    node.name = AccessibleNameOr(m_title);
    node.states = kAccFocusable;
}

int CDeviceCtrl::GetAccessibleItemCount() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_entries.size());
}

// Entry rects are kept relative to the control and are offset into window coordinates here. An
// entry with an empty rect is still listed and selectable but is not marked visible.
bool CDeviceCtrl::DescribeAccessibleItem(int index, AccessibleNode& node) const {
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return false;
    }
    const DeviceEntry& entry = m_entries[static_cast<size_t>(index)];
    node.role = AccessibleRole::ListItem;
    node.name = entry.name;
    // Only the entries drawn (connected or known) are on the screen.
    node.rect = entry.rect.Offset(m_rect.left, m_rect.top);
    node.states = kAccSelectable | (entry.rect.IsEmpty() ? 0 : kAccVisible) |
                  (m_enabled ? kAccEnabled : 0) | (index == m_current ? kAccSelected : 0);
    node.actions = kAccSelect;
    return true;
}

// Reuses DescribeAccessibleItem for the range check and the visibility test, so entries with an
// empty rect cannot be chosen. A choice sets both key focus and the current entry and sends
// kNotifyButtonDown with the index.
bool CDeviceCtrl::DoAccessibleAction(int item, AccessibleAction action) {
    AccessibleNode node;
    if (action != kAccSelect || !m_enabled || !DescribeAccessibleItem(item, node) ||
        !(node.states & kAccVisible)) {
        return false;
    }
    m_keyFocus = item;
    m_current = item;
    SendMessageW(kNotifyButtonDown, static_cast<WPARAM>(item), 0);
    return true;
}

// Only Up and Down with no modifiers move focus, and only among entries with a non-empty rect,
// ordered by top edge and then by index. If the focused entry is not among them, focus goes to the
// topmost one. The ends stop rather than wrap. Example: tops 10 for entry 2 and 40 for entry 0;
// from focus 2, Down gives 0, and Down again stays at 0.
bool CDeviceCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    if (!m_enabled || modifiers != 0 || (key != VK_UP && key != VK_DOWN) || !HasKeyboardFocus()) {
        return MControlFont::OnControlKeyDown(key, repeat, modifiers);
    }
    // The entries shown, top to bottom.
    std::vector<std::pair<int, int>> shown;
    {
        std::lock_guard guard(m_lock);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (!m_entries[i].rect.IsEmpty()) {
                shown.emplace_back(m_entries[i].rect.top, static_cast<int>(i));
            }
        }
    }
    if (shown.empty()) {
        return false;
    }
    std::sort(shown.begin(), shown.end());
    auto at = std::find_if(shown.begin(), shown.end(),
                           [&](const auto& e) { return e.second == m_keyFocus; });
    if (at == shown.end()) {
        at = shown.begin();
    } else if (key == VK_DOWN && at + 1 != shown.end()) {
        ++at;
    } else if (key == VK_UP && at != shown.begin()) {
        --at;
    }
    m_keyFocus = at->second;
    if (m_manager) {
        m_manager->InvalidateRect(m_rect, false);
    }
    NotifyAccessible(AccessibleEvent::FocusChanged, m_keyFocus);
    return true;
}

void BatteryCtrl::DescribeAccessible(AccessibleNode& node) const {
    constexpr int kFull = 100;
    node.role = AccessibleRole::ProgressBar;
    node.name = AccessibleNameOr(m_title);
    // Reports GetLevel as the value of a progress bar on a 0 to 100 scale.
    node.value = {true, static_cast<double>(GetLevel()), 0, kFull};
}

void CirclePalette::DescribeAccessible(AccessibleNode& node) const {
    node.role = AccessibleRole::Image;
    node.name = AccessibleNameOr(m_title);
    // The description is rebuilt from GetSelectColor on each query, so it follows every pick.
    node.description = AccessibleColourName(GetSelectColor());
}

} // namespace VellumUI

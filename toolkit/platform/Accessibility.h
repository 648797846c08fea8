// The accessibility seam between the toolkit and the desktop's assistive
// technology. The toolkit draws its controls itself, so each window hands
// the back end an `AccessibleSource` that describes them on request: nodes
// with a role, a name, states, a value, a rect and actions. A back end that
// speaks to assistive technology implements `AccessibilityBridge` (GTK: ATK,
// carried to AT-SPI by GTK's atk-bridge; headless: a tree tests read).
//
// Nothing is described until a client asks: a source answers questions, it
// keeps no copy of the controls, and events are sent only while the bridge
// says a client listens.
//
// Threads: UI thread only, on both sides.
#pragma once

#include "toolkit/platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VellumUI {

enum class AccessibleRole : std::uint8_t {
    Window,
    Dialog,
    Alert,
    Panel,
    PushButton,
    ToggleButton,
    CheckBox,
    RadioButton,
    Slider,
    ProgressBar,
    ScrollBar,
    ComboBox,
    List,
    ListItem,
    PageTabList,
    PageTab,
    Entry,
    Label,
    Image,
    Menu,
    MenuItem,
    Table,
    TableCell,
    // Drawn only (areas, frames): left out of the tree, its children take
    // its place.
    Filler,
};

// State bits of a node.
constexpr std::uint32_t kAccEnabled = 1u << 0;
constexpr std::uint32_t kAccFocusable = 1u << 1;
constexpr std::uint32_t kAccFocused = 1u << 2;
constexpr std::uint32_t kAccCheckable = 1u << 3;
constexpr std::uint32_t kAccChecked = 1u << 4;
constexpr std::uint32_t kAccSelectable = 1u << 5;
constexpr std::uint32_t kAccSelected = 1u << 6;
constexpr std::uint32_t kAccVisible = 1u << 7;
constexpr std::uint32_t kAccShowing = 1u << 8;
constexpr std::uint32_t kAccEditable = 1u << 9;
constexpr std::uint32_t kAccModal = 1u << 10;
constexpr std::uint32_t kAccExpandable = 1u << 11;
constexpr std::uint32_t kAccExpanded = 1u << 12;

// Action bits: what a node answers.
enum AccessibleAction : std::uint32_t {
    kAccPress = 1u << 0,
    kAccToggle = 1u << 1,
    kAccSelect = 1u << 2,
};

// Names the actions as AT-SPI clients know them ("press", "toggle",
// "select"); empty for anything else.
const char* AccessibleActionName(AccessibleAction action);

// A colour as a screen reader says it, "#RRGGBB", from 0x00BBGGRR.
std::wstring AccessibleColourName(std::uint32_t colorref);

// A node: 0 is the window itself; otherwise the source's own numbering,
// stable while the thing it names exists.
using AccessibleId = std::uint64_t;
constexpr AccessibleId kAccessibleRoot = 0;

struct AccessibleValue {
    bool present = false;
    double current = 0;
    double minimum = 0;
    double maximum = 0;
};

struct AccessibleNode {
    AccessibleId id = kAccessibleRoot;
    AccessibleId parent = kAccessibleRoot;
    AccessibleRole role = AccessibleRole::Panel;
    std::wstring name;
    std::wstring description;
    std::uint32_t states = 0;
    std::uint32_t actions = 0;
    AccessibleValue value;
    Rect rect; // client coordinates of its window
    // Cells of a table: their row and column; -1 elsewhere.
    int row = -1;
    int column = -1;
    std::vector<AccessibleId> children;
};

enum class AccessibleEvent : std::uint8_t {
    NameChanged,
    StateChanged,
    ValueChanged,
    FocusChanged,    // the node that now has the focus
    ChildrenChanged, // pages shown or hidden, rows added or removed
    WindowOpened,    // a dialog or menu was shown
};

// Implemented by the toolkit, one per window.
class AccessibleSource {
public:
    // False when the id names nothing (any more).
    virtual bool Describe(AccessibleId id, AccessibleNode& node) = 0;
    // Carries out one action of the node; false when it has not that action.
    virtual bool DoAction(AccessibleId id, AccessibleAction action) = 0;
    // Gives the node the keyboard focus; false when it cannot take it.
    virtual bool GrabFocus(AccessibleId id) = 0;

protected:
    ~AccessibleSource() = default;
};

// Implemented by a back end; reached through Platform::GetAccessibility.
class AccessibilityBridge {
public:
    virtual ~AccessibilityBridge() = default;
    // The window's source; null takes it away (before the source goes).
    virtual void SetSource(HWND hwnd, AccessibleSource* source) = 0;
    // True once a client has asked for the tree: until then a source need
    // not report changes.
    virtual bool IsListening() const = 0;
    virtual void Notify(HWND hwnd, AccessibleEvent event, AccessibleId id) = 0;
};

} // namespace VellumUI

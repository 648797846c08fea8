/*
 * Exposes each window's accessible tree, given by an AccessibleSource registered per window, to
 * ATK. The canvas widget's ATK object stands for the tree's root and lists the root's children
 * ahead of its hosted GTK widgets. Every other node is a VellumNode made lazily by NodeObject,
 * cached per window by id, and marked defunct and released when the window's source or canvas
 * changes. Each ATK callback asks the source afresh through Describe instead of keeping node data,
 * except the name and description strings it must keep alive. Actions are posted to the platform
 * queue rather than run inside the client's call.
 */
#include "toolkit/platform/gtk/GtkAccessible.h"

#include "common/Utf.h"
#include "toolkit/platform/Platform.h"

#include <gtk/gtk-a11y.h>

#include <bit>
#include <string>

namespace VellumUI {

namespace {

// Set by the GtkAccessibility constructor, so the latest instance wins. Cleared by the destructor
// only if it still points at that instance.
GtkAccessibility* g_current = nullptr;

// The key under which a canvas widget carries its window handle.
constexpr const char* kHwndKey = "vellum-hwnd";

} // namespace

} // namespace VellumUI

// GObject types: plain C structs, as GObject wants them.
extern "C" {

// One node of a window's accessible tree.
struct VellumNode {
    AtkObject parent;
    // The window whose source answers for this node; set once by NodeObject.
    VellumUI::HWND hwnd;
    VellumUI::AccessibleId id;
    // Cached UTF-8 copies, owned by the node and freed in NodeFinalize. They keep the pointers
    // returned by NodeName and NodeDescription valid.
    gchar* name;
    gchar* description;
    // Set by DropNodes. After that, Describe refuses without asking the source.
    gboolean defunct;
};
struct VellumNodeClass {
    AtkObjectClass parentClass;
};
// A node with a value (sliders, progress).
struct VellumValueNode {
    VellumNode parent;
};
struct VellumValueNodeClass {
    VellumNodeClass parentClass;
};
// The canvas widget and its ATK object.
struct VellumCanvas {
    GtkFixed parent;
};
struct VellumCanvasClass {
    GtkFixedClass parentClass;
};
struct VellumCanvasAccessible {
    GtkContainerAccessible parent;
};
struct VellumCanvasAccessibleClass {
    GtkContainerAccessibleClass parentClass;
};
}

namespace {

using VellumUI::AccessibleNode;
using VellumUI::AccessibleRole;
using VellumUI::GtkAccessibility;

void vellum_node_component_init(AtkComponentIface* iface);
void vellum_node_action_init(AtkActionIface* iface);
void vellum_value_node_value_init(AtkValueIface* iface);

// VellumNode carries AtkComponent and AtkAction. VellumValueNode derives from it and adds
// AtkValue, and NodeObject picks it when the source reports a value.
G_DEFINE_TYPE_WITH_CODE(VellumNode, vellum_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, vellum_node_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, vellum_node_action_init))
G_DEFINE_TYPE_WITH_CODE(VellumValueNode, vellum_value_node, vellum_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, vellum_value_node_value_init))
G_DEFINE_TYPE(VellumCanvasAccessible, vellum_canvas_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE)
G_DEFINE_TYPE(VellumCanvas, vellum_canvas, GTK_TYPE_FIXED)

VellumNode* AsNode(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, vellum_node_get_type(), VellumNode);
}

// Fails when the node is defunct, no bridge exists, the window has no source, or the source does
// not know the id. Every callback below relies on it, and a true result also proves that Current()
// and GetSource() are non-null.
bool Describe(VellumNode* node, AccessibleNode& out) {
    if (node->defunct) {
        return false;
    }
    GtkAccessibility* bridge = GtkAccessibility::Current();
    VellumUI::AccessibleSource* source = bridge ? bridge->GetSource(node->hwnd) : nullptr;
    return source && source->Describe(node->id, out);
}

// Roles outside the switch map to ATK_ROLE_UNKNOWN.
AtkRole ToAtk(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::Window:
        return ATK_ROLE_FRAME;
    case AccessibleRole::Dialog:
        return ATK_ROLE_DIALOG;
    case AccessibleRole::Alert:
        return ATK_ROLE_ALERT;
    case AccessibleRole::Panel:
        return ATK_ROLE_PANEL;
    case AccessibleRole::PushButton:
        return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::ToggleButton:
        return ATK_ROLE_TOGGLE_BUTTON;
    case AccessibleRole::CheckBox:
        return ATK_ROLE_CHECK_BOX;
    case AccessibleRole::RadioButton:
        return ATK_ROLE_RADIO_BUTTON;
    case AccessibleRole::Slider:
        return ATK_ROLE_SLIDER;
    case AccessibleRole::ProgressBar:
        return ATK_ROLE_PROGRESS_BAR;
    case AccessibleRole::ScrollBar:
        return ATK_ROLE_SCROLL_BAR;
    case AccessibleRole::ComboBox:
        return ATK_ROLE_COMBO_BOX;
    case AccessibleRole::List:
        return ATK_ROLE_LIST;
    case AccessibleRole::ListItem:
        return ATK_ROLE_LIST_ITEM;
    case AccessibleRole::PageTabList:
        return ATK_ROLE_PAGE_TAB_LIST;
    case AccessibleRole::PageTab:
        return ATK_ROLE_PAGE_TAB;
    case AccessibleRole::Entry:
        return ATK_ROLE_ENTRY;
    case AccessibleRole::Label:
        return ATK_ROLE_LABEL;
    case AccessibleRole::Image:
        return ATK_ROLE_IMAGE;
    case AccessibleRole::Menu:
        return ATK_ROLE_MENU;
    case AccessibleRole::MenuItem:
        return ATK_ROLE_MENU_ITEM;
    case AccessibleRole::Table:
        return ATK_ROLE_TABLE;
    case AccessibleRole::TableCell:
        return ATK_ROLE_TABLE_CELL;
    case AccessibleRole::Filler:
        return ATK_ROLE_FILLER;
    }
    return ATK_ROLE_UNKNOWN;
}

// The nth action bit set in `actions`; 0 when there are fewer.
VellumUI::AccessibleAction NthAction(std::uint32_t actions, int n) {
    // Bits are walked from the lowest up, and the loop ends when bit shifts out to 0. For example,
    // actions 0b1010 with n 1: bit 2 is the zeroth set bit, so n drops to 0, and bit 8 is
    // returned. A negative n or an index past the count gives 0.
    for (std::uint32_t bit = 1; bit != 0 && actions != 0; bit <<= 1) {
        if (actions & bit) {
            if (n-- == 0) {
                return static_cast<VellumUI::AccessibleAction>(bit);
            }
        }
    }
    return static_cast<VellumUI::AccessibleAction>(0);
}

// AtkObject.

const gchar* NodeName(AtkObject* object) {
    VellumNode* node = AsNode(object);
    AccessibleNode info;
    if (!Describe(node, info)) {
        // The source cannot answer, so the last cached name is returned, which may be null.
        return node->name;
    }
    // The old copy is replaced only now, so the previous pointer stays valid until the next call.
    g_free(node->name);
    node->name = g_strdup(Common::WideToUtf8(info.name).c_str());
    return node->name;
}

const gchar* NodeDescription(AtkObject* object) {
    VellumNode* node = AsNode(object);
    AccessibleNode info;
    if (!Describe(node, info)) {
        return node->description;
    }
    g_free(node->description);
    node->description = g_strdup(Common::WideToUtf8(info.description).c_str());
    return node->description;
}

AtkRole NodeRole(AtkObject* object) {
    AccessibleNode info;
    // An unknown node reports ATK_ROLE_INVALID.
    return Describe(AsNode(object), info) ? ToAtk(info.role) : ATK_ROLE_INVALID;
}

gint NodeChildCount(AtkObject* object) {
    AccessibleNode info;
    if (!Describe(AsNode(object), info)) {
        return 0;
    }
    // Current() is non-null here because Describe succeeded.
    GtkAccessibility::Current()->NoteClientAsked();
    return static_cast<gint>(info.children.size());
}

AtkObject* NodeChild(AtkObject* object, gint index) {
    VellumNode* node = AsNode(object);
    AccessibleNode info;
    if (!Describe(node, info) || index < 0 || index >= static_cast<gint>(info.children.size())) {
        return nullptr;
    }
    AtkObject* child = GtkAccessibility::Current()->NodeObject(
        node->hwnd, info.children[static_cast<size_t>(index)]);
    // ref_child hands the caller a reference; the cache in window.nodes keeps its own.
    return child ? static_cast<AtkObject*>(g_object_ref(child)) : nullptr;
}

AtkObject* NodeParent(AtkObject* object) {
    VellumNode* node = AsNode(object);
    AccessibleNode info;
    if (!Describe(node, info)) {
        return nullptr;
    }
    // Returned without taking a reference. The root id resolves to the canvas's accessible object.
    return GtkAccessibility::Current()->NodeObject(node->hwnd, info.parent);
}

gint NodeIndexInParent(AtkObject* object) {
    VellumNode* node = AsNode(object);
    AccessibleNode info;
    AccessibleNode parent;
    if (!Describe(node, info)) {
        return -1;
    }
    VellumUI::AccessibleSource* source = GtkAccessibility::Current()->GetSource(node->hwnd);
    // The source is non-null here, because Describe above succeeded through it.
    if (!source->Describe(info.parent, parent)) {
        return -1;
    }
    for (size_t i = 0; i < parent.children.size(); ++i) {
        if (parent.children[i] == node->id) {
            return static_cast<gint>(i);
        }
    }
    // Reached when the parent does not list this id.
    return -1;
}

AtkStateSet* NodeStates(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    AccessibleNode info;
    if (!Describe(AsNode(object), info)) {
        // A node the source no longer knows reports only DEFUNCT.
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    struct Pair {
        std::uint32_t bit;
        AtkStateType state;
    };
    // kAccEnabled sets both ENABLED and SENSITIVE.
    static constexpr Pair kStates[] = {
        {VellumUI::kAccEnabled, ATK_STATE_ENABLED},
        {VellumUI::kAccEnabled, ATK_STATE_SENSITIVE},
        {VellumUI::kAccFocusable, ATK_STATE_FOCUSABLE},
        {VellumUI::kAccFocused, ATK_STATE_FOCUSED},
        {VellumUI::kAccCheckable, ATK_STATE_CHECKABLE},
        {VellumUI::kAccChecked, ATK_STATE_CHECKED},
        {VellumUI::kAccSelectable, ATK_STATE_SELECTABLE},
        {VellumUI::kAccSelected, ATK_STATE_SELECTED},
        {VellumUI::kAccVisible, ATK_STATE_VISIBLE},
        {VellumUI::kAccShowing, ATK_STATE_SHOWING},
        {VellumUI::kAccEditable, ATK_STATE_EDITABLE},
        {VellumUI::kAccModal, ATK_STATE_MODAL},
        {VellumUI::kAccExpandable, ATK_STATE_EXPANDABLE},
        {VellumUI::kAccExpanded, ATK_STATE_EXPANDED},
    };
    for (const Pair& pair : kStates) {
        if (info.states & pair.bit) {
            atk_state_set_add_state(set, pair.state);
        }
    }
    return set;
}

AtkAttributeSet* NodeAttributes(AtkObject* object) {
    AccessibleNode info;
    // A negative row means the node is not in a table, and no attributes are given.
    if (!Describe(AsNode(object), info) || info.row < 0) {
        return nullptr;
    }
    AtkAttributeSet* set = nullptr;
    for (const auto& [key, value] :
         {std::pair{"row", info.row}, std::pair{"column", info.column}}) {
        // Each attribute and its strings come from the GLib allocator, so the caller can free the
        // whole set with atk_attribute_set_free.
        auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
        attribute->name = g_strdup(key);
        attribute->value = g_strdup(std::to_string(value).c_str());
        set = g_slist_append(set, attribute);
    }
    return set;
}

void NodeFinalize(GObject* object) {
    VellumNode* node = AsNode(object);
    g_free(node->name);
    g_free(node->description);
    // Chains to AtkObject's finalize once the cached strings are freed.
    G_OBJECT_CLASS(vellum_node_parent_class)->finalize(object);
}

void vellum_node_class_init(VellumNodeClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = NodeName;
    atk->get_description = NodeDescription;
    atk->get_role = NodeRole;
    atk->get_n_children = NodeChildCount;
    atk->ref_child = NodeChild;
    atk->get_parent = NodeParent;
    atk->get_index_in_parent = NodeIndexInParent;
    atk->ref_state_set = NodeStates;
    atk->get_attributes = NodeAttributes;
    G_OBJECT_CLASS(klass)->finalize = NodeFinalize;
}

void vellum_node_init(VellumNode* node) {
    node->hwnd = VellumUI::kNoWindow;
    // The root id stays only until NodeObject sets the real id.
    node->id = VellumUI::kAccessibleRoot;
    node->name = nullptr;
    node->description = nullptr;
    node->defunct = FALSE;
}

// AtkComponent: where the node is.

void NodeExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                 AtkCoordType type) {
    *x = *y = *width = *height = -1;
    // Every value stays -1 when the node cannot be described.
    VellumNode* node = AsNode(component);
    AccessibleNode info;
    if (!Describe(node, info)) {
        return;
    }
    int left = info.rect.left;
    int top = info.rect.top;
    GtkWidget* canvas = GtkAccessibility::Current()->GetCanvas(node->hwnd);
    // The node's rectangle is treated as relative to the canvas's GDK window. Screen coordinates
    // add that window's origin; any other coordinate type, or a canvas not yet realized, gets the
    // rectangle unchanged.
    if (type == ATK_XY_SCREEN && canvas && gtk_widget_get_window(canvas)) {
        gint ox = 0;
        gint oy = 0;
        gdk_window_get_origin(gtk_widget_get_window(canvas), &ox, &oy);
        left += ox;
        top += oy;
    }
    *x = left;
    *y = top;
    *width = info.rect.Width();
    *height = info.rect.Height();
}

gboolean NodeGrabFocus(AtkComponent* component) {
    VellumNode* node = AsNode(component);
    AccessibleNode info;
    if (!Describe(node, info)) {
        return FALSE;
    }
    // The source is non-null because Describe succeeded; its answer becomes the result.
    return GtkAccessibility::Current()->GetSource(node->hwnd)->GrabFocus(node->id);
}

void vellum_node_component_init(AtkComponentIface* iface) {
    iface->get_extents = NodeExtents;
    iface->grab_focus = NodeGrabFocus;
}

// AtkAction: what the node answers. The action runs from the window's
// queue, after the client's call has returned: a press may open a modal
// box, whose own loop must not hold the client's call.

gint NodeActionCount(AtkAction* action) {
    AccessibleNode info;
    // The count matches NthAction, so indexes 0 to count-1 name real actions.
    return Describe(AsNode(action), info) ? std::popcount(info.actions) : 0;
}

gboolean NodeDoAction(AtkAction* action, gint index) {
    VellumNode* node = AsNode(action);
    AccessibleNode info;
    if (!Describe(node, info)) {
        return FALSE;
    }
    // An out-of-range index gives 0 and is refused.
    const VellumUI::AccessibleAction what = NthAction(info.actions, index);
    VellumUI::Platform* platform = VellumUI::Platform::Current();
    if (what == 0 || !platform) {
        return FALSE;
    }
    // Only hwnd and id are captured. The node may be dropped before the task runs, so the bridge
    // and source are looked up again at that time. TRUE means posted, not performed.
    const VellumUI::HWND hwnd = node->hwnd;
    const VellumUI::AccessibleId id = node->id;
    platform->PostTask([hwnd, id, what] {
        GtkAccessibility* bridge = GtkAccessibility::Current();
        if (VellumUI::AccessibleSource* source = bridge ? bridge->GetSource(hwnd) : nullptr) {
            source->DoAction(id, what);
        }
    });
    return TRUE;
}

const gchar* NodeActionName(AtkAction* action, gint index) {
    AccessibleNode info;
    if (!Describe(AsNode(action), info)) {
        return nullptr;
    }
    const VellumUI::AccessibleAction what = NthAction(info.actions, index);
    return what == 0 ? nullptr : VellumUI::AccessibleActionName(what);
}

void vellum_node_action_init(AtkActionIface* iface) {
    iface->get_n_actions = NodeActionCount;
    iface->do_action = NodeDoAction;
    iface->get_name = NodeActionName;
}

// AtkValue.

void SetDouble(GValue* value, double number) {
    // g_value_init requires a GValue not yet initialized, as the caller supplies it.
    g_value_init(value, G_TYPE_DOUBLE);
    g_value_set_double(value, number);
}

void NodeCurrentValue(AtkValue* object, GValue* value) {
    AccessibleNode info;
    // An unknown node reads 0; the same holds for the minimum and maximum.
    SetDouble(value, Describe(AsNode(object), info) ? info.value.current : 0);
}

void NodeMinimumValue(AtkValue* object, GValue* value) {
    AccessibleNode info;
    SetDouble(value, Describe(AsNode(object), info) ? info.value.minimum : 0);
}

void NodeMaximumValue(AtkValue* object, GValue* value) {
    AccessibleNode info;
    SetDouble(value, Describe(AsNode(object), info) ? info.value.maximum : 0);
}

void NodeValueAndText(AtkValue* object, gdouble* value, gchar** text) {
    AccessibleNode info;
    *value = Describe(AsNode(object), info) ? info.value.current : 0;
    // No value text is offered; a null text pointer is allowed.
    if (text) {
        *text = nullptr;
    }
}

AtkRange* NodeRange(AtkValue* object) {
    AccessibleNode info;
    if (!Describe(AsNode(object), info)) {
        return nullptr;
    }
    // A null description, and none is given when the node is unknown.
    return atk_range_new(info.value.minimum, info.value.maximum, nullptr);
}

void vellum_value_node_value_init(AtkValueIface* iface) {
    iface->get_current_value = NodeCurrentValue;
    iface->get_minimum_value = NodeMinimumValue;
    iface->get_maximum_value = NodeMaximumValue;
    iface->get_value_and_text = NodeValueAndText;
    iface->get_range = NodeRange;
}

void vellum_value_node_class_init(VellumValueNodeClass*) {}
void vellum_value_node_init(VellumValueNode*) {}

// The canvas: its widget children (hosted entries) follow the window's
// tree.

VellumUI::HWND CanvasWindow(AtkObject* object) {
    // The HWND was stored as a pointer-sized integer under kHwndKey by CreateAccessibleCanvas. A
    // missing widget or missing data gives kNoWindow.
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
    if (!widget) {
        return VellumUI::kNoWindow;
    }
    return static_cast<VellumUI::HWND>(
        GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), VellumUI::kHwndKey)));
}

bool DescribeRoot(AtkObject* object, AccessibleNode& info) {
    GtkAccessibility* bridge = GtkAccessibility::Current();
    const VellumUI::HWND hwnd = CanvasWindow(object);
    VellumUI::AccessibleSource* source = bridge ? bridge->GetSource(hwnd) : nullptr;
    return source && source->Describe(VellumUI::kAccessibleRoot, info);
}

// Widget children come from the GtkContainerAccessible parent, and the tree root's children are
// added in front of them. Without a source only the widgets are counted.
gint CanvasChildCount(AtkObject* object) {
    const gint widgets =
        ATK_OBJECT_CLASS(vellum_canvas_accessible_parent_class)->get_n_children(object);
    AccessibleNode info;
    if (!DescribeRoot(object, info)) {
        return widgets;
    }
    GtkAccessibility::Current()->NoteClientAsked();
    // The native window's own object takes the role of the tree's root (a
    // dialog, an alert, a menu) once a client looks into it.
    GtkWidget* toplevel =
        gtk_widget_get_toplevel(gtk_accessible_get_widget(GTK_ACCESSIBLE(object)));
    // A root that is not a plain Window gives its role to the GTK window's object, but only on a
    // query that finds a source.
    if (info.role != AccessibleRole::Window && GTK_IS_WINDOW(toplevel)) {
        atk_object_set_role(gtk_widget_get_accessible(toplevel), ToAtk(info.role));
    }
    return static_cast<gint>(info.children.size()) + widgets;
}

// Tree children come first, then widgets. With 3 nodes and 2 widgets, indexes 0 to 2 are nodes and
// indexes 3 and 4 are passed on as 0 and 1. Without a source, nodes is 0 and every index goes to
// the parent.
AtkObject* CanvasChild(AtkObject* object, gint index) {
    AccessibleNode info;
    const gint nodes = DescribeRoot(object, info) ? static_cast<gint>(info.children.size()) : 0;
    if (index >= 0 && index < nodes) {
        AtkObject* child = GtkAccessibility::Current()->NodeObject(
            CanvasWindow(object), info.children[static_cast<size_t>(index)]);
        return child ? static_cast<AtkObject*>(g_object_ref(child)) : nullptr;
    }
    return ATK_OBJECT_CLASS(vellum_canvas_accessible_parent_class)
        ->ref_child(object, index - nodes);
}

void vellum_canvas_accessible_class_init(VellumCanvasAccessibleClass* klass) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = CanvasChildCount;
    atk->ref_child = CanvasChild;
}

void vellum_canvas_accessible_init(VellumCanvasAccessible*) {}

void vellum_canvas_class_init(VellumCanvasClass* klass) {
    // Makes every VellumCanvas build a VellumCanvasAccessible as its ATK object.
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass),
                                         vellum_canvas_accessible_get_type());
}

void vellum_canvas_init(VellumCanvas*) {}

} // namespace

namespace VellumUI {

GtkAccessibility::GtkAccessibility() {
    g_current = this;
}

GtkAccessibility::~GtkAccessibility() {
    // Each cached node is marked defunct and its reference released before the bridge goes.
    for (auto& [hwnd, window] : m_windows) {
        DropNodes(window);
    }
    if (g_current == this) {
        g_current = nullptr;
    }
}

GtkAccessibility* GtkAccessibility::Current() {
    return g_current;
}

void GtkAccessibility::SetSource(HWND hwnd, AccessibleSource* source) {
    // operator[] creates the entry when it is missing.
    Window& window = m_windows[hwnd];
    if (source == window.source) {
        return;
    }
    // Cached nodes belong to the old source's ids, so they are made defunct before the swap. An
    // entry with neither source nor canvas is removed.
    DropNodes(window);
    window.source = source;
    if (!source && !window.canvas) {
        m_windows.erase(hwnd);
    }
}

AccessibleSource* GtkAccessibility::GetSource(HWND hwnd) const {
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.source;
}

void GtkAccessibility::SetCanvas(HWND hwnd, GtkWidget* canvas) {
    Window& window = m_windows[hwnd];
    // Replacing one canvas with another keeps the cached nodes; clearing it drops them.
    window.canvas = canvas;
    if (!canvas) {
        DropNodes(window);
        if (!window.source) {
            m_windows.erase(hwnd);
        }
    }
}

GtkWidget* GtkAccessibility::GetCanvas(HWND hwnd) const {
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.canvas;
}

AtkObject* GtkAccessibility::NodeObject(HWND hwnd, AccessibleId id) {
    auto it = m_windows.find(hwnd);
    // Nodes exist only while the window has both a source and a canvas. The root id maps to the
    // canvas's own accessible object.
    if (it == m_windows.end() || !it->second.source || !it->second.canvas) {
        return nullptr;
    }
    Window& window = it->second;
    if (id == kAccessibleRoot) {
        return gtk_widget_get_accessible(window.canvas);
    }
    if (auto node = window.nodes.find(id); node != window.nodes.end()) {
        return node->second;
    }
    AccessibleNode info;
    if (!window.source->Describe(id, info)) {
        return nullptr;
    }
    const GType type = info.value.present ? vellum_value_node_get_type() : vellum_node_get_type();
    // The cache holds the reference from g_object_new, and it is released in DropNodes. Only ids
    // the source can describe are made.
    auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
    VellumNode* node = AsNode(object);
    node->hwnd = hwnd;
    node->id = id;
    window.nodes.emplace(id, object);
    return object;
}

void GtkAccessibility::DropNodes(Window& window) {
    for (auto& [id, object] : window.nodes) {
        AsNode(object)->defunct = TRUE;
        // Clients hear of the defunct state only when m_listening is set. The flag is set on the
        // node first, so later callbacks from a client still holding a reference fail through
        // Describe.
        if (m_listening) {
            atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
        }
        g_object_unref(object);
    }
    window.nodes.clear();
}

void GtkAccessibility::Notify(HWND hwnd, AccessibleEvent event, AccessibleId id) {
    if (!m_listening) {
        return;
    }
    // This may create the node object, but only after the early return for an unlistened bridge.
    AtkObject* object = NodeObject(hwnd, id);
    if (!object) {
        return;
    }
    AccessibleNode info;
    AccessibleSource* source = GetSource(hwnd);
    if (!source || !source->Describe(id, info)) {
        return;
    }
    switch (event) {
    case AccessibleEvent::NameChanged:
        g_object_notify(G_OBJECT(object), "accessible-name");
        break;
    case AccessibleEvent::StateChanged:
        // Checked, selected and enabled are sent with their current values whatever changed.
        atk_object_notify_state_change(object, ATK_STATE_CHECKED, (info.states & kAccChecked) != 0);
        atk_object_notify_state_change(object, ATK_STATE_SELECTED,
                                       (info.states & kAccSelected) != 0);
        atk_object_notify_state_change(object, ATK_STATE_ENABLED, (info.states & kAccEnabled) != 0);
        break;
    case AccessibleEvent::ValueChanged:
        g_object_notify(G_OBJECT(object), "accessible-value");
        break;
    case AccessibleEvent::FocusChanged:
        atk_object_notify_state_change(object, ATK_STATE_FOCUSED, TRUE);
        break;
    case AccessibleEvent::ChildrenChanged:
        g_signal_emit_by_name(object, "visible-data-changed");
        break;
    case AccessibleEvent::WindowOpened:
        // GTK's own window objects announce their windows.
        break;
    }
}

GtkWidget* CreateAccessibleCanvas(HWND hwnd) {
    GtkWidget* canvas = GTK_WIDGET(g_object_new(vellum_canvas_get_type(), nullptr));
    // The HWND is stored as a pointer-sized integer and is read back by CanvasWindow and the
    // destroy handler.
    g_object_set_data(G_OBJECT(canvas), kHwndKey, GSIZE_TO_POINTER(hwnd));
    // Without a bridge the canvas is still made and tagged, but it is not registered and gets no
    // destroy handler.
    if (GtkAccessibility* bridge = GtkAccessibility::Current()) {
        bridge->SetCanvas(hwnd, canvas);
        // The unary plus turns the captureless lambda into a plain function pointer for
        // G_CALLBACK. On destroy, the canvas is cleared for the HWND read back from the widget,
        // which drops that window's nodes.
        g_signal_connect(canvas, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                             if (GtkAccessibility* current = GtkAccessibility::Current()) {
                                 current->SetCanvas(
                                     static_cast<HWND>(GPOINTER_TO_SIZE(
                                         g_object_get_data(G_OBJECT(widget), kHwndKey))),
                                     nullptr);
                             }
                         }),
                         nullptr);
    }
    return canvas;
}

} // namespace VellumUI

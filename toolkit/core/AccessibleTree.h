// One window's accessible tree: the window's `AccessibleSource`, answering a
// client's questions straight from the controls as they are now. It keeps
// only a numbering (a serial per control asked about, forgotten with the
// control), so a window nobody asks about costs nothing. Also the order in
// which the keyboard visits the window's controls.
//
// Ownership: owned by the window's PaintManager; the controls are plain
// links dropped by Forget. Threads: UI thread only.
#pragma once

#include "toolkit/platform/Accessibility.h"

#include <cstdint>
#include <map>
#include <vector>

namespace VellumUI {

class MControl;
class PaintManager;

class AccessibleTree : public AccessibleSource {
public:
    explicit AccessibleTree(PaintManager& manager);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    // Offers the tree to the platform's bridge for `hwnd`; Detach takes it
    // back (before the window's controls go).
    void Attach(HWND hwnd);
    void Detach();
    // What the window itself is: a window, a dialog, an alert or a menu.
    void SetRootRole(AccessibleRole role) { m_rootRole = role; }
    AccessibleRole GetRootRole() const { return m_rootRole; }

    bool Describe(AccessibleId id, AccessibleNode& node) override;
    bool DoAction(AccessibleId id, AccessibleAction action) override;
    bool GrabFocus(AccessibleId id) override;

    // The node of a control (item -1) or of one of its items.
    AccessibleId IdOf(const MControl* control, int item = -1);
    // The control and item a node names; null when gone.
    MControl* ControlOf(AccessibleId id, int& item) const;
    void Forget(const MControl* control);
    // Whether a client listens, so that changes are worth reporting.
    bool IsListening() const;
    void Notify(AccessibleEvent event, const MControl* control, int item);
    void NotifyRoot(AccessibleEvent event);

    // The controls Tab visits, in reading order: every shown, enabled,
    // keyboard-focusable control (not those inside another one), top to
    // bottom, then left to right within a row.
    std::vector<MControl*> FocusOrder() const;

private:
    void DescribeRoot(AccessibleNode& node);
    void DescribeControl(MControl& control, AccessibleNode& node);
    // The nodes standing for `controls`: fillers give way to their children.
    void AddChildren(const std::vector<MControl*>& controls, std::vector<AccessibleId>& out);
    AccessibleId ParentOf(const MControl& control);

    PaintManager& m_manager;
    HWND m_hwnd = kNoWindow;
    AccessibleRole m_rootRole = AccessibleRole::Window;
    std::map<const MControl*, std::uint32_t> m_serials;
    std::map<std::uint32_t, MControl*> m_controls;
    std::uint32_t m_nextSerial = 1;
};

} // namespace VellumUI

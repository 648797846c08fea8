// The headless back end's accessibility bridge: it keeps each window's
// source and the events sent to it, so that tests read the same tree a
// screen reader would, without a desktop. Walking a tree counts as a client
// asking, as on a desktop; until then the bridge reports nobody listening.
//
// Threads: UI thread only.
#pragma once

#include "toolkit/platform/Accessibility.h"

#include <map>
#include <string>
#include <vector>

namespace VellumUI {

class HeadlessAccessibility : public AccessibilityBridge {
public:
    struct Event {
        HWND hwnd = kNoWindow;
        AccessibleEvent event = AccessibleEvent::NameChanged;
        AccessibleId id = kAccessibleRoot;
    };

    void SetSource(HWND hwnd, AccessibleSource* source) override;
    bool IsListening() const override { return m_listening; }
    void Notify(HWND hwnd, AccessibleEvent event, AccessibleId id) override;

    // A client starts or stops listening.
    void SetListening(bool on) { m_listening = on; }
    AccessibleSource* GetSource(HWND hwnd) const;
    // Every node of the window's tree, depth first from the root (the root
    // first); empty without a source. Starts listening.
    std::vector<AccessibleNode> Walk(HWND hwnd);
    // The first node of the tree with the role and name; false when none.
    bool Find(HWND hwnd, AccessibleRole role, const std::wstring& name, AccessibleNode& node);
    const std::vector<Event>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }

private:
    std::map<HWND, AccessibleSource*> m_sources;
    std::vector<Event> m_events;
    bool m_listening = false;
};

} // namespace VellumUI

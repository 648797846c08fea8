/*
 * Keeps, per window, the source that describes its accessible tree, logs every notification in
 * order, and flattens a window's tree by walking its source depth-first from the root. Find
 * searches that flat list, and a walk that finds a source also sets m_listening.
 */
#include "toolkit/platform/headless/HeadlessAccessibility.h"

namespace VellumUI {

namespace {

// A tree deeper than this is a loop in the source's numbering.
constexpr int kMaxDepth = 64;

// Pre-order walk: a node whose Describe fails, or that lies deeper than kMaxDepth, is dropped
// together with its whole subtree.
void WalkFrom(AccessibleSource& source, AccessibleId id, int depth,
              std::vector<AccessibleNode>& out) {
    AccessibleNode node;
    if (depth > kMaxDepth || !source.Describe(id, node)) {
        return;
    }
    // The child ids are copied out before the node is moved into out.
    const std::vector<AccessibleId> children = node.children;
    out.push_back(std::move(node));
    for (AccessibleId child : children) {
        WalkFrom(source, child, depth + 1, out);
    }
}

} // namespace

// Passing a null source removes the window's entry.
void HeadlessAccessibility::SetSource(HWND hwnd, AccessibleSource* source) {
    if (source) {
        m_sources[hwnd] = source;
    } else {
        m_sources.erase(hwnd);
    }
}

void HeadlessAccessibility::Notify(HWND hwnd, AccessibleEvent event, AccessibleId id) {
    m_events.push_back({hwnd, event, id});
}

AccessibleSource* HeadlessAccessibility::GetSource(HWND hwnd) const {
    auto it = m_sources.find(hwnd);
    return it == m_sources.end() ? nullptr : it->second;
}

std::vector<AccessibleNode> HeadlessAccessibility::Walk(HWND hwnd) {
    std::vector<AccessibleNode> out;
    if (AccessibleSource* source = GetSource(hwnd)) {
        m_listening = true;
        WalkFrom(*source, kAccessibleRoot, 0, out);
    }
    return out;
}

// The first match in pre-order wins.
bool HeadlessAccessibility::Find(HWND hwnd, AccessibleRole role, const std::wstring& name,
                                 AccessibleNode& node) {
    for (AccessibleNode& candidate : Walk(hwnd)) {
        if (candidate.role == role && candidate.name == name) {
            node = std::move(candidate);
            return true;
        }
    }
    return false;
}

} // namespace VellumUI

// The children of a control or of a window: the areas list (drawn first)
// and the controls list, each owned and under its own re-entrant lock, and
// the link to the child under the pointer. Controls and the paint manager
// each keep one.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace VellumUI {

class MControl;

struct ControlChildren {
    mutable std::recursive_mutex areasLock;
    std::vector<std::unique_ptr<MControl>> areas;
    mutable std::recursive_mutex controlsLock;
    std::vector<std::unique_ptr<MControl>> controls;
    // A plain link, cleared when its control goes.
    MControl* hover = nullptr;
};

} // namespace VellumUI

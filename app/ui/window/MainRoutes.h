// Routing of control notifications: one table of (control id range,
// notification, handler). The first row whose range holds the id and whose
// notification matches (or that takes any) handles the event. Ids no row
// holds are left to the toolkit.
#pragma once

#include "app/ui/window/MainPages.h"

#include <span>

namespace Quillon {

// Notification column value for "any notification".
inline constexpr unsigned kAnyNotification = 0xFFFFFFFFu;
// Highest control id, for rows that match a notification from any control.
inline constexpr unsigned kAnyControl = 0xFFFFFFFFu;

// Ordinary click and the other notifications the table names.
inline constexpr unsigned kClick = 2;
inline constexpr unsigned kNotifyPress = 1;
inline constexpr unsigned kNotifyTabSelect = 2;
inline constexpr unsigned kNotifyDeviceSelect = 1;
inline constexpr unsigned kNotifyEdited = 29;
inline constexpr unsigned kNotifyKeyFunction = 1825;

using RouteHandler = LRESULT (*)(MainPages&, const ControlEvent&);

struct Route {
    unsigned first = 0;
    unsigned last = 0;
    unsigned code = kAnyNotification;
    RouteHandler handler = nullptr;
    const char* name = "";
    bool Matches(const ControlEvent& e) const {
        return e.id >= first && e.id <= last && (code == kAnyNotification || code == e.code);
    }
};

std::span<const Route> MainRoutes();
const Route* FindRoute(const ControlEvent& e);
// Runs the handler of the matching row; 0 when no row matches.
LRESULT Dispatch(MainPages& pages, const ControlEvent& e);

} // namespace Quillon

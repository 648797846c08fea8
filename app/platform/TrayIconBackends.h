// The tray back ends behind CreateTrayIcon. Each factory returns null when
// its back end cannot work in this session.
#pragma once

#include "app/platform/TrayIcon.h"

namespace Quillon {

std::unique_ptr<TrayIcon> CreateNoTrayIcon();
// Null without a GTK display or without the appindicator library.
std::unique_ptr<TrayIcon> CreateStatusNotifierIcon();
// Null without an X11 display.
std::unique_ptr<TrayIcon> CreateStatusIcon();
// Whether a StatusNotifier host (org.kde.StatusNotifierWatcher) is on the
// session bus.
bool HasStatusNotifierHost();

} // namespace Quillon

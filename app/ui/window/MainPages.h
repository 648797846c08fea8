// The page classes of the main window, one header each in app/ui/pages/.
// Each holds the handlers of its own controls (the routing table in
// MainRoutes.cpp names them) and the page work that comes with building and
// with a language switch. They keep no state of their own beyond what their
// page shows; what several pages share lives in the session or in
// MainWindowState.
//
// Threads: UI thread only.
#pragma once

#include "app/ui/pages/caption/CaptionPages.h"
#include "app/ui/pages/config/ConfigPage.h"
#include "app/ui/pages/keys/KeyPage.h"
#include "app/ui/pages/light/LightPage.h"
#include "app/ui/pages/macros/MacroPage.h"

#include <tuple>

namespace Quillon {

// Every page, reached by type from the routing table.
struct MainPages {
    explicit MainPages(KeyboardDlg& dlg) : all(dlg, dlg, dlg, dlg, dlg, dlg) {}

    template <typename Page> Page& Get() { return std::get<Page>(all); }

    std::tuple<CaptionBar, HomePage, KeyPage, MacroPage, LightPage, ConfigPage> all;
};

} // namespace Quillon

// The configuration page: language, autorun, resets and the update buttons.
// The routing table names its handlers.
//
// Threads: UI thread only.
#pragma once

#include "app/ui/pages/PageBase.h"

namespace Quillon {

class SessionUpdates;

// Language, autorun, resets and the update buttons.
class ConfigPage : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // Fills the language list from the shipped language files and selects
    // the current language.
    void FillLanguages();
    // Checks the autorun box when the autostart entry exists.
    void ReadAutorun();
    // Checks the lighting server's box while the server runs.
    void ReadLightingServer();

    LRESULT OnLanguage(const ControlEvent&);
    LRESULT OnAutorun(const ControlEvent&);
    // Switches the lighting server on or off with the box; the box shows
    // what came of it.
    LRESULT OnLightingServer(const ControlEvent&);
    LRESULT OnKeyReset(const ControlEvent&);
    LRESULT OnFactoryReset(const ControlEvent&);
    LRESULT OnSoftwareUpdate(const ControlEvent&);
    LRESULT OnFirmwareUpdate(const ControlEvent&);

private:
    // Writes or deletes the autostart entry for the box's state.
    void ApplyAutorun();
    // True while the update button shows an available update.
    bool ShowsUpdate(unsigned id) const;
    // The session's update work.
    const SessionUpdates* Updates() const;
};

} // namespace Quillon

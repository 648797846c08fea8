// The light page: effects, their settings, per-key colours and the music
// controls. The routing table names its handlers.
//
// Threads: UI thread only.
#pragma once

#include "app/device/ProtocolHost.h"
#include "app/ui/pages/PageBase.h"

#include <vector>

namespace Quillon {

// Light effects, their settings, per-key colours and the music controls.
class LightPage : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // Shows the settings of the effect selected in the effect list.
    void SelectLightMode();
    // Reloads the effect list, the settings and the music layers.
    void Reload();
    // The keyboard view's per-key colours.
    std::vector<KeyColour> GetViewColours() const;
    // The view takes the session's live key colours.
    void ShowSessionColours();

    LRESULT OnLightControl(const ControlEvent&);
    LRESULT OnCustomColourSet(const ControlEvent&);
    LRESULT OnMusicLayer(const ControlEvent&);
    LRESULT OnMusicLevel(const ControlEvent&);
};

} // namespace Quillon

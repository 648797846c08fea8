// The caption bar (its buttons, the tab bar and the page switch) and the
// home page (heading and device list). The routing table names their
// handlers.
//
// Threads: UI thread only.
#pragma once

#include "app/ui/pages/PageBase.h"

#include <string>

namespace Quillon {

// The caption buttons, the tab bar and the page switch.
class CaptionBar : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // Shows or hides the tab with item id `item` (1, 2, 3, 5; others are
    // ignored).
    void SetTabVisible(int item, bool visible);
    // Selects the tab at `index` (0 home ... 4 configuration) and shows its
    // page and title; also moves the tab bar's selection.
    void SwitchTab(int index);
    // The close button's tooltip for the current "exit_mode".
    void RefreshCloseTip();

    LRESULT OnCloseButton(const ControlEvent&);
    LRESULT OnMinimise(const ControlEvent&);
    LRESULT OnWebsite(const ControlEvent&);
    LRESULT OnTabSelect(const ControlEvent& e);

private:
    void ApplyTabVisibility();

    bool m_switching = false;
};

// The home page: heading and device list.
class HomePage : public PageBase {
public:
    using PageBase::PageBase;

    void Build();
    void RefreshTexts();
    // The device list's models and their connected marks.
    void AddDevice(const std::wstring& name, int vid, int pid, int deviceType, bool state);
    void ResetDeviceStates();
    void SetDeviceState(int deviceType, int state);
    // The connection mode (0 cable, 1 receiver, 2 Bluetooth, -1 none) in the
    // device list and the caption's icon.
    void ShowConnectionMode(int deviceType, int mode);
    // Device type of the model selected in the list; 0 without one.
    int GetSelectedDeviceType() const;

    LRESULT OnDeviceSelect(const ControlEvent&);
};

} // namespace Quillon

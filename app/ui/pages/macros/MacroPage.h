// The macro page: the macro list, recording settings and steps. The routing
// table names its handlers.
//
// Threads: UI thread only.
#pragma once

#include "app/ui/pages/PageBase.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quillon {

// Macro list, recording settings, steps.
class MacroPage : public PageBase {
public:
    explicit MacroPage(KeyboardDlg& dlg);
    ~MacroPage();

    void Build();
    void RefreshTexts();
    // Reloads the macro list from the database.
    void Reload();
    // Adds macros stored elsewhere (those a profile file brought) to the
    // list, in order, and selects the last one; the rest of the list, its
    // copied macro among it, stays.
    void AddImported(const std::vector<std::pair<std::wstring, int>>& macros);

    LRESULT OnMacroList(const ControlEvent&);
    LRESULT OnMacroEvent(const ControlEvent&);
    LRESULT OnCaptureKey(const ControlEvent&);
    LRESULT OnInsertStep(const ControlEvent&);
    LRESULT OnMacroCommand(const ControlEvent&);
    LRESULT OnPlayTimes(const ControlEvent&);
    LRESULT OnDelayFixed(const ControlEvent&);
    LRESULT OnDelayRecorded(const ControlEvent&);
    LRESULT OnRecordStart(const ControlEvent&);
    LRESULT OnRecordStop(const ControlEvent&);
    LRESULT OnStepButton(const ControlEvent&);
    LRESULT OnStepList(const ControlEvent&);
    LRESULT OnMacroSave(const ControlEvent&);

    // A key message of the main window while a recording takes the
    // window's keys; true when it was recorded or swallowed.
    bool OnWindowKey(VellumUI::UINT msg, VellumUI::WPARAM virtualKey, VellumUI::LPARAM keyData = 0);
    // The list menu's paste command (item id in `item`).
    void OnPasteCommand(VellumUI::LPARAM item);
    bool IsRecording() const;

private:
    // The macro list, its steps and the recorder (PageMacros.cpp).
    struct Work;
    Work& GetWork();
    std::unique_ptr<Work> m_work;
};

} // namespace Quillon

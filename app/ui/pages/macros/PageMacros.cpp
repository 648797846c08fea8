// The macro page: the macro list, the play settings, the step list and its
// buttons, recording, and the macro exchange files.
//
// MacroList keeps the page's data (items, selection, steps); the handlers
// call it and then mirror it into the list controls. Recording appends to
// the same step list through MacroRecorder, fed by the main window's key
// messages.
#include "app/ui/pages/macros/MacroPage.h"

#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/keys/ExchangeFiles.h"
#include "app/keys/MacroList.h"
#include "app/keys/MacroRecorder.h"
#include "app/session/KeyboardSession.h"
#include "app/softkeys/KeyFilter.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/dialogs/DefaultNames.h"
#include "app/ui/dialogs/ExchangeFileDialog.h"
#include "app/ui/layout/FrameIds.h"
#include "app/ui/layout/MacroPageIds.h"
#include "app/ui/pages/macros/MacroStepEditor.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainPages.h"
#include "app/ui/window/MainRoutes.h"
#include "app/ui/window/MainWindowState.h"
#include "app/ui/window/SoftKeyActions.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/core/MenuWnd.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/Platform.h"

#include <chrono>

namespace Quillon {

using namespace VellumUI;

namespace {

namespace Id = MacroPageId;

constexpr int kTextDefaultMacro = 331;
// The step list's action column.
constexpr int kTextKeyDown = 1622, kTextKeyUp = 1623;
constexpr int kPlaceTexts[] = {302, 303};
constexpr int kMouseButtonTexts[] = {307, 308, 309};

// The message the list menu's choice arrives as.
constexpr UINT kMsgPasteMenu = KeyboardDlg::kMsgMacroPaste;
constexpr int kTextPaste = 32;

// Information boxes.
constexpr int kTextRenameTitle = 33;
constexpr int kTextNameEmpty = 330;
constexpr int kTextNameBlocked = 621;
constexpr int kTextNoMacroSelected = 540;
constexpr int kTextExportMacroTitle = 548;
constexpr int kTextImportMacroTitle = 26;
constexpr int kTextImportRefused = 549;
constexpr int kTextExportFailed = 550;

// Controls that act on the selected macro: disabled while none is selected.
constexpr unsigned kSelectionControls[] = {
    Id::kPlaceList,  Id::kKeyRadio,        Id::kMouseRadio, Id::kDelayRadio,    Id::kKeyField,
    Id::kDelayField, Id::kMouseButtonList, Id::kInsertStep, Id::kDelete,        Id::kCopy,
    Id::kExport,     Id::kRename,          Id::kPlayTimes,  Id::kDelayMeasured, Id::kDelayNone,
    Id::kDelayFixed, Id::kRecord,          Id::kStepTime,   Id::kStepUp,        Id::kStepDown,
    Id::kStepDelete, Id::kStepList,        Id::kSave};
// Controls that stay usable without a selection; a recording disables them
// too.
constexpr unsigned kListControls[] = {Id::kMacroList, Id::kAdd, Id::kImport};

// The page's edit boxes: digits only or not, length limit, first text.
struct EditSetup {
    unsigned id;
    bool digits;
    int limit;
    const wchar_t* text;
};
constexpr EditSetup kEdits[] = {
    {Id::kKeyField, false, 60, L""},
    {Id::kDelayField, true, 4, L""},
    {Id::kPlayTimes, true, 2, L"1"},
    {Id::kFixedDelay, true, 4, L"10"},
};

std::int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int LeadingNumber(const std::wstring& text) {
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9' || value > kMaxRecordedDelayMs * 10) {
            break;
        }
        value = value * 10 + (c - L'0');
    }
    return value;
}

} // namespace

// The page's data and how it is shown: the list controls mirror `list`
// after each change; a recording appends to the same steps.
struct MacroPage::Work {
    explicit Work(KeyboardDlg& owner) : dlg(owner) {}

    template <typename T> T* As(unsigned id) const { return dynamic_cast<T*>(dlg.GetControl(id)); }

    void ShowList();
    void ShowSteps();
    void ShowSelection();
    std::pair<int, int> ChosenDelay() const;
    void FinishRename(const std::wstring& text);
    void ShowPasteMenu();
    void RefreshKeysAfterChange();
    void ExportMacroFile();
    void ImportMacroFile();
    void SetRecordingControls(bool recording);
    void MirrorRecorded(const MacroRecorder::Outcome& outcome);
    void ReArmKeyFilter();
    KeyFilter* GetKeyFilter() const;
    bool StartFilterRecording();

    KeyboardDlg& dlg;
    MacroList list{KeyboardDB::Instance()};
    MacroRecorder recorder;
    MacroStepEditor editor{dlg};
    // The key filter hands the keyboard's keys to the recorder.
    bool filterRecording = false;
};

KeyFilter* MacroPage::Work::GetKeyFilter() const {
    return dlg.GetSession().GetSoftKeyServices().filter.get();
}

// Edited macros and their steps reach the keys that play them.
void MacroPage::Work::ReArmKeyFilter() {
    dlg.GetSession().ReloadKeyFilter();
}

// Every key of the keyboard goes to the recorder and nowhere else; the
// filter's thread hands each one to the window thread. False when the
// filter cannot record (the window's keys are recorded then).
bool MacroPage::Work::StartFilterRecording() {
    KeyFilter* filter = GetKeyFilter();
    if (!filter) {
        return false;
    }
    KeyboardDlg* window = &dlg;
    return filter->SetRecorder([this, window](const RecordedKey& key) {
        // Stamped as it arrives: the event's own time may be on another clock
        // than the window's keys.
        const std::int64_t nowMs = MonotonicMs();
        window->PostToUi([this, key, nowMs] {
            MacroKeyEvent event;
            if (filterRecording &&
                MacroKeyEventFromEvdev(key.evdev_code, key.pressed ? 1 : 0, event)) {
                MirrorRecorded(recorder.Record(event, nowMs));
            }
        });
    });
}

MacroPage::MacroPage(KeyboardDlg& dlg) : PageBase(dlg) {}

MacroPage::~MacroPage() = default;

MacroPage::Work& MacroPage::GetWork() {
    if (!m_work) {
        m_work = std::make_unique<Work>(m_dlg);
    }
    return *m_work;
}

bool MacroPage::IsRecording() const {
    return m_work && m_work->recorder.IsRecording();
}

void MacroPage::Build() {
    for (const EditSetup& setup : kEdits) {
        if (auto* edit = ControlAs<MEdit>(setup.id)) {
            edit->SetNumberOnly(setup.digits);
            edit->SetLimitText(setup.limit);
            edit->SetEditText(setup.text);
        }
    }
    // The captured key field shows the key the recorder caught; typing is
    // discarded.
    if (auto* edit = ControlAs<MEdit>(Id::kKeyField)) {
        edit->EnableCharMessage(false);
    }
    if (auto* kind = ControlAs<MComboBox>(Id::kPlaceList)) {
        std::uint32_t data = 0;
        for (int text : kPlaceTexts) {
            kind->AddItem(LoadUIText(text), data++);
        }
        kind->SetCurSel(0);
    }
    if (auto* mode = ControlAs<MComboBox>(Id::kMouseButtonList)) {
        std::uint32_t data = 1;
        for (int text : kMouseButtonTexts) {
            mode->AddItem(LoadUIText(text), data++);
        }
        mode->SetCurSel(0);
    }
    // Keyboard is the step editor's first input (the layout shows only its
    // key field); recorded delays the first delay mode.
    for (unsigned id : {Id::kKeyRadio, Id::kDelayMeasured}) {
        if (auto* radio = ControlAs<CRadioButton>(id)) {
            radio->SetCheck(true);
        }
    }
    if (auto* macros = ControlAs<DListBox>(Id::kMacroList)) {
        macros->EnableShowEdit(true);
    }
}

void MacroPage::RefreshTexts() {
    if (auto* steps = ControlAs<CRecordList>(Id::kStepList)) {
        steps->SetActionTexts(LoadUIText(kTextKeyDown), LoadUIText(kTextKeyUp));
    }
    if (auto* macros = ControlAs<DListBox>(Id::kMacroList)) {
        LocaliseListNames(*macros, true, GetCurrentLanguage(), LoadUIText(kTextDefaultMacro));
    }
    if (auto* kind = ControlAs<MComboBox>(Id::kPlaceList)) {
        for (int index = 0; index < 2; ++index) {
            kind->SetItemText(index, LoadUIText(kPlaceTexts[index]));
        }
    }
    if (auto* mode = ControlAs<MComboBox>(Id::kMouseButtonList)) {
        for (int index = 0; index < 3; ++index) {
            mode->SetItemText(index, LoadUIText(kMouseButtonTexts[index]));
        }
    }
    if (m_work && !m_work->recorder.IsRecording()) {
        // The list's data takes the new display names too, so a later
        // change does not bring the old ones back.
        Work& work = *m_work;
        work.list.SetLanguage(GetCurrentLanguage(), LoadUIText(kTextDefaultMacro));
        const int selected = work.list.GetCurSel();
        work.list.Rebuild();
        if (selected > 0) {
            work.list.Select(selected);
        }
        work.ShowList();
        work.ShowSelection();
    }
}

// ---- mirroring the list's data into the controls ----

namespace {

void EnableControls(MDialog& dlg, bool selected, bool listControls) {
    for (unsigned id : kSelectionControls) {
        if (MControl* control = dlg.GetControl(id)) {
            control->SetEnabled(selected);
        }
    }
    for (unsigned id : kListControls) {
        if (MControl* control = dlg.GetControl(id)) {
            control->SetEnabled(listControls);
        }
    }
    // The fixed delay field follows its radio.
    auto* fixed = dynamic_cast<CRadioButton*>(dlg.GetControl(Id::kDelayFixed));
    if (MControl* delay = dlg.GetControl(Id::kFixedDelay)) {
        delay->SetEnabled(selected && fixed && fixed->GetCheck());
    }
}

} // namespace

void MacroPage::Reload() {
    Work& work = GetWork();
    if (work.recorder.IsRecording()) {
        return;
    }
    work.list.SetLanguage(GetCurrentLanguage(), LoadUIText(kTextDefaultMacro));
    work.list.Rebuild();
    GetWork().ShowList();
    GetWork().ShowSelection();
}

void MacroPage::AddImported(const std::vector<std::pair<std::wstring, int>>& macros) {
    Work& work = GetWork();
    if (macros.empty() || work.recorder.IsRecording()) {
        return;
    }
    for (const auto& [name, id] : macros) {
        work.list.AddImported(name, id);
    }
    work.list.Select(static_cast<int>(work.list.GetItems().size()) - 1);
    work.ShowList();
    work.ShowSelection();
}

void MacroPage::Work::ShowList() {
    auto* macros = As<DListBox>(Id::kMacroList);
    if (!macros) {
        return;
    }
    macros->DeleteAllItems();
    for (const MacroItem& item : list.GetItems()) {
        macros->AddString(item.text, static_cast<std::uint32_t>(item.id), 0);
    }
    macros->SetCurSel(list.GetCurSel());
}

void MacroPage::Work::ShowSteps() {
    auto* steps = As<CRecordList>(Id::kStepList);
    if (!steps) {
        return;
    }
    steps->DeleteAllItems();
    for (const MacroRecordInfo& step : list.GetSteps()) {
        steps->AddString(step.desc, step.type, step.value, step.delay_time);
    }
    steps->SetCurSel(list.GetStepSel());
}

// The selected macro's play settings and steps, and the controls that need
// a selection.
void MacroPage::Work::ShowSelection() {
    const MacroPlaySettings& settings = list.GetPlaySettings();
    if (auto* times = As<MEdit>(Id::kPlayTimes)) {
        times->SetEditText(std::to_wstring(settings.play_times));
    }
    const unsigned radio = settings.delay_type == kDelayNone    ? Id::kDelayNone
                           : settings.delay_type == kDelayFixed ? Id::kDelayFixed
                                                                : Id::kDelayMeasured;
    if (auto* checked = As<CRadioButton>(radio)) {
        checked->SetCheck(true);
    }
    if (auto* delay = As<MEdit>(Id::kFixedDelay)) {
        delay->SetEditText(std::to_wstring(
            settings.delay_type == kDelayFixed ? settings.delay_time : kDefaultFixedDelayMs));
    }
    ShowSteps();
    EnableControls(dlg, list.GetSelectedMacro() > 0, true);
}

// The delay mode and the fixed delay the radios and the fixed delay field
// give.
std::pair<int, int> MacroPage::Work::ChosenDelay() const {
    auto checked = [this](unsigned id) {
        auto* radio = As<CRadioButton>(id);
        return radio && radio->GetCheck();
    };
    if (checked(Id::kDelayFixed)) {
        auto* delay = As<MEdit>(Id::kFixedDelay);
        return {kDelayFixed, delay ? LeadingNumber(delay->GetEditText()) : kDefaultFixedDelayMs};
    }
    return {checked(Id::kDelayNone) ? kDelayNone : kDelayMeasured, kDefaultFixedDelayMs};
}

// ---- the macro list ----

LRESULT MacroPage::OnMacroList(const ControlEvent& e) {
    auto* macros = ControlAs<DListBox>(Id::kMacroList);
    if (!macros || IsRecording()) {
        return Handled();
    }
    MacroList& list = GetWork().list;
    switch (e.code) {
    case DListBox::kNotifyRowDown:
        list.Select(macros->GetCurSel());
        GetWork().ShowSelection();
        break;
    case DListBox::kNotifyRowRight:
        GetWork().ShowPasteMenu();
        break;
    case ListBoxBase::kNotifyEditDone:
        GetWork().FinishRename(macros->GetItemText(static_cast<int>(e.lParam)));
        break;
    default:
        break;
    }
    return Handled();
}

void MacroPage::Work::FinishRename(const std::wstring& text) {
    const MacroRenameOutcome outcome = list.RenameSelected(text);
    if (auto* macros = As<DListBox>(Id::kMacroList); macros && list.GetCurSel() >= 0) {
        macros->ModifyItemString(list.GetCurSel(),
                                 list.GetItems()[static_cast<std::size_t>(list.GetCurSel())].text);
    }
    if (outcome == MacroRenameOutcome::Blocked || outcome == MacroRenameOutcome::Empty) {
        const int message =
            outcome == MacroRenameOutcome::Blocked ? kTextNameBlocked : kTextNameEmpty;
        ShowMessageBox(LoadUIText(message), dlg.GetSafeHwnd(), LoadUIText(kTextRenameTitle),
                       kMessageBoxOk);
    }
}

void MacroPage::Work::ShowPasteMenu() {
    if (list.GetCopiedMacro() <= 0) {
        return;
    }
    Platform* platform = Platform::Current();
    MenuWnd* menu = MenuWnd::New(&dlg);
    if (!platform || !menu->Create(dlg.GetSafeHwnd(), platform->GetCursorPos(), kMsgPasteMenu)) {
        menu->CloseWindow();
        return;
    }
    menu->AddMenu(LoadUIText(kTextPaste), Id::kPasteItem, -1);
    menu->SetMenuPoint();
    menu->ShowWindow(SW_SHOW);
}

void MacroPage::OnPasteCommand(LPARAM item) {
    if (item != static_cast<LPARAM>(Id::kPasteItem) || IsRecording()) {
        return;
    }
    if (GetWork().list.Paste()) {
        GetWork().ShowList();
    }
}

LRESULT MacroPage::OnMacroCommand(const ControlEvent& e) {
    if (e.code != kClick || IsRecording()) {
        return Handled();
    }
    MacroList& list = GetWork().list;
    switch (e.id) {
    case Id::kAdd:
        if (list.Add()) {
            GetWork().ShowList();
            GetWork().ShowSelection();
        }
        break;
    case Id::kDelete:
        if (list.GetSelectedMacro() > 0) {
            list.DeleteSelected();
            GetWork().ShowList();
            GetWork().ShowSelection();
            GetWork().RefreshKeysAfterChange();
        }
        break;
    case Id::kCopy:
        if (list.CopySelected()) {
            GetWork().ShowList();
        }
        break;
    case Id::kRename:
        if (auto* macros = ControlAs<DListBox>(Id::kMacroList); macros && list.GetCurSel() >= 0) {
            macros->ShowEdit();
        }
        break;
    case Id::kImport:
        GetWork().ImportMacroFile();
        break;
    case Id::kExport:
        GetWork().ExportMacroFile();
        break;
    default:
        break;
    }
    return Handled();
}

// Deleted macros take their key assignments with them: the key page shows
// its profile's keys again and the key filter follows.
void MacroPage::Work::RefreshKeysAfterChange() {
    dlg.GetState().pages.Get<KeyPage>().Refresh();
}

// ---- exchange files ----

void MacroPage::Work::ExportMacroFile() {
    const int id = list.GetSelectedMacro();
    if (id <= 0) {
        ShowMessageBox(LoadUIText(kTextNoMacroSelected), dlg.GetSafeHwnd(),
                       LoadUIText(kTextExportMacroTitle), kMessageBoxOk);
        return;
    }
    const auto path = ChooseExportFile(
        dlg.GetSafeHwnd(), LoadUIText(kTextExportMacroTitle), kExportMacroFilter,
        list.GetItems()[static_cast<std::size_t>(list.GetCurSel())].text + L".xml");
    if (!path) {
        return;
    }
    if (!ExportMacro(KeyboardDB::Instance(), id, *path)) {
        ShowMessageBox(LoadUIText(kTextExportFailed), dlg.GetSafeHwnd(),
                       LoadUIText(kTextExportMacroTitle), kMessageBoxOk);
    }
}

void MacroPage::Work::ImportMacroFile() {
    const auto path =
        ChooseImportFile(dlg.GetSafeHwnd(), LoadUIText(kTextImportMacroTitle), kImportMacroFilter);
    if (!path) {
        return;
    }
    const MacroImportResult result = ImportMacro(KeyboardDB::Instance(), *path);
    if (!result.ok) {
        // The import is one transaction: nothing of the file was stored.
        ShowMessageBox(LoadUIText(kTextImportRefused), dlg.GetSafeHwnd(),
                       LoadUIText(kTextImportMacroTitle), kMessageBoxOk);
        return;
    }
    list.AddImported(result.name, result.macro_id);
    if (auto* macros = As<DListBox>(Id::kMacroList)) {
        macros->AddString(result.name, static_cast<std::uint32_t>(result.macro_id), 0);
    }
    if (list.GetCurSel() < 0) {
        // The first macro of an empty list: the page's controls come alive.
        list.Select(0);
        ShowList();
        ShowSelection();
    }
}

// ---- play settings ----

LRESULT MacroPage::OnPlayTimes(const ControlEvent&) {
    auto* times = ControlAs<MEdit>(Id::kPlayTimes);
    if (!times || IsRecording()) {
        return Handled();
    }
    std::wstring text = times->GetEditText();
    const auto [mode, fixed] = GetWork().ChosenDelay();
    if (GetWork().list.SavePlaySettings(text, mode, fixed)) {
        times->SetEditText(text);
        GetWork().ReArmKeyFilter();
    }
    return Handled();
}

LRESULT MacroPage::OnDelayFixed(const ControlEvent&) {
    if (MControl* delay = Control(Id::kFixedDelay)) {
        delay->SetEnabled(false);
    }
    return Handled();
}

LRESULT MacroPage::OnDelayRecorded(const ControlEvent&) {
    if (MControl* delay = Control(Id::kFixedDelay)) {
        delay->SetEnabled(true);
    }
    return Handled();
}

// ---- the step list ----

LRESULT MacroPage::OnStepButton(const ControlEvent& e) {
    auto* steps = ControlAs<CRecordList>(Id::kStepList);
    if (e.code != kClick || !steps || IsRecording()) {
        return Handled();
    }
    MacroList& list = GetWork().list;
    list.SetStepSel(steps->GetCurSel());
    bool changed = false;
    switch (e.id) {
    case Id::kStepUp:
        changed = list.MoveStepUp();
        break;
    case Id::kStepDown:
        changed = list.MoveStepDown();
        break;
    case Id::kStepDelete:
        changed = list.DeleteStep();
        break;
    default:
        break;
    }
    if (changed) {
        GetWork().ShowSteps();
        GetWork().ReArmKeyFilter();
    }
    return Handled();
}

LRESULT MacroPage::OnStepList(const ControlEvent& e) {
    auto* steps = ControlAs<CRecordList>(Id::kStepList);
    if (!steps || IsRecording()) {
        return Handled();
    }
    // The list has stored the edited delay in its row already.
    const int row = static_cast<int>(e.lParam);
    const std::vector<RecordItem> rows = steps->GetRecordItems();
    if (row >= 0 && row < static_cast<int>(rows.size())) {
        GetWork().list.SetStepDelay(row,
                                    std::to_wstring(rows[static_cast<std::size_t>(row)].delay));
        GetWork().ShowSteps();
        GetWork().ReArmKeyFilter();
    }
    return Handled();
}

LRESULT MacroPage::OnMacroSave(const ControlEvent& e) {
    if (e.code == kClick && !IsRecording()) {
        GetWork().list.SaveSteps();
        GetWork().ReArmKeyFilter();
    }
    return Handled();
}

// ---- recording ----

LRESULT MacroPage::OnRecordStart(const ControlEvent& e) {
    Work& work = GetWork();
    const int id = work.list.GetSelectedMacro();
    if (e.code != kClick || id <= 0 || work.recorder.IsRecording()) {
        return Handled();
    }
    const auto [mode, fixed] = GetWork().ChosenDelay();
    GetWork().SetRecordingControls(true);
    work.recorder.SetOnChange(
        [this](const MacroRecorder::Outcome& outcome) { GetWork().MirrorRecorded(outcome); });
    work.recorder.Start(work.list.EditSteps(), id, mode, fixed);
    work.filterRecording = work.StartFilterRecording();
    return Handled();
}

LRESULT MacroPage::OnRecordStop(const ControlEvent& e) {
    Work& work = GetWork();
    if (e.code != kClick || !work.recorder.IsRecording()) {
        return Handled();
    }
    if (work.filterRecording) {
        if (KeyFilter* filter = work.GetKeyFilter()) {
            filter->SetRecorder({});
        }
        work.filterRecording = false;
    }
    work.recorder.Stop();
    work.list.SaveSteps();
    work.ReArmKeyFilter();
    GetWork().SetRecordingControls(false);
    return Handled();
}

void MacroPage::Work::SetRecordingControls(bool recording) {
    if (MControl* record = dlg.GetControl(Id::kRecord)) {
        record->SetVisible(!recording);
    }
    if (MControl* stop = dlg.GetControl(Id::kStop)) {
        stop->SetVisible(recording);
    }
    if (MControl* tabs = dlg.GetControl(FrameId::kTabBar)) {
        tabs->SetEnabled(!recording);
    }
    EnableControls(dlg, !recording && list.GetSelectedMacro() > 0, !recording);
}

void MacroPage::Work::MirrorRecorded(const MacroRecorder::Outcome& outcome) {
    auto* steps = As<CRecordList>(Id::kStepList);
    const std::vector<MacroRecordInfo>& recorded = list.GetSteps();
    if (!steps) {
        return;
    }
    if (outcome.delay_row >= 0 && outcome.delay_row < static_cast<int>(recorded.size())) {
        // The row before the appended one is the list's last row here.
        steps->UpdateDelayTime(recorded[static_cast<std::size_t>(outcome.delay_row)].delay_time);
    }
    if (outcome.appended && !recorded.empty()) {
        const MacroRecordInfo& step = recorded.back();
        steps->AddString(step.desc, step.type, step.value, step.delay_time);
    }
}

bool MacroPage::OnWindowKey(UINT msg, WPARAM virtualKey, LPARAM keyData) {
    if (!IsRecording()) {
        return m_work && m_work->editor.OnWindowKey(msg, virtualKey, keyData);
    }
    // Keys typed into the window itself (also synthetic ones, which never
    // pass the key filter) are recorded on the filter's monotonic time
    // scale, so both sources can feed one recording.
    MacroKeyEvent event;
    if (MacroKeyEventFromWindow(static_cast<int>(msg), static_cast<int>(virtualKey),
                                static_cast<int>(KeyScanFromData(keyData)),
                                IsExtendedKeyData(keyData), event)) {
        m_work->MirrorRecorded(m_work->recorder.Record(event, MonotonicMs()));
    }
    // Every key of the window is swallowed while recording.
    return true;
}

// ---- the single-step editor ----

LRESULT MacroPage::OnMacroEvent(const ControlEvent& e) {
    if (e.code == kClick) {
        GetWork().editor.ShowInputOf(e.id);
    }
    return Handled();
}

// The key field only shows the key the window caught for it.
LRESULT MacroPage::OnCaptureKey(const ControlEvent&) {
    return Handled();
}

// Insert: a press and a release of the caught key, with the delay the
// recording settings give, or the typed delay after the step before the
// insertion point.
LRESULT MacroPage::OnInsertStep(const ControlEvent& e) {
    auto* steps = ControlAs<CRecordList>(Id::kStepList);
    if (e.code != kClick || !steps || IsRecording()) {
        return Handled();
    }
    Work& work = GetWork();
    const MacroStepEditor::Request request = work.editor.GetRequest();
    work.list.SetStepSel(steps->GetCurSel());
    bool changed = false;
    if (request.kind == MacroStepEditor::Request::Kind::Key) {
        const auto [delayType, fixedDelay] = work.ChosenDelay();
        changed = work.list.InsertKeySteps(request.beforeSelected, request.virtualKey, request.name,
                                           delayType == kDelayFixed ? fixedDelay : 0);
    } else if (request.kind == MacroStepEditor::Request::Kind::Delay) {
        const int selected = work.list.GetStepSel();
        const int target = selected < 0 ? static_cast<int>(work.list.GetSteps().size()) - 1
                           : request.beforeSelected ? selected - 1
                                                    : selected;
        changed = work.list.SetStepDelay(target, std::to_wstring(request.delay));
    }
    if (changed) {
        const int selected = work.list.GetStepSel();
        work.ShowSteps();
        steps->SetCurSel(selected);
        work.ReArmKeyFilter();
    }
    return Handled();
}

} // namespace Quillon

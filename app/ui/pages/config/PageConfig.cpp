// The configuration page: language, autorun, key profile reset, factory
// reset and the two update buttons.
#include "app/ui/pages/config/ConfigPage.h"

#include "app/base/AppPaths.h"
#include "app/base/AppSettings.h"
#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/platform/Autostart.h"
#include "app/session/KeyboardSession.h"
#include "app/session/SessionUpdates.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/layout/ConfigPageIds.h"
#include "app/ui/layout/LightPageIds.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainPages.h"
#include "app/ui/window/MainSessionView.h"
#include "app/ui/window/MainWindowState.h"
#include "app/update/UpdateTasks.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/core/Manager.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/device/UpgradeButton.h"

#include <array>
#include <filesystem>

namespace Quillon {

using namespace VellumUI;

namespace {

constexpr int kConfigKeyboardMode = 102;

// Question texts and captions of the page's message boxes.
constexpr int kTextKeyResetQuestion = 165, kTextKeyResetCaption = 166;
constexpr int kTextFactoryQuestion = 167, kTextFactoryCaption = 168;
constexpr int kTextNoSoftwareUpdate = 175, kTextSoftwareCaption = 156;
constexpr int kTextFirmwareAvailable = 176, kTextFirmwareNone = 177, kTextFirmwareCaption = 157;
// Without an answer from the update server the buttons do not claim that
// the software or firmware is current.
constexpr int kTextSoftwareUnknown = 178, kTextFirmwareUnknown = 179;
constexpr int kTextNoFirmwareTool = 1621;

// Every language the program may ship, named in its own language. The list
// offers those whose file ships beside the program.
struct LanguageName {
    int id;
    const wchar_t* name;
};
constexpr std::array<LanguageName, 3> kLanguageNames = {{
    {kLanguageEnglish, L"English"},
    {kLanguageChinese, L"简体中文"},
    {kLanguagePortugueseBrazil, L"Português brasileiro"},
}};

bool LanguageShips(int id) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(GetLanguageFilePath(id)), error);
}

// The program the autostart entry starts: the running binary.
std::wstring ProgramPath() {
    return GetProgramFolder() + L"quillon";
}

} // namespace

void ConfigPage::Build() {
    if (auto* keyboard = ControlAs<KeyboardCtrl>(ConfigPageId::kKeyboardPicture)) {
        keyboard->SetKeyboardCtrlMode(kConfigKeyboardMode);
    }
    FillLanguages();
    ReadAutorun();
    ReadLightingServer();
}

void ConfigPage::ReadLightingServer() {
    auto* box = ControlAs<CCheckButton>(ConfigPageId::kLightingServer);
    if (!box) {
        return;
    }
    LightingServerControl* server = m_dlg.GetSession().GetLightingServer();
    box->SetVisible(server != nullptr);
    box->SetCheck(server != nullptr && server->IsEnabled());
}

LRESULT ConfigPage::OnLightingServer(const ControlEvent&) {
    auto* box = ControlAs<CCheckButton>(ConfigPageId::kLightingServer);
    LightingServerControl* server = m_dlg.GetSession().GetLightingServer();
    if (box && server) {
        std::string reason;
        if (!server->SetEnabled(box->GetCheck(), reason)) {
            // It could not start (the port is taken, run as root): the log
            // says why; the box shows it off.
            box->SetCheck(false);
        }
    }
    return Handled();
}

void ConfigPage::RefreshTexts() {
    // The labels and buttons follow the layout rows; the language names are
    // each in their own language and stay.
    if (auto* combo = ControlAs<MComboBox>(ConfigPageId::kLanguage)) {
        combo->SelectData(static_cast<std::uint32_t>(GetCurrentLanguage()));
    }
}

void ConfigPage::FillLanguages() {
    auto* combo = ControlAs<MComboBox>(ConfigPageId::kLanguage);
    if (!combo) {
        return;
    }
    combo->DelAllItems();
    for (const LanguageName& language : kLanguageNames) {
        if (LanguageShips(language.id)) {
            combo->AddItem(language.name, static_cast<std::uint32_t>(language.id));
        }
    }
    combo->SelectData(static_cast<std::uint32_t>(GetCurrentLanguage()));
}

void ConfigPage::ReadAutorun() {
    if (auto* box = ControlAs<CCheckButton>(ConfigPageId::kAutorun)) {
        box->SetCheck(ReadAutostart(Manager::GetDeviceName()));
    }
}

void ConfigPage::ApplyAutorun() {
    auto* box = ControlAs<CCheckButton>(ConfigPageId::kAutorun);
    if (!box) {
        return;
    }
    // Failures are silent; the box keeps the user's choice.
    if (box->GetCheck()) {
        WriteAutostart(Manager::GetDeviceName(), ProgramPath());
    } else {
        DeleteAutostart(Manager::GetDeviceName());
    }
}

LRESULT ConfigPage::OnLanguage(const ControlEvent&) {
    auto* combo = ControlAs<MComboBox>(ConfigPageId::kLanguage);
    const int language = combo ? static_cast<int>(combo->GetCurData()) : 0;
    if (language == 0) {
        return Handled();
    }
    SetCurrentLanguage(language);
    WriteLanguageSetting(language);
    m_dlg.RefreshUIText();
    return Handled();
}

LRESULT ConfigPage::OnAutorun(const ControlEvent&) {
    ApplyAutorun();
    return Handled();
}

LRESULT ConfigPage::OnKeyReset(const ControlEvent&) {
    if (ShowMessageBox(LoadUIText(kTextKeyResetQuestion), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextKeyResetCaption),
                       kMessageBoxYesNo) == kMessageBoxAnswerCancel) {
        return Handled();
    }
    MainWindowState& state = m_dlg.GetState();
    KeyboardDB::Instance().DeleteProfileKeys(m_dlg.GetSession().GetKeyProfile());
    if (auto* sets = ControlAs<MComboBox>(LightPageId::kColourSetSelector)) {
        sets->SetCurSel(0);
    }
    state.pages.Get<KeyPage>().Refresh();
    return Handled();
}

LRESULT ConfigPage::OnFactoryReset(const ControlEvent&) {
    if (ShowMessageBox(LoadUIText(kTextFactoryQuestion), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextFactoryCaption),
                       kMessageBoxYesNo) == kMessageBoxAnswerCancel) {
        return Handled();
    }
    MainWindowState& state = m_dlg.GetState();
    WriteAppSetting(kSettingExitMode, L"0");
    // The language a first run would choose, which is always one that ships
    // (a system language without texts must not leave the old choice).
    const int language = ChooseFirstRunLanguage();
    if (auto* combo = ControlAs<MComboBox>(ConfigPageId::kLanguage)) {
        combo->SelectData(static_cast<std::uint32_t>(language));
    }
    if (auto* sets = ControlAs<MComboBox>(LightPageId::kColourSetSelector)) {
        sets->SetCurSel(0);
    }
    SetCurrentLanguage(language);
    WriteLanguageSetting(language);
    m_dlg.RefreshUIText();

    if (auto* box = ControlAs<CCheckButton>(ConfigPageId::kAutorun)) {
        box->SetCheck(false);
    }
    ApplyAutorun();

    const std::wstring keyboardName = m_dlg.GetSession().GetKeyboardName();
    if (keyboardName.empty()) {
        return Handled();
    }
    KeyboardDB& database = KeyboardDB::Instance();
    database.Close();
    database.DeleteDatabaseFile(GetDataFolder(), keyboardName);
    database.OpenForKeyboard(GetDataFolder(), keyboardName);
    state.sessionView->LoadKeyboardLayout(state.currentDeviceType);
    m_dlg.QueueTaskAndWait(kTaskFactoryReset);
    return Handled();
}

bool ConfigPage::ShowsUpdate(unsigned id) const {
    auto* button = ControlAs<UpgradeButton>(id);
    return button && button->GetUpgradeStatus() != 0;
}

const SessionUpdates* ConfigPage::Updates() const {
    return &m_dlg.GetSession().GetUpdates();
}

LRESULT ConfigPage::OnSoftwareUpdate(const ControlEvent&) {
    if (ShowsUpdate(ConfigPageId::kSoftwareUpdate)) {
        m_dlg.QueueTask(kTaskSoftwareUpdate);
        return Handled();
    }
    const SessionUpdates* updates = Updates();
    const bool answered = updates && updates->HasServerSoftwareVersion();
    ShowMessageBox(LoadUIText(answered ? kTextNoSoftwareUpdate : kTextSoftwareUnknown),
                   m_dlg.GetSafeHwnd(), LoadUIText(kTextSoftwareCaption), kMessageBoxOk);
    // The check at start got no answer: ask again, so that trying again
    // later finds out.
    if (updates && updates->DidSoftwareCheckFail()) {
        m_dlg.QueueTask(kTaskSoftwareVersion);
    }
    return Handled();
}

LRESULT ConfigPage::OnFirmwareUpdate(const ControlEvent&) {
    const bool available = ShowsUpdate(ConfigPageId::kFirmwareUpdate);
    const SessionUpdates* updates = Updates();
    const bool answered = updates && updates->HasServerFirmwareVersion();
    if (!available && !answered &&
        ShippedFirmwareTool(UpdateSourcesFrom(m_dlg.GetSession().GetDefinition())).empty()) {
        // Nothing to offer: no answer from the server and no tool here.
        ShowMessageBox(LoadUIText(kTextNoFirmwareTool), m_dlg.GetSafeHwnd(),
                       LoadUIText(kTextFirmwareCaption), kMessageBoxOk);
        return Handled();
    }
    const int text = available  ? kTextFirmwareAvailable
                     : answered ? kTextFirmwareNone
                                : kTextFirmwareUnknown;
    if (ShowMessageBox(LoadUIText(text), m_dlg.GetSafeHwnd(), LoadUIText(kTextFirmwareCaption),
                       kMessageBoxYesNo) != kMessageBoxAnswerCancel) {
        m_dlg.QueueTask(kTaskFirmwareDownload);
    }
    return Handled();
}

} // namespace Quillon

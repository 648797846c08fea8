// The main window's life: creation, OnInitDialog with the workers, the
// window messages, the busy dialog, the orderly stop and the exit sequence.
#include "app/base/AppSettings.h"
#include "app/base/SafetyNotice.h"
#include "app/base/UIText.h"
#include "app/device/HidDeviceManager.h"
#include "app/lighting/AudioCapture.h"
#include "app/platform/SingleInstance.h"
#include "app/services/Services.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/softkeys/SoftKeys.h"
#include "app/softkeys/VHidev.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/CUIMessageBox.h"
#include "app/ui/CloseWindowTipDlg.h"
#include "app/ui/KeyWorkers.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainWindowState.h"
#include "app/ui/MainWorkers.h"
#include "app/ui/UpdateWorkers.h"
#include "app/ui/WaitDlg.h"
#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/platform/Messages.h"

#include <cairo.h>
#include <cstdio>
#include <unistd.h>

namespace Quillon {

using namespace VellumUI;

namespace {

// Window style of the main window: a visible popup that clips its children
// and siblings.
constexpr std::uint32_t kMainWindowStyle = 0x96000000;
// Period of the controls' animation tick, milliseconds.
constexpr unsigned kAnimationTickMs = 10;
// The tray menu's texts.
constexpr int kTextTrayCloseBehaviour = 10;
constexpr int kTextTrayExit = 11;
// Media and browser keys (virtual-key codes 166 browser back to 183 launch
// application 2) that the macro recorder treats as media keys.
constexpr int kFirstMediaKey = 166;
constexpr int kLastMediaKey = 183;

// The window icon from the skin's program icon.
void SetWindowIconFromSkin(HWND hwnd) {
    ImagePtr icon = MRender::LoadImageFromFile(Manager::GetSkinPath(L"Quillon.ico"));
    Platform* platform = Platform::Current();
    if (!icon || !platform || hwnd == kNoWindow) {
        return;
    }
    // Pending drawing must reach the pixel buffer before its raw bytes go to the platform,
    // together with the width, height and stride.
    cairo_surface_flush(icon.get());
    platform->SetWindowIcon(
        hwnd, cairo_image_surface_get_data(icon.get()), cairo_image_surface_get_width(icon.get()),
        cairo_image_surface_get_height(icon.get()), cairo_image_surface_get_stride(icon.get()));
}

// The menu is built afresh on each call, so its labels follow the language in use. The right-click
// handler sets it again before it shows the menu.
std::vector<TrayMenuItem> TrayMenu() {
    return {{LoadUIText(kTextTrayCloseBehaviour), kTrayCommandCloseBehaviour},
            {LoadUIText(kTextTrayExit), kTrayCommandExit}};
}

// The driver check and the key filter. Without the virtual device no
// assignment can be carried out: the box says so and the program ends.
void StartKeyFilter(KeyboardDlg& dlg, MainWorkers& workers) {
    std::string message;
    // False means the virtual device is out of reach. The box is shown and _exit ends the process
    // at once, skipping destructors and the rest of OnInitDialog.
    if (!StartSoftKeys(workers, message)) {
        ShowMessageBox(L"InstallDriver Error!", dlg.GetSafeHwnd(), L"Install Driver",
                       kMessageBoxOk);
        ::_exit(0);
    }
    // A start that succeeds but carries a message is only logged to stderr.
    if (!message.empty()) {
        std::fprintf(stderr, "quillon: %s\n", message.c_str());
    }
}
} // namespace

// Several initialisers use members set up before them: services needs softKeyServices, and
// connection and protocol need hosts and runner. This only holds if MainWorkers declares its
// members in this order, because C++ initialises in declaration order.
MainWorkers::MainWorkers(KeyboardDlg& dlg)
    : softKeyServices(std::make_unique<SoftKeyServices>()),
      services(CreateDeviceServices(*softKeyServices,
                                    std::filesystem::path(Manager::GetProgramFolder()))),
      hosts(dlg, *this), runner(hosts, definition),
      connection(HidDeviceManager::Instance(), definition, hosts, runner),
      protocol(HidDeviceManager::Instance(), KeyboardDB::Instance(), definition, hosts),
      tray(CreateTrayIcon()),
      light(std::make_unique<LightWorkers>(dlg, *this, CreatePulseAudioService())) {
    // The back end is moved out of services, so it must not be reached through services
    // afterwards.
    HidDeviceManager::Instance().SetBackend(std::move(services.backend));
    runner.SetDevice(connection, protocol);
    VHidev::Instance().SetDevice(softKeyServices->device);
    // Without a filter no SoftKeys object is made, and StartSoftKeys later reports the missing
    // back end.
    if (softKeyServices->filter) {
        // Macros the filter triggers are not played here; they are posted to the runner.
        softKeys = std::make_unique<SoftKeys>(VHidev::Instance(), *softKeyServices->filter,
                                              [this](int macro_id) { runner.PostMacro(macro_id); });
    }
    updates = std::make_unique<UpdateWorkers>(dlg, *this);
    // A database moved aside, the keyboard given back: told once, in a box.
    SetSafetyNoticeSink([&dlg](const SafetyNotice& notice) {
        // A notice can come from any thread. It is copied into the closure and shown in a box on
        // the UI thread through PostToUi.
        dlg.PostToUi([&dlg, notice] {
            ShowMessageBox(SafetyNoticeText(notice, LoadUIText(notice.text)), dlg.GetSafeHwnd(),
                           LoadUIText(notice.caption), kMessageBoxOk);
        });
    });
}

MainWorkers::~MainWorkers() {
    // The sink is cleared first, so no notice raised during Stop posts work to a dialog that is
    // going away.
    SetSafetyNoticeSink({});
    Stop();
}

// Stop order: the filter gives the keyboard back, then the monitor, updates, runner, lighting and
// tray stop, and the HID devices close last. Only the filter and monitor steps keep flags, so a
// second call, as from the destructor after DestroyWindow, skips them and repeats the rest.
void MainWorkers::Stop() {
    StopSoftKeys(*this);
    if (monitorStarted && services.monitor) {
        services.monitor->Stop();
        monitorStarted = false;
    }
    // A check or download in progress would hold the runner up.
    if (updates) {
        updates->Stop();
    }
    runner.Stop();
    if (light) {
        light->Stop();
    }
    if (tray) {
        tray->Delete();
    }
    HidDeviceManager::Instance().CloseAll();
}

MainWindowState::MainWindowState(KeyboardDlg& dlg) : pages(dlg) {}

MainWindowState::~MainWindowState() = default;

bool KeyboardDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    UISize(GetCachedClientRect());

    m_state->workers = std::make_unique<MainWorkers>(*this);
    MainWorkers& workers = *m_state->workers;
    // This may end the process, so it runs before the tray item is added and before any
    // configuration is loaded.
    StartKeyFilter(*this, workers);
    TrayIconParams tray;
    tray.window = GetSafeHwnd();
    tray.iconPath = Manager::GetSkinPath(L"Quillon.ico");
    tray.tip = Manager::GetDeviceName();
    tray.menu = TrayMenu();
    workers.tray->Add(tray);
    SetWindowIconFromSkin(GetSafeHwnd());
    // Loads config.xml, the first model's layout and database, and starts
    // the device notifications.
    workers.hosts.LoadDeviceConfig();
    m_state->currentDeviceType = workers.definition.current_device_type;
    // Marks virtual-key codes 166 through 183, eighteen entries, as media keys with the value 1.
    for (int key = kFirstMediaKey; key <= kLastMediaKey; ++key) {
        m_state->mediaKeyMap[key] = 1;
    }
    RefreshUIText();
    // The profile list, and the key filter's table for the shown profile.
    m_state->pages.Get<KeyPage>().Reload();

    SetMTimer(kAnimationTickMs);
    workers.runner.Start();
    // The music level capture runs for the whole run.
    workers.light->StartAudioCapture();
    // The version check runs before the first connection.
    workers.runner.PostTask(kTaskSoftwareVersion);
    workers.runner.PostTask(kTaskFirstConnection);
    return true;
}

LRESULT KeyboardDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // A macro recording takes every key of the window.
        if (m_state->pages.Get<MacroPage>().OnWindowKey(msg, wParam, lParam)) {
            return 0;
        }
        break;
    case kMsgMacroPaste:
        m_state->pages.Get<MacroPage>().OnPasteCommand(lParam);
        return 0;
    case kMsgKeyMenu:
        m_state->pages.Get<KeyPage>().OnKeyMenuCommand(lParam);
        return 0;
    // Drains the work other threads queued through PostToUi.
    case kMsgRunPosted:
        RunPosted();
        return 0;
    case kMsgTrayCallback:
        OnTrayCallback(lParam);
        return 0;
    case WM_COMMAND:
        // ExitProgram ends with _exit, so the exit command never reaches the lines after it.
        if (wParam == kTrayCommandExit) {
            ExitProgram();
        }
        if (wParam == kTrayCommandCloseBehaviour) {
            ShowCloseBehaviourDialog();
            return 0;
        }
        break;
    case kMsgExitRequest:
        // Only a request carrying kExitRequestCode ends the program; any other value is swallowed
        // with 0.
        if (lParam == kExitRequestCode) {
            ExitProgram();
        }
        return 0;
    case kMsgSoftKeyAction:
        RunSoftKeyAction(*this, static_cast<int>(lParam));
        return 1;
    case kMsgRefreshTexts:
        // After the texts refresh, the message still goes on to MDialog.
        RefreshUIText();
        break;
    default:
        break;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

void KeyboardDlg::OnTrayCallback(LPARAM mouseMessage) {
    // A left click or a double click brings the window back. A right click first rebuilds the
    // menu, so its labels match the current language, and then shows it.
    if (mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_LBUTTONDBLCLK) {
        ShowNormalInFront();
    } else if (mouseMessage == WM_RBUTTONDOWN && m_state->workers) {
        m_state->workers->tray->SetMenu(TrayMenu());
        m_state->workers->tray->ShowMenu();
    }
}

void KeyboardDlg::ShowCloseBehaviourDialog() {
    // The other program windows are closed first, so the close dialog opens alone. Afterwards the
    // caption bar picks up the choice made in it.
    CloseProgramWindows();
    CloseWindowTipDlg dialog;
    dialog.ShowCloseDialog(GetSafeHwnd());
    m_state->pages.Get<CaptionBar>().RefreshCloseTip();
}

// Callable from any thread. The work joins the queue under postedLock, and the posted message
// wakes the UI thread to run it.
void KeyboardDlg::PostToUi(std::function<void()> work) {
    {
        std::lock_guard lock(m_state->postedLock);
        m_state->posted.push_back(std::move(work));
    }
    PostMessage(kMsgRunPosted, 0, 0);
}

// The lock is held only while one item is taken. The work runs unlocked, so it can post more work,
// and anything posted meanwhile runs in the same pass. A later message may find the queue empty
// and return at once.
void KeyboardDlg::RunPosted() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_state->postedLock);
            if (m_state->posted.empty()) {
                return;
            }
            work = std::move(m_state->posted.front());
            m_state->posted.pop_front();
        }
        work();
    }
}

// Before OnInitDialog creates the workers, the task is dropped.
void KeyboardDlg::QueueTask(int task) {
    if (m_state->workers) {
        m_state->workers->runner.PostTask(task);
    }
}

// A newer wait dialog replaces an older one, and the older one is asked to close. When ShowWaitDlg
// returns, the slot is cleared only if it still holds this dialog, so a later dialog that took
// over stays. Here the task is queued before the dialog is registered.
void KeyboardDlg::QueueTaskAndWait(int task) {
    QueueTask(task);
    auto dialog = std::make_shared<WaitDlg>();
    {
        std::lock_guard lock(m_state->waitLock);
        if (m_state->waitDlg) {
            m_state->waitDlg->RequestClose();
        }
        m_state->waitDlg = dialog;
    }
    dialog->ShowWaitDlg(GetSafeHwnd());
    std::lock_guard lock(m_state->waitLock);
    if (m_state->waitDlg == dialog) {
        m_state->waitDlg.reset();
    }
}

// Here the dialog is registered before any task is queued, so a CloseWaitDialog from a task that
// finishes quickly still reaches it.
void KeyboardDlg::QueueTasksAndWait(std::span<const int> tasks) {
    auto dialog = std::make_shared<WaitDlg>();
    {
        std::lock_guard lock(m_state->waitLock);
        if (m_state->waitDlg) {
            m_state->waitDlg->RequestClose();
        }
        m_state->waitDlg = dialog;
    }
    for (int task : tasks) {
        QueueTask(task);
    }
    dialog->ShowWaitDlg(GetSafeHwnd());
    std::lock_guard lock(m_state->waitLock);
    if (m_state->waitDlg == dialog) {
        m_state->waitDlg.reset();
    }
}

// This only asks the dialog to close; the code waiting in ShowWaitDlg clears the slot.
void KeyboardDlg::CloseWaitDialog() {
    std::lock_guard lock(m_state->waitLock);
    if (m_state->waitDlg) {
        m_state->waitDlg->RequestClose();
    }
}

// Looks up VellumClient windows by title. Those in kClosed get WM_CLOSE posted with their
// parameter, and the tip and combo windows are only hidden.
void KeyboardDlg::CloseProgramWindows() {
    Platform* platform = Platform::Current();
    if (!platform) {
        return;
    }
    struct Target {
        const wchar_t* title;
        WPARAM closeParam;
    };
    // The message box closes as if answered with its second button.
    constexpr Target kClosed[] = {{L"CloseWindowTipDlg", 0},
                                  {L"CustomKeyDlg", 0},
                                  {L"MessageBox", 2},
                                  {L"WaitDlg", 0},
                                  {L"Menu Window", 0}};
    for (const Target& target : kClosed) {
        if (HWND hwnd = platform->FindWindow(L"VellumClient", target.title); hwnd != kNoWindow) {
            platform->PostMessage(hwnd, WM_CLOSE, target.closeParam, 0);
        }
    }
    for (const wchar_t* title : {L"KeyboardTip Window", L"ComboWnd"}) {
        if (HWND hwnd = platform->FindWindow(L"VellumClient", title); hwnd != kNoWindow) {
            platform->ShowWindow(hwnd, SW_HIDE);
        }
    }
}

// Audio capture stops before the workers' Stop, which then also stops lighting.
bool KeyboardDlg::DestroyWindow() {
    if (m_state->workers) {
        m_state->workers->light->StopAudioCapture();
    }
    if (m_state->workers) {
        m_state->workers->Stop();
    }
    return MWindow::DestroyWindow();
}

// Undoes only what reaches outside the process. The capture stops, and the virtual keys are
// released before the filter gives the keyboard back, so the virtual device holds no key. Then the
// tray item is deleted and the single-instance socket file is removed.
void KeyboardDlg::ExitProgram() {
    if (m_state->workers) {
        m_state->workers->light->StopAudioCapture();
    }
    if (m_state->workers) {
        ReleaseVirtualKeys(*m_state->workers);
        StopSoftKeys(*m_state->workers);
    }
    if (m_state->workers && m_state->workers->tray) {
        m_state->workers->tray->Delete();
    }
    // No teardown on this path: the process ends here.
    SingleInstance::RemoveSocketFile();
    ::_exit(0);
}

bool KeyboardDlg::CreateMainWindow() {
    const Rect rect{0, 0, kWidth, kHeight};
    // The window is made at the origin with the fixed size, then centred.
    if (Create(kNoWindow, Manager::GetDeviceName(), kMainWindowStyle, 0, rect) == kNoWindow) {
        return false;
    }
    CenterWindow();
    return true;
}

// Returns 1 both when creation fails and after the modal loop ends. onReady runs after creation
// and before the window is shown.
int KeyboardDlg::Run(const MainWindowReady& onReady) {
    if (!CreateMainWindow()) {
        return 1;
    }
    if (onReady) {
        onReady(*this);
    }
    ShowModal(SW_SHOW);
    return 1;
}

// The control kinds are registered and the device name is set before the dialog exists, because
// CreateMainWindow takes its title from Manager::GetDeviceName.
int RunKeyboardDlg(const std::wstring& deviceName, const MainWindowReady& onReady) {
    RegisterStandardControls();
    RegisterDeviceControls();
    Manager::SetDeviceName(deviceName);
    KeyboardDlg dlg;
    return dlg.Run(onReady);
}

} // namespace Quillon

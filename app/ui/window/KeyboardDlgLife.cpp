// The main window's life: creation, OnInitDialog with the session, the
// window messages, the busy dialog, the orderly stop and the exit sequence.
#include "app/base/AppSettings.h"
#include "app/base/SafetyNotice.h"
#include "app/base/UIText.h"
#include "app/base/UITextIds.h"
#include "app/platform/SingleInstance.h"
#include "app/platform/TrayIcon.h"
#include "app/session/KeyboardSession.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/dialogs/CloseWindowTipDlg.h"
#include "app/ui/dialogs/WaitDlg.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainSessionView.h"
#include "app/ui/window/MainWindowState.h"
#include "app/ui/window/SoftKeyActions.h"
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
    cairo_surface_flush(icon.get());
    platform->SetWindowIcon(
        hwnd, cairo_image_surface_get_data(icon.get()), cairo_image_surface_get_width(icon.get()),
        cairo_image_surface_get_height(icon.get()), cairo_image_surface_get_stride(icon.get()));
}

// After the panic chord or a stall the menu offers the assignments back.
std::vector<TrayMenuItem> TrayMenu(const KeyboardSession& session) {
    std::vector<TrayMenuItem> menu;
    if (session.IsKeyboardReleased()) {
        menu.push_back({LoadUIText(kTextTrayResumeKeys), kTrayCommandResumeKeys});
    }
    menu.push_back({LoadUIText(kTextTrayCloseBehaviour), kTrayCommandCloseBehaviour});
    menu.push_back({LoadUIText(kTextTrayExit), kTrayCommandExit});
    return menu;
}

// The driver check and the key filter. Without the virtual device no
// assignment can be carried out: the box says so and the program ends.
void StartKeyFilter(KeyboardDlg& dlg, KeyboardSession& session) {
    std::string message;
    if (!session.StartKeyFilter(message)) {
        ShowMessageBox(L"InstallDriver Error!", dlg.GetSafeHwnd(), L"Install Driver",
                       kMessageBoxOk);
        ::_exit(0);
    }
    if (!message.empty()) {
        std::fprintf(stderr, "quillon: %s\n", message.c_str());
    }
}
} // namespace

MainWindowState::MainWindowState(KeyboardDlg& dlg, KeyboardSession& session)
    : pages(dlg), tray(CreateTrayIcon()),
      sessionView(std::make_unique<MainSessionView>(dlg, session)) {}

MainWindowState::~MainWindowState() = default;

bool KeyboardDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    UISize(GetCachedClientRect());

    // A database moved aside, the keyboard given back: told once, in a box.
    SetSafetyNoticeSink([this](const SafetyNotice& notice) {
        PostToUi([this, notice] {
            RefreshTrayMenu(); // a release offers the assignments back
            ShowMessageBox(SafetyNoticeText(notice, LoadUIText(notice.text)), GetSafeHwnd(),
                           LoadUIText(notice.caption), kMessageBoxOk);
        });
    });
    StartKeyFilter(*this, m_session);
    TrayIconParams tray;
    tray.window = GetSafeHwnd();
    tray.iconPath = Manager::GetSkinPath(L"Quillon.ico");
    tray.tip = Manager::GetDeviceName();
    tray.menu = TrayMenu(m_session);
    m_state->tray->Add(tray);
    SetWindowIconFromSkin(GetSafeHwnd());
    // The live colours are seen while the window is.
    const HWND hwnd = GetSafeHwnd();
    m_session.SetViewerCheck([hwnd] {
        Platform* platform = Platform::Current();
        return hwnd != kNoWindow && platform && platform->IsWindowVisible(hwnd);
    });
    // Loads config.xml, the first model's layout and database, and starts
    // the device notifications.
    m_state->sessionView->LoadDeviceConfig();
    m_state->currentDeviceType = m_session.GetCurrentDeviceType();
    for (int key = kFirstMediaKey; key <= kLastMediaKey; ++key) {
        m_state->mediaKeyMap[key] = 1;
    }
    RefreshUIText();
    // The profile list, and the key filter's table for the shown profile.
    m_state->pages.Get<KeyPage>().Reload();

    SetMTimer(kAnimationTickMs);
    // The runner and the level capture; the version check and the first
    // connection.
    m_session.Start();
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
    case kMsgTrayCallback:
        OnTrayCallback(lParam);
        return 0;
    case WM_COMMAND:
        if (wParam == kTrayCommandExit) {
            ExitProgram();
        }
        if (wParam == kTrayCommandCloseBehaviour) {
            ShowCloseBehaviourDialog();
            return 0;
        }
        if (wParam == kTrayCommandResumeKeys) {
            m_session.ResumeKeyboard();
            RefreshTrayMenu();
            return 0;
        }
        break;
    case kMsgExitRequest:
        if (lParam == kExitRequestCode) {
            ExitProgram();
        }
        return 0;
    case kMsgSoftKeyAction:
        RunSoftKeyAction(*this, static_cast<int>(lParam));
        return 1;
    case kMsgRefreshTexts:
        RefreshUIText();
        break;
    default:
        break;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

void KeyboardDlg::OnTrayCallback(LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_LBUTTONDBLCLK) {
        ShowNormalInFront();
    } else if (mouseMessage == WM_RBUTTONDOWN && m_state->tray) {
        RefreshTrayMenu();
        m_state->tray->ShowMenu();
    }
}

void KeyboardDlg::RefreshTrayMenu() {
    if (m_state->tray) {
        m_state->tray->SetMenu(TrayMenu(m_session));
    }
}

void KeyboardDlg::ShowCloseBehaviourDialog() {
    CloseProgramWindows();
    CloseWindowTipDlg dialog;
    dialog.ShowCloseDialog(GetSafeHwnd());
    m_state->pages.Get<CaptionBar>().RefreshCloseTip();
}

void KeyboardDlg::PostToUi(std::function<void()> work) {
    if (Platform* platform = Platform::Current()) {
        platform->PostTask(std::move(work));
    }
}

void KeyboardDlg::QueueTask(int task) {
    m_session.PostTask(task);
}

void KeyboardDlg::QueueTasksAndWait(std::span<const int> tasks) {
    // Without a keyboard the runner drops device writes at its connection
    // gate, and nothing would ever close the dialog.
    if (!m_session.IsConnected()) {
        for (int task : tasks) {
            QueueTask(task);
        }
        return;
    }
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

void KeyboardDlg::CloseWaitDialog() {
    std::lock_guard lock(m_state->waitLock);
    if (m_state->waitDlg) {
        m_state->waitDlg->RequestClose();
    }
}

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

bool KeyboardDlg::DestroyWindow() {
    SetSafetyNoticeSink({});
    m_session.Stop();
    if (m_state->tray) {
        m_state->tray->Delete();
    }
    return MWindow::DestroyWindow();
}

void KeyboardDlg::ExitProgram() {
    m_session.ReleaseForExit();
    if (m_state->tray) {
        m_state->tray->Delete();
    }
    // No teardown on this path: the process ends here.
    SingleInstance::RemoveSocketFile();
    ::_exit(0);
}

bool KeyboardDlg::CreateMainWindow() {
    const Rect rect{0, 0, kWidth, kHeight};
    if (Create(kNoWindow, Manager::GetDeviceName(), kMainWindowStyle, 0, rect) == kNoWindow) {
        return false;
    }
    CenterWindow();
    return true;
}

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

std::function<void(std::function<void()>)> WindowSystemPoster() {
    return [](std::function<void()> task) {
        if (Platform* platform = Platform::Current()) {
            platform->PostTask(std::move(task));
        }
    };
}

int RunKeyboardDlg(KeyboardSession& session, const std::wstring& deviceName,
                   const MainWindowReady& onReady) {
    RegisterStandardControls();
    RegisterDeviceControls();
    Manager::SetDeviceName(deviceName);
    KeyboardDlg dlg(session);
    return dlg.Run(onReady);
}

} // namespace Quillon

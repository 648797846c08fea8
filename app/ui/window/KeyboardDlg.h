// The main window and the program's one controller. It builds the caption,
// the tab bar and the five pages from the layout tables (MainLayout.h),
// routes every control notification through the routing table
// (MainRoutes.h) to the page that owns it, and answers the window messages
// that come from the tray icon and the program's own threads. The keyboard
// itself is the session's (app/session): the window shows what the session
// tells it and asks it for changes.
//
// Ownership: the program entry owns the window for the whole run (see
// RunKeyboardDlg) and the session it is given, which outlives it. The
// toolkit owns every control; the window keeps plain pointers to them that
// live as long as the window's controls do.
//
// Threads: everything runs on the UI thread except the members marked "any
// thread", which only post to the window.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/platform/TrayIcon.h"
#include "toolkit/core/MDialog.h"

namespace Quillon {

class KeyboardDlg;
class KeyboardSession;
class MainWindowState;

// Called on the UI thread once the main window has finished OnInitDialog,
// before its modal loop runs; the program entry uses it to let a second
// start reach the window (KeyboardDlg::PostShowNormalInFront).
using MainWindowReady = std::function<void(KeyboardDlg&)>;

class KeyboardDlg : public VellumUI::MDialog {
public:
    // Client size of the main window.
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Messages the window answers from outside and from its own threads.
    static constexpr VellumUI::UINT kMsgSoftKeyAction = 1092;
    static constexpr VellumUI::UINT kMsgTrayCallback = kTrayCallbackMessage;
    static constexpr VellumUI::UINT kMsgExitRequest = 1691;
    static constexpr VellumUI::LPARAM kExitRequestCode = 610;
    static constexpr VellumUI::UINT kMsgRefreshTexts = 2022;
    // The macro list menu's paste command.
    static constexpr VellumUI::UINT kMsgMacroPaste = 1827;
    // The key menu's commands (lParam: the item id).
    static constexpr VellumUI::UINT kMsgKeyMenu = 1825;
    // Tray icon identifier and the tray menu's commands (TrayIcon.h).
    static constexpr VellumUI::WPARAM kTrayIconId = Quillon::kTrayIconId;
    static constexpr VellumUI::WPARAM kTrayCommandExit = Quillon::kTrayCommandExit;
    static constexpr VellumUI::WPARAM kTrayCommandCloseBehaviour =
        Quillon::kTrayCommandCloseBehaviour;
    static constexpr VellumUI::WPARAM kTrayCommandResumeKeys = Quillon::kTrayCommandResumeKeys;

    explicit KeyboardDlg(KeyboardSession& session);
    ~KeyboardDlg() override;

    // Creates the window (titled with the device name, 1280 x 720, centred,
    // undecorated), hands it to `onReady` and runs it modally until the
    // window is destroyed. Returns 1 then; the exit sequence never returns.
    int Run(const MainWindowReady& onReady = {});
    // The first half of Run: creates and centres the window (InitUI and
    // OnInitDialog run) without entering the modal loop. False on failure.
    bool CreateMainWindow();

    // Shows the window normally and in front, also when it is hidden in the
    // tray or minimised. UI thread.
    void ShowNormalInFront();
    // The same from any thread: posts the tray's left-click message to the
    // window, whose handler does exactly that.
    void PostShowNormalInFront();

    // The one exit sequence of every quit path (close button in exit mode,
    // tray menu, message 1691 with 610): releases every key of the virtual
    // device, stops the key filter, removes the tray icon and ends the
    // process with exit code 0 at once, without teardown.
    [[noreturn]] void ExitProgram();

    // Orderly stop of the session (device monitor, task runner, open
    // devices) and the tray icon, then the toolkit's DestroyWindow.
    bool DestroyWindow();

    // MDialog.
    VellumUI::LRESULT OnWindowMessage(VellumUI::UINT msg, VellumUI::WPARAM wParam,
                                      VellumUI::LPARAM lParam) override;
    bool OnInitDialog() override;
    void InitUI(const VellumUI::Rect& client) override;
    void UISize(const VellumUI::Rect& client) override;
    VellumUI::LRESULT OnMessage(unsigned id, unsigned code, VellumUI::WPARAM wParam,
                                VellumUI::LPARAM lParam) override;
    VellumUI::LRESULT OnLButtonDown(VellumUI::WPARAM flags, VellumUI::Point p) override;
    VellumUI::LRESULT OnTimer(VellumUI::WPARAM) override { return 0; }

    // Re-applies every user-visible text (after a language change, a factory
    // reset and on message 2022).
    void RefreshUIText();
    // Reloads the macro, key and light pages from the database.
    void RefreshPages();

    // Any thread: runs `work` on the UI thread, in the order of posting
    // (the platform's task queue).
    void PostToUi(std::function<void()> work);

    // Queues device tasks for the task runner and shows the busy dialog
    // until the runner closes it; the dialog exists before they are queued,
    // so one that ends at once still closes it. Without a connected keyboard
    // the tasks are queued with no dialog (the runner drops them).
    void QueueTaskAndWait(int task) { QueueTasksAndWait({&task, 1}); }
    void QueueTasksAndWait(std::span<const int> tasks);
    void QueueTask(int task);
    // Any thread: closes the busy dialog when one is shown.
    void CloseWaitDialog();
    // Closes the program's own secondary windows and hides its pop-ups.
    void CloseProgramWindows();

    // The controller's state and the pages; valid from construction on.
    MainWindowState& GetState() { return *m_state; }
    KeyboardSession& GetSession() { return m_session; }

private:
    void OnTrayCallback(VellumUI::LPARAM mouseMessage);
    void ShowCloseBehaviourDialog();
    void RefreshTrayMenu();

    KeyboardSession& m_session;
    std::unique_ptr<MainWindowState> m_state;
};

// Hands a session's news to the UI thread through the window system's task
// queue (what the program and the window tests make sessions with).
std::function<void(std::function<void()>)> WindowSystemPoster();

// The program entry's one call: builds the main window for the installation
// named `deviceName` (already handed to the toolkit) over `session` and
// runs it modally. Expects the device name, the language and the folders to
// be settled. Returns 1 when the modal loop ends; the quit paths end the
// process through KeyboardDlg::ExitProgram with exit code 0 and do not
// return here.
int RunKeyboardDlg(KeyboardSession& session, const std::wstring& deviceName,
                   const MainWindowReady& onReady = {});

} // namespace Quillon

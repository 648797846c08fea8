// The busy indicator shown while the task runner talks to the keyboard: a
// small dark borderless window with the animated "loading.gif", topmost and
// draggable, modal over the main window. The page handlers show it right
// after queuing a device task; the task runner ends it when the task is
// done.
//
// Threads: ShowWaitDlg and everything else on the UI thread; RequestClose
// from any thread. A close requested before the window exists is kept, so
// a task that finishes before the dialog is up cannot leave it open.
#pragma once

#include "toolkit/core/MDialog.h"

#include <mutex>

namespace Quillon {

class WaitDlg : public VellumUI::MDialog {
public:
    static constexpr const wchar_t* kTitle = L"WaitDlg";
    static constexpr int kSize = 102;
    static constexpr unsigned kPictureId = 30;
    // The background colour, 0x00BBGGRR.
    static constexpr std::uint32_t kBackColour = 0x333333;
    // Period of the animation tick, milliseconds.
    static constexpr unsigned kTickMs = 10;

    // Creates the dialog centred on `parent`'s window rectangle and runs it
    // modally until it is closed; the toolkit's close result.
    unsigned ShowWaitDlg(VellumUI::HWND parent);
    // Any thread: ends the modal loop (now, or as soon as the window exists).
    void RequestClose();
    bool IsCloseRequested() const;

    bool OnInitDialog() override;
    void InitUI(const VellumUI::Rect& client) override;
    void UISize(const VellumUI::Rect&) override {}
    VellumUI::LRESULT OnMessage(unsigned, unsigned, VellumUI::WPARAM, VellumUI::LPARAM) override {
        return 0;
    }
    VellumUI::LRESULT OnDestroy() override { return 0; }
    // The window's own close (the window manager's, Alt+F4) is ignored: the
    // user cannot take the indicator away while the keyboard is being
    // written. The program's WM_CLOSE still ends it.
    VellumUI::LRESULT OnWindowMessage(VellumUI::UINT msg, VellumUI::WPARAM wParam,
                                      VellumUI::LPARAM lParam) override;

private:
    mutable std::mutex m_closeLock;
    bool m_closeRequested = false;
};

} // namespace Quillon

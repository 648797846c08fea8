// A drop-down window: a borderless tool window with its own PaintManager and
// controls, opened over its owner (the combo box's list is one). It closes
// itself when it loses activation (and has not got it back by the time the
// close comes up: X11 without a window manager takes the focus away and
// gives it straight back around a grab), on a close request (WM_USERCLOSE
// or CloseWindow) and on a press outside it; closing destroys the window. The
// object itself belongs to its creator, which deletes it (its destructor
// destroys a window that is still open).
//
// While shown it holds the mouse capture, so that a press anywhere outside
// reaches it and closes it without any notification. UI thread only.
#pragma once

#include "toolkit/core/MDialog.h"

namespace VellumUI {

class MPopupWnd : public MDialog {
public:
    explicit MPopupWnd(MObject* parent = nullptr) : m_parent(parent) {}
    ~MPopupWnd() override;

    // MObject.
    std::wstring GetClassNameW() const override { return L"MPopupWnd"; }
    std::wstring GetWindowClassName() const override { return L"VellumPopup"; }

    MObject* GetParent() const { return m_parent; }
    void SetParent(MObject* parent) { m_parent = parent; }

    // Creates the window hidden at `rect` (screen), owned by `owner`, and
    // builds it (InitUI with the client rect). True when the window exists.
    bool Create(HWND owner, const Rect& rect, const std::wstring& name = L"Popup Window");
    // Shows (and activates) the window and takes the mouse capture.
    bool ShowWindow(int cmd) override;

    // Reports to the parent as a control with id 0: a parent control's
    // OnMessage, any other parent's OnBaseMessage. 0 without a parent.
    LRESULT SendMessageToParent(unsigned code, WPARAM wParam, LPARAM lParam);
    void SetScrollResID(unsigned vertical, unsigned horizontal) {
        m_manager.SetScrollResID(vertical, horizontal);
    }
    // Asks the window to close (posted, so a handler on the stack finishes
    // first).
    virtual void CloseWindow();

    // MWindow / MDialog.
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    LRESULT OnNcActivate(bool active) override;
    LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam) override;

protected:
    // The window style every popup gets: a borderless tool window.
    static constexpr std::uint32_t kPopupStyle = WS_POPUP;
    static constexpr std::uint32_t kPopupExStyle = WS_EX_TOOLWINDOW;

    // True for a button press outside the client area (captured presses
    // arrive in client coordinates).
    bool IsPressOutside(UINT msg, LPARAM lParam) const;
    void TakeCapture();

    // lParam of the close request a deactivation posts.
    static constexpr LPARAM kDeactivated = 0x4E4143; // "NAC"

    MObject* m_parent;
    bool m_closing = false;
};

} // namespace VellumUI

// The custom key dialog: gives one key of one profile a recorded macro
// (mode 3) or one of the fifteen built-in shortcuts (mode 7). The value list
// offers the macros of the database or the shortcuts; Apply stores the
// choice and closes with IDOK, except that a macro without key steps (or no
// macro at all) is refused with a message and the dialog stays open. The
// close button and Escape close it with nothing stored.
//
// Owned by whoever opens it, for as long as it runs. UI thread only.
#pragma once

#include "toolkit/core/MDialog.h"

namespace Quillon {

class CustomKeyDlg : public VellumUI::MDialog {
public:
    // The window's title, by which the program finds an open dialog.
    static constexpr const wchar_t* kTitle = L"CustomKeyDlg";
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 360;
    // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
    static constexpr std::uint32_t kStyle = 0x96000000;

    // Modes: the assignment kind the dialog edits.
    static constexpr int kModeMacro = 3;
    static constexpr int kModeShortcut = 7;

    // Control ids.
    static constexpr unsigned kBackId = 30;
    static constexpr unsigned kTitleId = 31;
    static constexpr unsigned kCloseId = 32;
    static constexpr unsigned kKeyBandId = 33;
    static constexpr unsigned kKeyLabelId = 34;
    static constexpr unsigned kKindLabelId = 35;
    static constexpr unsigned kKindId = 36;
    static constexpr unsigned kValueId = 37;
    static constexpr unsigned kTextEditId = 38;
    static constexpr unsigned kShiftId = 39;
    static constexpr unsigned kCtrlId = 40;
    static constexpr unsigned kWinId = 41;
    static constexpr unsigned kAltId = 42;
    static constexpr unsigned kBrowseId = 43;
    static constexpr unsigned kApplyId = 44;

    CustomKeyDlg(int keyCode, int profile, int mode);

    // Creates the dialog over `parent`, centres it on the parent and runs
    // it modally. IDOK once a choice was stored; IDCANCEL (or 0) otherwise.
    unsigned ShowCustomKeyDialog(VellumUI::HWND parent);
    // Where control `id` sits in the client area; empty for an unknown id.
    static VellumUI::Rect GetControlRect(unsigned id);
    // Stores the selected value for the key (the Apply button); false, with
    // the refusal box, for a macro that has no key steps.
    bool Apply();

    void InitUI(const VellumUI::Rect& client) override;
    void UISize(const VellumUI::Rect&) override {}
    VellumUI::LRESULT OnMessage(unsigned id, unsigned code, VellumUI::WPARAM wParam,
                                VellumUI::LPARAM lParam) override;
    VellumUI::LRESULT OnKeyDown(VellumUI::WPARAM key, VellumUI::LPARAM lParam) override;

private:
    void FillValues();

    int m_keyCode;
    int m_profile;
    int m_mode;
};

// Opens the dialog for `keyCode` of `profile` over `parent`; true when a
// choice was stored (the caller refreshes the key page and re-arms the key
// filter), false when it was closed.
bool RunCustomKeyDialog(VellumUI::HWND parent, int keyCode, int profile, int mode);

} // namespace Quillon

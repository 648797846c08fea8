// The tray icon that stands for the program while its window is hidden.
// The icon reports to the main window with the same messages the controller
// has always answered:
//   - a left click or double click posts the callback message (1690) with
//     wParam = the icon id (109) and lParam = WM_LBUTTONDOWN / WM_LBUTTONDBLCLK;
//   - a right click posts the callback message with lParam = WM_RBUTTONDOWN;
//     the controller answers with ShowMenu();
//   - choosing a menu item posts WM_COMMAND with wParam = the item's command
//     (200 close behaviour, 100 exit) and lParam = 0.
//
// Back ends, chosen at run time by CreateTrayIcon:
//   - StatusNotifierItem (libayatana-appindicator3) where a StatusNotifier
//     host runs on the session bus. Its host shows the menu itself, so no
//     WM_RBUTTONDOWN comes from it; a middle click (the host's secondary
//     activation) posts WM_LBUTTONDOWN, and the menu starts with an item named
//     like the tip that posts WM_LBUTTONDOWN too, because many hosts open the
//     menu on a left click.
//   - XEmbed GtkStatusIcon on an X display without such a host.
//   - none: nothing is shown and nothing fails (Wayland without a host,
//     headless runs). Add still succeeds and the icon counts as added, so
//     the add/delete bookkeeping is the same everywhere.
//
// Threads: every operation on the UI thread (GTK's thread); the messages are
// posted through the toolkit's platform.
#pragma once

#include "toolkit/platform/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillon {

// The numbers the controller dispatches on.
inline constexpr VellumUI::UINT kTrayCallbackMessage = 1690;
inline constexpr VellumUI::UINT kTrayIconId = 109;
inline constexpr unsigned kTrayCommandExit = 100;
inline constexpr unsigned kTrayCommandCloseBehaviour = 200;
inline constexpr unsigned kTrayCommandResumeKeys = 300;
// The longest tip the icon shows, in characters.
inline constexpr std::size_t kTrayTipMaxLength = 127;

struct TrayMenuItem {
    std::wstring text;
    unsigned command = 0;
};

struct TrayIconParams {
    VellumUI::HWND window = VellumUI::kNoWindow; // receives every message
    VellumUI::UINT id = kTrayIconId;
    VellumUI::UINT callbackMessage = kTrayCallbackMessage;
    std::wstring iconPath; // an image file (the skin's "Quillon.ico")
    std::wstring tip;      // cut to kTrayTipMaxLength characters
    std::vector<TrayMenuItem> menu;
};

enum class TrayBackend { Auto, StatusNotifier, StatusIcon, None };

class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Shows the icon. False when the back end could not make it (the icon
    // then counts as not added). Adding an added icon replaces its settings.
    virtual bool Add(const TrayIconParams& params) = 0;
    // Removes the icon; nothing when it is not added.
    virtual void Delete() = 0;
    virtual bool IsAdded() const = 0;
    virtual void SetTip(const std::wstring& tip) = 0;
    // Replaces the menu's items (texts are re-applied on a language change).
    virtual void SetMenu(const std::vector<TrayMenuItem>& items) = 0;
    // Pops the menu up at the pointer: the answer to WM_RBUTTONDOWN.
    virtual void ShowMenu() = 0;
    // "statusnotifier", "statusicon" or "none".
    virtual const char* GetBackendName() const = 0;
    virtual std::wstring GetTip() const = 0;
};

// Auto picks as described above. QUILLON_TRAY=statusnotifier|statusicon|none
// in the environment overrides Auto. A back end that cannot work here (no
// display, no host) gives the none back end.
std::unique_ptr<TrayIcon> CreateTrayIcon(TrayBackend backend = TrayBackend::Auto);

} // namespace Quillon

/*
 * Carries out one stored software action for the main window. The plan is read from the keyboard
 * database for the row and then run against a host built for the call only. That host hands the
 * runner a desktop launcher, a clipboard that writes through the current platform, key output on
 * the virtual device singleton, and a profile switch that shows the profile on the key page.
 */
#include "app/ui/window/SoftKeyActions.h"

#include "app/keys/MacroPlayback.h"
#include "app/keys/SoftwareActions.h"
#include "app/session/KeyboardSession.h"
#include "app/softkeys/VHidev.h"
#include "app/softkeys/VirtualKeyOutput.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainPages.h"
#include "app/ui/window/MainWindowState.h"
#include "toolkit/platform/Platform.h"

namespace Quillon {

namespace {

class PlatformClipboard final : public ClipboardPort {
public:
    bool SetText(const std::wstring& text) override {
        VellumUI::Platform* platform = VellumUI::Platform::Current();
        // Reports failure when no platform is current instead of dereferencing null.
        return platform != nullptr && platform->SetClipboardText(text);
    }
};

class WindowActionHost final : public SoftwareActionHost {
public:
    explicit WindowActionHost(KeyboardDlg& dlg) : m_dlg(dlg) {}
    ProgramLauncher& GetLauncher() override { return m_launcher; }
    ClipboardPort& GetClipboard() override { return m_clipboard; }
    MacroOutput& GetKeyOutput() override { return m_output; }
    void SwitchKeyProfile(int profile) override {
        m_dlg.GetState().pages.Get<KeyPage>().ShowProfile(profile);
    }

private:
    KeyboardDlg& m_dlg;
    DesktopLauncher m_launcher;
    PlatformClipboard m_clipboard;
    // The output is bound to the process-wide virtual device, so every host built here types
    // through the same device.
    VirtualKeyOutput m_output{VHidev::Instance()};
};

} // namespace

void RunSoftKeyAction(KeyboardDlg& dlg, int other_id) {
    // The host holds a reference to dlg, so it lives only on this stack frame and never outlives
    // the call.
    WindowActionHost host(dlg);
    RunSoftwareAction(PlanSoftwareAction(KeyboardDB::Instance(), other_id), host);
}

} // namespace Quillon

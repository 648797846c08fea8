/*
 * Connects the software key filter, the virtual device and the software actions to the main
 * window's workers. StartSoftKeys must run first: it checks the back end, installs the driver and
 * records in softKeysStarted whether the filter opened. ReloadKeyFilter and StopSoftKeys act only
 * while that flag is set. Macros and actions reach the outside through small adapters:
 * VirtualKeyOutput sends through the VHidev singleton, and PlatformClipboard copies through the
 * current platform. WindowActionHost lends the dialog's key page for profile switches.
 */
#include "app/ui/KeyWorkers.h"

#include "app/keys/MacroPlayback.h"
#include "app/keys/SoftwareActions.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/softkeys/SoftKeys.h"
#include "app/softkeys/VHidev.h"
#include "app/storage/KeyboardDB.h"
#include "app/ui/KeyboardDlg.h"
#include "app/ui/MainPages.h"
#include "app/ui/MainWindowState.h"
#include "app/ui/MainWorkers.h"
#include "toolkit/platform/Platform.h"

namespace Quillon {

namespace {

// Macro playback and typed texts through the process's virtual device.
class VirtualKeyOutput final : public MacroOutput {
public:
    void SendKey(int usage, bool pressed) override {
        VHidev::Instance().SendUsage(kUsageKeyboard, usage, pressed);
    }
    void SendConsumerKey(int code, bool pressed) override {
        VHidev::Instance().SendConsumerKey(code, pressed);
    }
    void ReleaseAll() override { VHidev::Instance().ReleaseAll(); }
    // A pause between macro steps blocks the calling thread for the whole time.
    void Pause(int ms) override { SystemClock().SleepMs(ms); }
};

class PlatformClipboard final : public ClipboardPort {
public:
    bool SetText(const std::wstring& text) override {
        VellumUI::Platform* platform = VellumUI::Platform::Current();
        // With no current platform the copy simply reports failure.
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
    VirtualKeyOutput m_output;
};

} // namespace

bool StartSoftKeys(MainWorkers& workers, std::string& message) {
    if (!workers.softKeyServices) {
        message = "no software key back end";
        return false;
    }
    SoftKeyServices& services = *workers.softKeyServices;
    // The driver, the filter and the SoftKeys object built on it must all exist; each gap gives
    // the same message as a missing back end.
    if (!services.driver || !services.filter || !workers.softKeys) {
        message = "no software key back end";
        return false;
    }
    if (!InstallDriver(*services.driver, message)) {
        return false;
    }
    // The virtual device is there; a filter that cannot open leaves every
    // key to the system but the program keeps running.
    workers.softKeysStarted = workers.softKeys->Start();
    return true;
}

void ReloadKeyFilter(MainWorkers& workers, int profile, int layer) {
    // Before a successful start, or after StopSoftKeys, this does nothing, so a table only ever
    // reaches a running filter.
    if (workers.softKeys && workers.softKeysStarted) {
        workers.softKeys->ReloadKeyFilter(KeyboardDB::Instance(), profile, layer);
    }
}

void ReleaseVirtualKeys(MainWorkers&) {
    VHidev::Instance().ReleaseAll();
}

void StopSoftKeys(MainWorkers& workers) {
    if (workers.softKeys && workers.softKeysStarted) {
        workers.softKeys->Stop();
        // Clearing the flag turns a second call, and any later reload, into a no-op.
        workers.softKeysStarted = false;
    }
}

void PlayMacroOnVirtualDevice(int macro_id) {
    // Without a virtual device the macro is dropped with no message.
    if (!VHidev::Instance().LocateVirtualDevice()) {
        return;
    }
    VirtualKeyOutput output;
    PlayMacro(KeyboardDB::Instance(), macro_id, output);
}

void RunSoftKeyAction(KeyboardDlg& dlg, int other_id) {
    // The host lives for this one action only, so its launcher, clipboard and key output are made
    // afresh on every call.
    WindowActionHost host(dlg);
    RunSoftwareAction(PlanSoftwareAction(KeyboardDB::Instance(), other_id), host);
}

} // namespace Quillon

// The main window's side of the keyboard session: what the loaders give is
// shown on the window's controls, and what the session tells (connection
// states, page reloads, the busy window, live key colours, offered updates)
// is applied to the pages. Owned by the window's state; listens to the
// session from construction to destruction.
//
// Threads: UI thread only; the session posts its news there.
#pragma once

#include "app/device/KeyboardDef.h"
#include "app/session/KeyboardSession.h"

namespace Quillon {

class KeyboardDlg;

class MainSessionView final : public SessionListener {
public:
    MainSessionView(KeyboardDlg& dlg, KeyboardSession& session);
    ~MainSessionView() override;
    MainSessionView(const MainSessionView&) = delete;
    MainSessionView& operator=(const MainSessionView&) = delete;

    // Loads config.xml and shows its models, version and copyright; then
    // loads the layout of the start-up device type and starts the device
    // notifications.
    void LoadDeviceConfig();
    // Loads the layout of `device_type` (the database reopens under the
    // model's name) and shows it on the window.
    void LoadKeyboardLayout(int device_type);

    // SessionListener.
    void OnConnectionState(const ConnectionState& state) override;
    void OnPagesReload(unsigned page_flags) override;
    void OnFactoryReset() override;
    void OnDeviceTaskWindow(bool enable) override;
    void OnWriteDone() override;
    void OnKeyColoursChanged() override;
    void OnUpdateAvailable(Update update) override;
    void OnDownloadProgress(int value) override;
    void OnKeyProfileChanged(int profile) override;

private:
    void ApplyDeviceConfig(const DeviceConfig& config);
    void ApplyKeyboardLayout(const KeyboardLayout& layout);

    KeyboardDlg& m_dlg;
    KeyboardSession& m_session;
};

} // namespace Quillon

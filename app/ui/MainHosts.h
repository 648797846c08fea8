// The main window's side of the device layer and the task runner: the
// loading of the keyboard definition with the values it gives applied to the
// window, and the host interfaces the device code calls. Calls from the task
// runner's and the monitor's threads are handed to the window thread
// (KeyboardDlg::PostToUi); the loading runs there.
#pragma once

#include "app/device/ConnectionHost.h"
#include "app/device/DeviceMonitor.h"
#include "app/device/KeyboardDef.h"
#include "app/device/ProtocolHost.h"
#include "app/tasks/TaskRunnerHost.h"

namespace Quillon {

class KeyboardDlg;
struct MainWorkers;

class MainHosts final : public ConnectionHost,
                        public ProtocolHost,
                        public TaskRunnerHost,
                        public DeviceChangeSink {
public:
    MainHosts(KeyboardDlg& dlg, MainWorkers& workers) : m_dlg(dlg), m_workers(workers) {}

    // Window thread. Loads config.xml and shows its models, match rules,
    // version and copyright; then loads the layout of the start-up device
    // type and starts the device notifications.
    void LoadDeviceConfig();
    // Window thread. Loads the layout of `device_type`, reopens the database
    // under the model's name and shows the layout on the window.
    void LoadKeyboardLayout(int device_type);

    // ConnectionHost (task runner thread): the value goes to the window
    // thread in one post.
    void ShowConnectionState(const ConnectionState& state) override;

    // ProtocolHost: the page state on the window thread; the light view
    // from the task runner, the window and the capture threads.
    PageState CapturePageState() const override;
    bool IsMusicLevelShown() const override;
    std::vector<KeyColour> GetLightViewColours() const override;
    void SetLightViewColours(const std::vector<KeyColour>& colours) override;
    void SetLightViewAllKeys(std::uint32_t colour) override;
    void RefreshAfterFactoryReset() override;

    // TaskRunnerHost (task runner thread).
    void EnableMainWindow(bool enable) override;
    void CloseBusyDialog() override;
    void RefreshPages(unsigned page_flags) override;
    LiveColourState GetLiveColourState() const override;
    void UpdateLiveKeyColours(bool screen) override;
    void StartMusicVisualizer() override;
    void RunUpdateTask(int code) override;
    void PlayMacro(int macro_id) override;

    // DeviceChangeSink (monitor thread).
    void PostDeviceChange(int event, const std::wstring& path) override;

private:
    // The loaders' values on the window's controls.
    void ApplyDeviceConfig(const DeviceConfig& config);
    void ApplyKeyboardLayout(const KeyboardLayout& layout);
    void ReopenDatabase(const std::wstring& keyboard_name);
    void RegisterDeviceNotifications();
    // Window thread.
    void ApplyConnectionState(const ConnectionState& state);
    int GetCurrentProfile() const;

    KeyboardDlg& m_dlg;
    MainWorkers& m_workers;
};

} // namespace Quillon

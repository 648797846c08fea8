// The main window's side of the device layer and the task runner: the host
// interfaces they call. Calls from the task runner's and the monitor's
// threads are handed to the window thread (KeyboardDlg::PostToUi); calls the
// keyboard definition makes during loading already run there.
#pragma once

#include "app/device/ConnectionHost.h"
#include "app/device/DeviceMonitor.h"
#include "app/device/KeyboardDefHost.h"
#include "app/device/ProtocolHost.h"
#include "app/tasks/TaskRunnerHost.h"

namespace Quillon {

class KeyboardDlg;
struct MainWorkers;

class MainHosts final : public KeyboardDefHost,
                        public ConnectionHost,
                        public ProtocolHost,
                        public TaskRunnerHost,
                        public DeviceChangeSink {
public:
    MainHosts(KeyboardDlg& dlg, MainWorkers& workers) : m_dlg(dlg), m_workers(workers) {}

    // KeyboardDefHost (window thread, during loading).
    std::filesystem::path GetProgramFolder() const override;
    void AddDevice(const std::wstring& name, int vid, int pid, int device_type,
                   bool state) override;
    void AddHidRule(int vid, int pid, const std::wstring& product_name, int device_type, int mode,
                    const std::wstring& hid_interface) override;
    void ClearItem(KeyboardView view) override;
    void SetRect(KeyboardView view, const KeyRect& rect) override;
    void SetKeyboardImage(KeyboardView view, const std::wstring& image) override;
    void SetWidthAndHeight(KeyboardView view, int width, int height) override;
    void AddKeyItem(KeyboardView view, const std::wstring& name, const std::wstring& desc, int code,
                    const KeyRect& rect, const std::wstring& icon) override;
    void SetTabVisible(int tab_index, bool visible) override;
    void SetFirmwareUpdateVisible(bool visible) override;
    void SetBrightnessMax(int maximum) override;
    void SetSpeedMax(int maximum) override;
    void SetVersionText(const std::wstring& text) override;
    void SetCopyrightText(const std::wstring& text) override;
    void CloseDatabase() override;
    void OpenDatabase(const std::wstring& keyboard_name) override;
    int GetCurrentProfile() const override;
    void RegisterDeviceNotifications() override;

    // ConnectionHost (task runner thread).
    void ResetAllDeviceStates() override;
    void SetDeviceState(int device_type, int state) override;
    void CloseDialogsAndPopups() override;
    void SetStatusText(int ui_text_id) override;
    void SetTabItemVisible(int item, bool visible) override;
    void SelectTabItem(int item) override;
    void ShowFactoryResetButton() override;
    void SetDeviceControlsVisible(bool visible) override;
    void SetDeviceName(int ui_text_id) override;
    void SetDevicePicture(const std::wstring& picture) override;
    void SelectPage(int page) override;

    // ProtocolHost (task runner, window and capture threads).
    int GetCurrentLayer() const override { return 0; }
    int GetLightProfile() const override { return 1; }
    int GetCurrentLightMode() const override;
    int GetLightOption() const override;
    int GetConnectionMode() const override;
    bool IsMusicLevelShown() const override;
    std::vector<KeyColour> GetLightViewColours() const override;
    void SetLightViewColours(const std::vector<KeyColour>& colours) override;
    void SetLightViewAllKeys(std::uint32_t colour) override;
    void RefreshAfterFactoryReset() override;

    // TaskRunnerHost (task runner thread).
    void EnableMainWindow(bool enable) override;
    void CloseBusyDialog() override;
    bool IsMainWindowVisible() const override;
    void RefreshMacroList() override;
    void RefreshKeyPages() override;
    void RefreshLightPage() override;
    bool IsLightPageCurrent() const override;
    unsigned GetLightModeFlags() const override;
    void UpdateLiveKeyColours(bool screen) override;
    void StartMusicVisualizer() override;
    void CheckSoftwareVersion() override;
    void CheckFirmwareVersion() override;
    void DownloadSoftwareUpdate() override;
    void DownloadFirmwareUpdate() override;
    void StartFirmwareTool() override;
    void PlayMacro(int macro_id) override;

    // DeviceChangeSink (monitor thread).
    void PostDeviceChange(int event, const std::wstring& path) override;

private:
    KeyboardDlg& m_dlg;
    MainWorkers& m_workers;
};

} // namespace Quillon

// The keyboard below the window: one session owns the connection, the
// protocol, the task runner, the key filter's arming, the light and update
// work, and the state every user of the keyboard shares (the key profile,
// the light page's choices, the live key colours, the open model). The
// window, the command line and the lighting server drive the keyboard
// through it; none of them owns a piece of this state.
//
// It implements the device layer's host interfaces itself. What its users
// must hear of (a connection change, pages to reload, an update offered)
// reaches its listeners as closures posted to the UI thread through the
// poster it was made with, never on the task runner's or a capture thread.
//
// Ownership: the program's composition root makes one session for the run,
// from the back ends it chose, and hands it to the window; the window and
// every other user keep a plain reference and must go before it. Threads:
// the members say which; "any thread" ones read or write atomics or take the
// session's own locks.
#pragma once

#include "app/device/ConnectionHost.h"
#include "app/device/DeviceConnection.h"
#include "app/device/DeviceMonitor.h"
#include "app/device/DeviceServices.h"
#include "app/device/KeyboardDef.h"
#include "app/device/KeyboardProtocol.h"
#include "app/device/ProtocolHost.h"
#include "app/tasks/TaskRunner.h"
#include "app/tasks/TaskRunnerHost.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Quillon {

class AudioService;
class SessionLight;
class SessionUpdates;
class SoftKeys;
struct SoftKeyServices;

// What the composition root hands a session: the device back ends and the
// software key path's back ends of one choice, and the audio service.
struct SessionServices {
    // Made with the device services and released after them (the
    // simulator's pipe feeds the filter).
    std::unique_ptr<SoftKeyServices> softKeys;
    DeviceServices devices;
    std::shared_ptr<AudioService> audio;
    // The folder config.xml and layouts/ are read from.
    std::filesystem::path programFolder;
    // Where the per-model databases live.
    std::filesystem::path dataFolder;

    SessionServices();
    ~SessionServices();
    SessionServices(SessionServices&&) noexcept;
    SessionServices& operator=(SessionServices&&) noexcept;
};

// The lighting server a session may carry (made by the composition root,
// which knows its library): switched on and off by the settings page and
// the command line through the session. Calls on the UI thread.
class LightingServerControl {
public:
    virtual ~LightingServerControl() = default;
    // Starts or stops serving and stores the choice in the settings. False
    // with a reason (in English, for a log or a terminal) when it cannot
    // start; it then stays off.
    virtual bool SetEnabled(bool enabled, std::string& reason) = 0;
    virtual bool IsEnabled() const = 0;
    // Starts serving when the settings say so (at start-up).
    virtual void StartFromSettings() = 0;
    // Stops serving, leaving the setting alone (at shutdown).
    virtual void Shutdown() = 0;
};

// Runs a closure on the UI thread, after the call returns (the window's
// platform queue; a test's or the command line's own loop).
using SessionPoster = std::function<void(std::function<void()>)>;

// What a user of the session hears. Every call comes on the UI thread, in
// the order the session saw the changes.
class SessionListener {
public:
    enum class Update { Software, Firmware };

    virtual ~SessionListener() = default;

    // A scan or a state update of the connection, as one value.
    virtual void OnConnectionState(const ConnectionState&) {}
    // Task 5: the pages the definition's page flags name reload from the
    // database (KeyboardDef::kPage…).
    virtual void OnPagesReload(unsigned /*page_flags*/) {}
    // The keyboard was reset to its factory settings; every page reloads.
    virtual void OnFactoryReset() {}
    // A device task started (false) or ended (true): the window is disabled
    // meanwhile.
    virtual void OnDeviceTaskWindow(bool /*enable*/) {}
    // A write ended: the busy dialog closes.
    virtual void OnWriteDone() {}
    // The live key colours changed on the keyboard's side (a colour set
    // applied, the music or screen colours of a frame).
    virtual void OnKeyColoursChanged() {}
    // The update server offers a newer version.
    virtual void OnUpdateAvailable(Update) {}
    // Download progress of an update, 0..100.
    virtual void OnDownloadProgress(int /*value*/) {}
    // The key profile changed from outside the key page (the command line,
    // the focused program); the filter is already re-armed.
    virtual void OnKeyProfileChanged(int /*profile*/) {}
};

class KeyboardSession final : public ConnectionHost,
                              public ProtocolHost,
                              public TaskRunnerHost,
                              public DeviceChangeSink {
public:
    KeyboardSession(SessionServices services, SessionPoster post);
    ~KeyboardSession() override;
    KeyboardSession(const KeyboardSession&) = delete;
    KeyboardSession& operator=(const KeyboardSession&) = delete;

    // ---- life (UI thread) ----

    // The driver check, then the key filter with an empty table. False with
    // a message when the virtual device stays out of reach: no assignment
    // can be carried out. True when it is there; a message then says the
    // keyboard's nodes refused, and the filter withholds no key.
    bool StartKeyFilter(std::string& message);
    // Loads config.xml: the match rules go to the HID manager for the run.
    DeviceConfig LoadDeviceConfig();
    // Loads the layout of `device_type` and reopens the database under the
    // model's name.
    KeyboardLayout LoadKeyboardLayout(int device_type);
    // The device notifications (once).
    void StartDeviceNotifications();
    // The task runner and the music level capture; then the version check
    // and the first connection are queued.
    void Start();
    // A run without the window (one command): the task runner and the
    // first connection only, no version check and no level capture.
    void StartWithoutWindow();
    // Stops the filter, the monitor, the update transfers, the runner and
    // the light work and closes the open devices. Safe to call twice.
    void Stop();
    // The exit sequence's part: every key of the virtual device released,
    // the filter stopped and the level capture ended, without teardown.
    void ReleaseForExit();

    void AddListener(SessionListener& listener);
    void RemoveListener(SessionListener& listener);

    // ---- tasks ----

    // Any thread.
    void PostTask(int task);
    bool IsIdle() const { return m_runner.GetPendingTasks().empty(); }

    // ---- shared state ----

    // The profile whose assignments are shown and armed. Any thread.
    int GetKeyProfile() const { return m_keyProfile.load(); }
    void SetKeyProfile(int profile) { m_keyProfile.store(profile); }
    // Loads the filter with the assignments of the key profile (layer 0).
    void ReloadKeyFilter();
    // After the panic chord or a stall the assignments are off until the
    // user turns them on again here (UI thread); false when they cannot be
    // yet (a stalled filter has not come back).
    bool IsKeyboardReleased() const;
    bool ResumeKeyboard();
    // Makes `profile` the key profile and re-arms the filter once, as a
    // click in the profile list does; with `remember` it also becomes the
    // stored active profile (the one chosen by hand). The listeners hear of
    // it. False when the database cannot mark it active. UI thread.
    bool UseProfile(int profile, bool remember);
    // Written by the connection's state updates. Any thread.
    bool IsConnected() const { return m_connected.load(); }
    // The open model and its device type (UI thread).
    const std::wstring& GetKeyboardName() const { return m_keyboardName; }
    int GetCurrentDeviceType() const { return m_definition.current_device_type; }
    const KeyboardDef& GetDefinition() const { return m_definition; }
    // The keys of the last loaded layout, in layout order (UI thread).
    const std::vector<KeyboardLayout::Key>& GetLayoutKeys() const { return m_layoutKeys; }
    // Whether the light page is the current page, and whether it shows the
    // music level controls with music mode on. Any thread.
    void SetLightPageShown(bool shown) { m_lightPageShown.store(shown); }
    bool IsLightPageShown() const { return m_lightPageShown.load(); }
    void SetMusicLevelShown(bool shown) { m_musicLevelShown.store(shown); }
    // Whether someone sees the keys' live colours now (the window is shown);
    // the music picture and the screen grid are computed only meanwhile.
    // Without a check nobody sees them. Any thread.
    void SetViewerCheck(std::function<bool()> check);

    // The live key colours (0x00BBGGRR per key code) the keyboard's view
    // shows and the live stream sends. Any thread. SetKeyColours is the
    // window's side (a user's painting): no listener hears of it.
    std::vector<KeyColour> GetKeyColours() const;
    void SetKeyColours(const std::vector<KeyColour>& colours);

    // A lighting client's colours (0x00BBGGRR per key code): the live
    // colours the view shows (the listeners hear of it while the light page
    // is seen), sent as the per-key painting's reports while a keyboard is
    // connected. Any thread
    // that may wait for the keyboard; true when they reached it.
    bool SendKeyColours(const std::vector<KeyColour>& colours);
    // Runs `call` on the UI thread later, unless the session is gone by
    // then. Any thread.
    void PostToUi(std::function<void()> call);
    // The light settings changed outside the light page: the page shows
    // them again. UI thread.
    void ShowLightSettings();

    // The lighting server, when the composition root gave one; the session
    // stops it first when it stops.
    void SetLightingServer(std::unique_ptr<LightingServerControl> server);
    LightingServerControl* GetLightingServer() { return m_lightingServer.get(); }

    // The update work's news for the listeners. Any thread.
    void TellUpdateAvailable(SessionListener::Update update);
    void TellDownloadProgress(int value);

    // ---- the parts, for the window and tests ----

    SessionLight& GetLight() { return *m_light; }
    SessionUpdates& GetUpdates() { return *m_updates; }
    DeviceConnection& GetConnection() { return m_connection; }
    KeyboardProtocol& GetProtocol() { return m_protocol; }
    TaskRunner& GetRunner() { return m_runner; }
    SoftKeyServices& GetSoftKeyServices() { return *m_services.softKeys; }

    // ConnectionHost (task runner thread).
    void ShowConnectionState(const ConnectionState& state) override;

    // ProtocolHost.
    PageState CapturePageState() const override;
    bool IsMusicLevelShown() const override { return m_musicLevelShown.load(); }
    std::vector<KeyColour> GetLightViewColours() const override { return GetKeyColours(); }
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
    // Runs `call` on every listener on the UI thread, unless the session is
    // gone by then.
    void Tell(std::function<void(SessionListener&)> call);
    // Replaces the live colours; with `notify`, the listeners hear of it.
    void StoreKeyColours(std::vector<KeyColour> colours, bool notify);

    SessionServices m_services;
    SessionPoster m_post;
    // Cleared on destruction: closures posted earlier then do nothing.
    std::shared_ptr<KeyboardSession*> m_alive;

    KeyboardDef m_definition;
    TaskRunner m_runner;
    DeviceConnection m_connection;
    KeyboardProtocol m_protocol;
    std::unique_ptr<SessionLight> m_light;
    std::unique_ptr<SessionUpdates> m_updates;
    // The key filter's monitor and table; released first.
    std::unique_ptr<SoftKeys> m_softKeys;
    bool m_softKeysStarted = false;
    bool m_monitorStarted = false;

    std::vector<SessionListener*> m_listeners;     // UI thread
    std::vector<KeyboardLayout::Key> m_layoutKeys; // UI thread
    std::unique_ptr<LightingServerControl> m_lightingServer;

    std::atomic<int> m_keyProfile{1};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_lightPageShown{false};
    std::atomic<bool> m_musicLevelShown{false};
    std::wstring m_keyboardName;

    mutable std::mutex m_viewerLock;
    std::function<bool()> m_viewerCheck;

    mutable std::mutex m_coloursLock;
    std::vector<KeyColour> m_keyColours;
};

} // namespace Quillon

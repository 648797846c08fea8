#include "app/session/KeyboardSession.h"

#include "app/device/HidDeviceManager.h"
#include "app/device/TaskPoster.h"
#include "app/keys/MacroPlayback.h"
#include "app/lighting/AudioCapture.h"
#include "app/session/SessionLight.h"
#include "app/session/SessionUpdates.h"
#include "app/softkeys/DriverSetup.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/softkeys/SoftKeys.h"
#include "app/softkeys/VHidev.h"
#include "app/softkeys/VirtualKeyOutput.h"
#include "app/storage/KeyboardDB.h"

#include <algorithm>

namespace Quillon {

namespace {

// UI text of the status line while a keyboard is connected.
constexpr int kTextConnected = 60;

} // namespace

SessionServices::SessionServices() = default;
SessionServices::~SessionServices() {
    // The pipe's thread (held by the device services) calls into the
    // simulated filter until the device services are released.
    devices = DeviceServices{};
}
SessionServices::SessionServices(SessionServices&&) noexcept = default;
SessionServices& SessionServices::operator=(SessionServices&&) noexcept = default;

KeyboardSession::KeyboardSession(SessionServices services, SessionPoster post)
    : m_services(std::move(services)), m_post(std::move(post)),
      m_alive(std::make_shared<KeyboardSession*>(this)), m_runner(*this, m_definition),
      m_connection(HidDeviceManager::Instance(), m_definition, *this, m_runner),
      m_protocol(HidDeviceManager::Instance(), KeyboardDB::Instance(), m_definition, *this) {
    HidDeviceManager::Instance().SetBackend(std::move(m_services.devices.backend));
    m_runner.SetDevice(m_connection, m_protocol);
    m_light = std::make_unique<SessionLight>(*this, m_services.audio);
    if (m_services.softKeys) {
        VHidev::Instance().SetDevice(m_services.softKeys->device);
        if (m_services.softKeys->filter) {
            m_softKeys =
                std::make_unique<SoftKeys>(VHidev::Instance(), *m_services.softKeys->filter,
                                           [this](int macro_id) { m_runner.PostMacro(macro_id); });
        }
    }
    m_updates = std::make_unique<SessionUpdates>(*this);
}

KeyboardSession::~KeyboardSession() {
    Stop();
    // The server's threads call into the session: it goes first.
    m_lightingServer.reset();
    *m_alive = nullptr;
    // The filter goes before the back ends it reads.
    m_softKeys.reset();
}

// ---- life ----

bool KeyboardSession::StartKeyFilter(std::string& message) {
    SoftKeyServices* services = m_services.softKeys.get();
    if (!services || !services->driver || !services->filter || !m_softKeys) {
        message = "no software key back end";
        return false;
    }
    if (!InstallDriver(*services->driver, message)) {
        return false;
    }
    // The virtual device is there; a filter that cannot open leaves every
    // key to the system but the program keeps running.
    m_softKeysStarted = m_softKeys->Start();
    return true;
}

DeviceConfig KeyboardSession::LoadDeviceConfig() {
    DeviceConfig config = m_definition.LoadDeviceConfig(m_services.programFolder);
    for (const DeviceConfig::Keyboard& keyboard : config.keyboards) {
        // Match rules stay for the life of the process.
        for (const DeviceRecord& mode : keyboard.modes) {
            HidDeviceManager::Instance().AddRule(mode.vid, mode.pid, mode.name, mode.device_type,
                                                 mode.mode, mode.hid_interface);
        }
    }
    return config;
}

KeyboardLayout KeyboardSession::LoadKeyboardLayout(int device_type) {
    KeyboardLayout layout =
        m_definition.LoadKeyboardLayout(m_services.programFolder, device_type, GetKeyProfile());
    KeyboardDB::Instance().Close();
    KeyboardDB::Instance().OpenForKeyboard(m_services.dataFolder, layout.keyboard_name);
    m_keyboardName = layout.keyboard_name;
    m_layoutKeys = layout.keys;
    // The live colours follow the keys of the light view the layout shows,
    // all unlit until a mode or a colour set gives them colours.
    if (std::find(layout.views.begin(), layout.views.end(), KeyboardView::Light) !=
        layout.views.end()) {
        std::vector<KeyColour> colours;
        colours.reserve(layout.keys.size());
        for (const KeyboardLayout::Key& key : layout.keys) {
            colours.push_back({key.code, 0});
        }
        StoreKeyColours(std::move(colours), false);
    }
    return layout;
}

void KeyboardSession::StartDeviceNotifications() {
    if (m_services.devices.monitor && !m_monitorStarted) {
        m_monitorStarted = m_services.devices.monitor->Start(*this);
    }
}

void KeyboardSession::Start() {
    m_runner.Start();
    // The music level capture runs for the whole run.
    m_light->StartAudioCapture();
    // The version check runs before the first connection.
    m_runner.PostTask(kTaskSoftwareVersion);
    m_runner.PostTask(kTaskFirstConnection);
}

void KeyboardSession::StartWithoutWindow() {
    m_runner.Start();
    m_runner.PostTask(kTaskFirstConnection);
}

void KeyboardSession::Stop() {
    if (m_lightingServer) {
        m_lightingServer->Shutdown();
    }
    m_light->StopAudioCapture();
    if (m_softKeys && m_softKeysStarted) {
        m_softKeys->Stop();
        m_softKeysStarted = false;
    }
    if (m_monitorStarted && m_services.devices.monitor) {
        m_services.devices.monitor->Stop();
        m_monitorStarted = false;
    }
    // A check or download in progress would hold the runner up.
    m_updates->Stop();
    m_runner.Stop();
    m_light->Stop();
    HidDeviceManager::Instance().CloseAll();
}

void KeyboardSession::ReleaseForExit() {
    m_light->StopAudioCapture();
    VHidev::Instance().ReleaseAll();
    if (m_softKeys && m_softKeysStarted) {
        m_softKeys->Stop();
        m_softKeysStarted = false;
    }
}

void KeyboardSession::AddListener(SessionListener& listener) {
    m_listeners.push_back(&listener);
}

void KeyboardSession::RemoveListener(SessionListener& listener) {
    std::erase(m_listeners, &listener);
}

void KeyboardSession::Tell(std::function<void(SessionListener&)> call) {
    if (!m_post) {
        return;
    }
    std::weak_ptr<KeyboardSession*> alive = m_alive;
    m_post([alive, call = std::move(call)] {
        const std::shared_ptr<KeyboardSession*> session = alive.lock();
        if (!session || !*session) {
            return;
        }
        // A listener may leave while it is told: walk a copy.
        const std::vector<SessionListener*> listeners = (*session)->m_listeners;
        for (SessionListener* listener : listeners) {
            call(*listener);
        }
    });
}

void KeyboardSession::PostToUi(std::function<void()> call) {
    if (!m_post) {
        return;
    }
    std::weak_ptr<KeyboardSession*> alive = m_alive;
    m_post([alive, call = std::move(call)] {
        if (const std::shared_ptr<KeyboardSession*> session = alive.lock(); session && *session) {
            call();
        }
    });
}

void KeyboardSession::ShowLightSettings() {
    Tell([](SessionListener& listener) { listener.OnPagesReload(KeyboardDef::kPageLight); });
}

void KeyboardSession::SetLightingServer(std::unique_ptr<LightingServerControl> server) {
    m_lightingServer = std::move(server);
}

bool KeyboardSession::SendKeyColours(const std::vector<KeyColour>& colours) {
    // The view repaints only while someone sees it: a client streaming at
    // 60 Hz would otherwise redraw a page nobody looks at. The light page
    // takes the live colours when it is shown.
    const LiveColourState seen = GetLiveColourState();
    StoreKeyColours(colours, seen.window_visible && seen.light_page_shown);
    if (!IsConnected()) {
        return false;
    }
    return m_protocol.WriteKeyColours(colours);
}

void KeyboardSession::TellUpdateAvailable(SessionListener::Update update) {
    Tell([update](SessionListener& listener) { listener.OnUpdateAvailable(update); });
}

void KeyboardSession::TellDownloadProgress(int value) {
    Tell([value](SessionListener& listener) { listener.OnDownloadProgress(value); });
}

// ---- state ----

void KeyboardSession::PostTask(int task) {
    m_runner.PostTask(task);
}

void KeyboardSession::ReloadKeyFilter() {
    if (m_softKeys && m_softKeysStarted) {
        m_softKeys->ReloadKeyFilter(KeyboardDB::Instance(), GetKeyProfile(), 0);
    }
}

bool KeyboardSession::IsKeyboardReleased() const {
    return m_softKeys && m_softKeysStarted && m_softKeys->IsKeyboardReleased();
}

bool KeyboardSession::ResumeKeyboard() {
    return IsKeyboardReleased() && m_softKeys->ResumeKeyboard();
}

bool KeyboardSession::UseProfile(int profile, bool remember) {
    if (remember && !KeyboardDB::Instance().SetActiveProfile(profile)) {
        return false;
    }
    SetKeyProfile(profile);
    ReloadKeyFilter();
    Tell([profile](SessionListener& listener) { listener.OnKeyProfileChanged(profile); });
    return true;
}

void KeyboardSession::SetViewerCheck(std::function<bool()> check) {
    std::lock_guard lock(m_viewerLock);
    m_viewerCheck = std::move(check);
}

std::vector<KeyColour> KeyboardSession::GetKeyColours() const {
    std::lock_guard lock(m_coloursLock);
    return m_keyColours;
}

void KeyboardSession::SetKeyColours(const std::vector<KeyColour>& colours) {
    StoreKeyColours(colours, false);
}

void KeyboardSession::StoreKeyColours(std::vector<KeyColour> colours, bool notify) {
    {
        std::lock_guard lock(m_coloursLock);
        m_keyColours = std::move(colours);
    }
    if (notify) {
        Tell([](SessionListener& listener) { listener.OnKeyColoursChanged(); });
    }
}

// ---- ConnectionHost ----

void KeyboardSession::ShowConnectionState(const ConnectionState& state) {
    // The flag is read by other threads; it changes with the update, before
    // the tasks the update queues run.
    if (state.display) {
        m_connected = state.display->status_text == kTextConnected;
    }
    Tell([state](SessionListener& listener) { listener.OnConnectionState(state); });
}

// ---- ProtocolHost ----

PageState KeyboardSession::CapturePageState() const {
    PageState state;
    state.profile = GetKeyProfile();
    state.light_mode = m_light->modes.GetCurrentMode();
    state.connection_mode = m_connection.GetConnectionMode();
    return state;
}

void KeyboardSession::SetLightViewColours(const std::vector<KeyColour>& colours) {
    StoreKeyColours(colours, true);
}

// The level path asks for this with every block it captures (30 times a
// second); colours that are already all `colour` are not told again.
void KeyboardSession::SetLightViewAllKeys(std::uint32_t colour) {
    {
        std::lock_guard lock(m_coloursLock);
        if (std::all_of(m_keyColours.begin(), m_keyColours.end(),
                        [colour](const KeyColour& key) { return key.colour == colour; })) {
            return;
        }
        for (KeyColour& key : m_keyColours) {
            key.colour = colour;
        }
    }
    Tell([](SessionListener& listener) { listener.OnKeyColoursChanged(); });
}

void KeyboardSession::RefreshAfterFactoryReset() {
    Tell([](SessionListener& listener) { listener.OnFactoryReset(); });
}

// ---- TaskRunnerHost ----

void KeyboardSession::EnableMainWindow(bool enable) {
    Tell([enable](SessionListener& listener) { listener.OnDeviceTaskWindow(enable); });
}

void KeyboardSession::CloseBusyDialog() {
    Tell([](SessionListener& listener) { listener.OnWriteDone(); });
}

void KeyboardSession::RefreshPages(unsigned page_flags) {
    Tell([page_flags](SessionListener& listener) { listener.OnPagesReload(page_flags); });
}

LiveColourState KeyboardSession::GetLiveColourState() const {
    LiveColourState state;
    {
        std::lock_guard lock(m_viewerLock);
        state.window_visible = m_viewerCheck && m_viewerCheck();
    }
    state.light_page_shown = m_lightPageShown.load();
    state.mode_flags = m_light->modes.GetFeatureBits();
    return state;
}

// Task runner thread: the keys take the screen grid's or the music
// picture's colours; the stream then sends them.
void KeyboardSession::UpdateLiveKeyColours(bool screen) {
    StoreKeyColours(screen ? m_light->layers.ScreenKeyColours() : m_light->layers.MusicKeyColours(),
                    true);
}

void KeyboardSession::StartMusicVisualizer() {
    m_light->StartMusicVisualizer();
}

// The update checks, the downloads and the firmware tool belong to the
// update work, under the task codes that start them.
void KeyboardSession::RunUpdateTask(int code) {
    switch (code) {
    case kTaskSoftwareVersion:
        m_updates->CheckSoftwareVersion();
        break;
    case kTaskFirmwareVersion:
        m_updates->CheckFirmwareVersion();
        break;
    case kTaskSoftwareUpdate:
        m_updates->DownloadSoftwareUpdate();
        break;
    case kTaskFirmwareDownload:
        m_updates->DownloadFirmwareUpdate();
        break;
    case kTaskFirmwareTool:
        m_updates->StartFirmwareTool();
        break;
    default:
        break;
    }
}

void KeyboardSession::PlayMacro(int macro_id) {
    if (!VHidev::Instance().LocateVirtualDevice()) {
        return;
    }
    VirtualKeyOutput output(VHidev::Instance());
    Quillon::PlayMacro(KeyboardDB::Instance(), macro_id, output);
}

// ---- DeviceChangeSink ----

// The connection's change handling runs on the UI thread.
void KeyboardSession::PostDeviceChange(int event, const std::wstring& path) {
    if (!m_post) {
        return;
    }
    std::weak_ptr<KeyboardSession*> alive = m_alive;
    m_post([alive, event, path] {
        if (const std::shared_ptr<KeyboardSession*> session = alive.lock(); session && *session) {
            (*session)->m_connection.OnDeviceChange(event, path);
        }
    });
}

} // namespace Quillon

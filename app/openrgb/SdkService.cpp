/*
 * Builds the server's description of the session's keyboard and carries the lighting programs'
 * requests back to it. Rebuild runs on the UI thread. It reads the definition, the stored light
 * effects and the layout into a fresh Sdk::Controller, and publishes it under m_lock together with
 * the per-LED key codes and per-mode light mode numbers. The server thread only reads those under
 * the same lock. Colour frames go through m_frames, which pairs LED i with key code i for the
 * session. Mode requests are posted to the UI thread, applied through the light page's LightModes
 * and then rebuilt. Start registers the session listener and rebuilds before the server starts
 * listening, so the first client already sees the current keyboard.
 */
#include "app/openrgb/SdkService.h"

#include "app/base/AppSettings.h"
#include "app/base/UIText.h"
#include "app/device/HidDeviceManager.h"
#include "app/device/LightFeatures.h"
#include "app/session/SessionLight.h"
#include "app/storage/KeyboardDB.h"
#include "common/Log.h"
#include "common/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace Quillon {

namespace {

// The light profile every light setting belongs to.
constexpr int kLightProfile = 1;
// Ports a setting may name.
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;
// The stored direction values (the light page's left and right buttons).
constexpr int kDirectionFirst = 1;  // left, or top
constexpr int kDirectionSecond = 2; // right, or bottom
// The keyboard's maker, as the window's caption names it.
constexpr const char* kVendor = "Corvane";
// The effect list's "selection changed" notification, as the light page
// passes it on.
constexpr int kSelectionChanged = 2;
// The firmware version's bytes: major in the high byte, minor in the low.
constexpr unsigned kVersionByte = 8;

// True when any bit of `bit` is set, so a combined mask such as kSwatch | kColourEditor tests for
// either feature.
bool Has(int config_func, unsigned bit) {
    return (static_cast<unsigned>(config_func) & bit) != 0;
}

std::uint32_t Clamp(int value, std::uint32_t low, std::uint32_t high) {
    // Negative values become 0 before the unsigned cast so they cannot wrap; e.g. -5 in 1..4 gives
    // 0 and then 1, and 9 gives 4.
    return std::clamp(static_cast<std::uint32_t>(std::max(value, 0)), low, high);
}

// One light effect as a mode: its settings mapped onto the protocol's flags
// and ranges; the current values from its stored record.
Sdk::Mode DescribeMode(const LightInfo& light, const KeyboardDef& def) {
    Sdk::Mode mode;
    // The effect's name field holds a decimal text id; wcstol stops at the first non-digit.
    const int text_id = static_cast<int>(std::wcstol(light.name.c_str(), nullptr, 10));
    mode.name = Common::WideToUtf8(LoadUIText(text_id));
    mode.value = light.mode;
    const int features = light.config_func;
    if (Has(features, LightFeature::kSpeed)) {
        mode.flags |= Sdk::ModeFlag::kSpeed;
        mode.speed_min = 1;
        // At least 1, so the range is never below speed_min, which std::clamp requires.
        mode.speed_max = static_cast<std::uint32_t>(std::max(def.speed_max, 1));
        mode.speed = Clamp(light.speed, mode.speed_min, mode.speed_max);
    }
    if (Has(features, LightFeature::kBrightness)) {
        mode.flags |= Sdk::ModeFlag::kBrightness;
        mode.brightness_min = 1;
        mode.brightness_max = static_cast<std::uint32_t>(std::max(def.brightness_max, 1));
        mode.brightness = Clamp(light.brightness, mode.brightness_min, mode.brightness_max);
    }
    // Any stored direction other than 2, including 0, reads as left or up.
    const bool second = light.direction == kDirectionSecond;
    // When an effect offers both directions, left-right is the one described.
    if (Has(features, LightFeature::kLeftRight)) {
        mode.flags |= Sdk::ModeFlag::kDirectionLeftRight;
        mode.direction = second ? Sdk::Direction::kRight : Sdk::Direction::kLeft;
    } else if (Has(features, LightFeature::kTopBottom)) {
        mode.flags |= Sdk::ModeFlag::kDirectionUpDown;
        mode.direction = second ? Sdk::Direction::kDown : Sdk::Direction::kUp;
    }
    // Per-key effects get no single colour even when they also have colour features.
    if (Has(features, LightFeature::kPerKey)) {
        mode.flags |= Sdk::ModeFlag::kPerLedColour;
        mode.colour_mode = Sdk::ColourMode::kPerLed;
    } else if (Has(features, LightFeature::kSwatch | LightFeature::kColourEditor)) {
        mode.flags |= Sdk::ModeFlag::kModeSpecificColour | Sdk::ModeFlag::kRandomColour;
        mode.colours_min = 1;
        mode.colours_max = 1;
        // Only the low 24 bits are kept, the 0x00BBGGRR form the protocol carries.
        mode.colours = {static_cast<std::uint32_t>(light.color_value) & 0x00FFFFFF};
        mode.colour_mode =
            light.colorful != 0 ? Sdk::ColourMode::kRandom : Sdk::ColourMode::kModeSpecific;
    }
    return mode;
}

int MatrixRows(const KeyboardDef& def) {
    // Keeps the matrix within the definition's fixed bounds; a negative count gives 0 rows.
    return std::clamp(def.row_count, 0, KeyboardDef::kMatrixRows);
}

int MatrixColumns(const KeyboardDef& def) {
    return std::clamp(def.column_count, 0, KeyboardDef::kMatrixColumns);
}

// The LED index of each cell of the layout's key rows and columns (row by
// row), kNoLed where no key sits; a key outside them has no cell.
std::vector<std::uint32_t> MatrixOf(const KeyboardDef& def,
                                    const std::vector<KeyboardLayout::Key>& keys) {
    const int rows = MatrixRows(def);
    const int columns = MatrixColumns(def);
    // Every cell starts as kNoLed; e.g. 6 rows by 21 columns give 126 cells, and a key at row 2,
    // column 3 lands in cell 2*21+3 = 45.
    std::vector<std::uint32_t> matrix(static_cast<std::size_t>(rows * columns), Sdk::kNoLed);
    // The LED index is the key's position in `keys`, the same order Rebuild uses for the LED
    // names. When two keys share a cell, the later one wins.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeyboardLayout::Key& key = keys[i];
        if (key.row >= 0 && key.row < rows && key.column >= 0 && key.column < columns) {
            matrix[static_cast<std::size_t>(key.row * columns + key.column)] =
                static_cast<std::uint32_t>(i);
        }
    }
    return matrix;
}

std::string FirmwareText(std::uint16_t version) {
    char text[16];
    // E.g. 0x0105 gives "1.05" and 0x010A gives "1.10"; the longest, "255.255", fits the buffer.
    std::snprintf(text, sizeof text, "%u.%02u", version >> kVersionByte, version & 0xFFu);
    return text;
}

} // namespace

SdkEndpoint ReadSdkEndpoint() {
    SdkEndpoint endpoint;
    const int port = ReadAppSetting(kSettingSdkPort);
    // 0, a missing setting or anything outside 1..65535 keeps the default port.
    if (port >= kLowestPort && port <= kHighestPort) {
        endpoint.port = static_cast<std::uint16_t>(port);
    }
    const std::wstring address = ReadAppText(kSettingSdkAddress);
    // An empty address keeps 127.0.0.1.
    if (!address.empty()) {
        endpoint.address = Common::WideToUtf8(address);
    }
    return endpoint;
}

SdkService::SdkService(KeyboardSession& session)
    : m_session(session), m_server(*this), m_frames([this](const SdkFrames::Frame& frame) {
          // Runs on the frame thread. The key codes are copied under the lock, and the session is
          // called outside it so a slow send never holds up GetController.
          std::vector<KeyColour> keys;
          {
              std::lock_guard lock(m_lock);
              // The shorter of frame and key codes: a frame sized for an older description is cut,
              // and with no keyboard nothing is sent.
              const std::size_t count = std::min(frame.size(), m_keyCodes.size());
              keys.reserve(count);
              for (std::size_t i = 0; i < count; ++i) {
                  keys.push_back({m_keyCodes[i], frame[i]});
              }
          }
          m_session.SendKeyColours(keys);
      }) {}

SdkService::~SdkService() {
    Shutdown();
}

bool SdkService::Start(std::string& reason) {
    const SdkEndpoint endpoint = ReadSdkEndpoint();
    // The comparison is textual, so any other spelling of an address warns.
    if (endpoint.address != SdkServer::kDefaultAddress) {
        // Anyone who reaches that address may colour the keyboard.
        std::fprintf(stderr,
                     "quillon: warning: the lighting server listens on %s, not only on this "
                     "computer\n",
                     endpoint.address.c_str());
        Common::LogInputFault("lighting server: listening on " + endpoint.address +
                              ", reachable from other computers");
    }
    // Registers the listener once across repeated enables; Shutdown removes it.
    if (!m_listening) {
        m_session.AddListener(*this);
        m_listening = true;
    }
    m_connected = m_session.IsConnected();
    // Rebuilt before listening so the first client gets the current connection state.
    Rebuild();
    if (!m_server.Start(endpoint.address, endpoint.port, reason)) {
        Common::LogProgramFault("lighting server: " + reason);
        return false;
    }
    // The firmware version stays empty until this read posts it back.
    if (m_connected) {
        m_frames.Post([this] { ReadFirmware(); });
    }
    return true;
}

bool SdkService::SetEnabled(bool enabled, std::string& reason) {
    if (!enabled) {
        // Disabling keeps the listener, so the description keeps following the session.
        m_server.Stop();
        WriteAppSetting(kSettingSdkServer, L"0");
        return true;
    }
    if (!Start(reason)) {
        return false;
    }
    // The setting is written only after a successful start; a failed start leaves it as it was.
    WriteAppSetting(kSettingSdkServer, L"1");
    return true;
}

void SdkService::StartFromSettings() {
    // Any stored value other than 1 leaves the server off.
    if (ReadAppSetting(kSettingSdkServer) != 1) {
        return;
    }
    std::string reason;
    if (!Start(reason)) {
        std::fprintf(stderr, "quillon: the lighting server cannot start: %s\n", reason.c_str());
    }
}

void SdkService::Shutdown() {
    m_server.Stop();
    // The guard lets the destructor call this again after an earlier Shutdown.
    if (m_listening) {
        m_session.RemoveListener(*this);
        m_listening = false;
    }
}

// ---- the description ----

void SdkService::Rebuild() {
    // A new object each time, published whole. A client holding the previous pointer keeps it
    // alive until done.
    auto controller = std::make_shared<Sdk::Controller>();
    std::vector<int> key_codes;
    std::vector<int> mode_values;
    const KeyboardDef& def = m_session.GetDefinition();
    // While disconnected nothing is filled: the published controller is null and the key code and
    // mode lists are empty. Frames then send nothing and mode requests return at once.
    if (m_connected) {
        controller->name = Common::WideToUtf8(m_session.GetKeyboardName());
        controller->vendor = kVendor;
        controller->description = controller->vendor + " " + controller->name + " keyboard";
        controller->version = m_firmware;
        std::vector<HidInterfaceSummary> interfaces;
        // The location comes from the first HID interface found, else it stays empty.
        if (HidDeviceManager::Instance().CollectInterfaces(interfaces) && !interfaces.empty()) {
            controller->location = "HID: " + interfaces.front().path;
        }
        // The keyboard reports no serial number.

        std::vector<LightInfo> lights;
        KeyboardDB::Instance().GetLights(kLightProfile, lights);
        // The definition's effects stand in when none are stored.
        if (lights.empty()) {
            lights = def.light_modes;
        }
        int current = m_session.GetLight().modes.GetCurrentMode();
        // 0 means no current effect: the stored one with status 1, else the definition's default.
        if (current == 0) {
            // The light page has not shown an effect yet: the stored active one.
            const auto active =
                std::find_if(lights.begin(), lights.end(),
                             [](const LightInfo& light) { return light.status == 1; });
            current = active != lights.end() ? active->mode : def.default_mode;
        }
        int per_key_mode = 0;
        for (const LightInfo& light : lights) {
            if (light.mode == current) {
                // active_mode is an index into the description's modes, not a light mode number.
                controller->active_mode = static_cast<std::int32_t>(controller->modes.size());
            }
            if (per_key_mode == 0 && Has(light.config_func, LightFeature::kPerKey)) {
                per_key_mode = light.mode;
            }
            controller->modes.push_back(DescribeMode(light, def));
            mode_values.push_back(light.mode);
        }
        // Direct is appended last, with value 0 in m_modeValues. E.g. effects 3, 7 (per-key) and 9
        // take indices 0–2 and Direct takes 3. With m_direct set and 7 current, 3 is active;
        // otherwise 1 is.
        if (per_key_mode != 0) {
            Sdk::Mode direct;
            direct.name = kDirectModeName;
            direct.value = kDirectModeValue;
            direct.flags = Sdk::ModeFlag::kPerLedColour;
            direct.colour_mode = Sdk::ColourMode::kPerLed;
            if (m_direct && current == per_key_mode) {
                controller->active_mode = static_cast<std::int32_t>(controller->modes.size());
            }
            controller->modes.push_back(direct);
            mode_values.push_back(kDirectModeValue);
        }

        // One LED per key, named by its key name; the matrix from the key
        // rows and columns the layout places them in.
        const std::vector<KeyColour> colours = m_session.GetKeyColours();
        for (const KeyboardLayout::Key& key : m_session.GetLayoutKeys()) {
            controller->led_names.push_back(Common::WideToUtf8(key.name));
            controller->led_values.push_back(static_cast<std::uint32_t>(key.code));
            // Each key's colour is looked up by key code; a key with no colour reports 0.
            const auto found = std::find_if(colours.begin(), colours.end(), [&key](const auto& c) {
                return c.key_code == key.code;
            });
            controller->colours.push_back(found != colours.end() ? found->colour & 0x00FFFFFF : 0);
            key_codes.push_back(key.code);
        }
        controller->zone_name = "Keyboard";
        controller->matrix = MatrixOf(def, m_session.GetLayoutKeys());
        controller->matrix_height = static_cast<std::uint32_t>(MatrixRows(def));
        controller->matrix_width = static_cast<std::uint32_t>(MatrixColumns(def));
    }
    // The lock is held only to publish, so the server thread waits on no session calls.
    std::lock_guard lock(m_lock);
    m_controller = m_connected ? std::move(controller) : nullptr;
    m_keyCodes = std::move(key_codes);
    m_modeValues = std::move(mode_values);
}

std::shared_ptr<const Sdk::Controller> SdkService::GetController() const {
    std::lock_guard lock(m_lock);
    return m_controller;
}

void SdkService::ReadFirmware() {
    std::uint16_t version = 0;
    if (!HidDeviceManager::Instance().QueryFirmwareVersion(version)) {
        return;
    }
    // The version is read on the frame thread. m_firmware and Rebuild belong to the UI thread, so
    // the comparison happens there. An unchanged version causes no rebuild and no notice.
    m_session.PostToUi([this, text = FirmwareText(version)] {
        if (text == m_firmware) {
            return;
        }
        m_firmware = text;
        Rebuild();
        m_server.NotifyDeviceListUpdated();
    });
}

// ---- what clients ask ----

void SdkService::OnKeyColours(const std::vector<std::uint32_t>& colours) {
    // Handed to the frame pacer so the server thread does not wait for the keyboard.
    m_frames.Submit(colours);
}

void SdkService::OnCustomMode() {
    // Posted because the light page's state is touched only on the UI thread.
    m_session.PostToUi([this] { ApplyDirect(); });
}

void SdkService::OnUpdateMode(std::uint32_t index, const Sdk::Mode& mode) {
    // `mode` is captured by value; the reference does not outlive this call.
    m_session.PostToUi([this, index, mode] { ApplyMode(index, mode); });
}

// The per-key effect, as the light page selects it; the clients' frames
// then colour the keys.
void SdkService::ApplyDirect() {
    int per_key_mode = 0;
    std::vector<LightInfo> lights;
    // Only stored effects are searched: with none stored, Direct does nothing here.
    KeyboardDB::Instance().GetLights(kLightProfile, lights);
    for (const LightInfo& light : lights) {
        if (Has(light.config_func, LightFeature::kPerKey)) {
            per_key_mode = light.mode;
            break;
        }
    }
    if (per_key_mode == 0) {
        return;
    }
    // Set even when the effect is already current, so the Rebuild below marks Direct active.
    m_direct = true;
    SessionLight& light = m_session.GetLight();
    // Switching, flushing and showing the page happen only when the effect changes.
    if (light.modes.GetCurrentMode() != per_key_mode) {
        light.modes.SelectLightMode(kSelectionChanged, per_key_mode);
        light.FlushTasks();
        m_session.ShowLightSettings();
    }
    Rebuild();
}

void SdkService::ApplyMode(std::uint32_t index, const Sdk::Mode& mode) {
    int value = 0;
    {
        std::lock_guard lock(m_lock);
        // The client's index is checked against the published list. The controller and the list
        // are replaced together, so it also fits the controller's modes.
        if (index >= m_modeValues.size() || !m_controller) {
            return;
        }
        value = m_modeValues[index];
    }
    if (value == kDirectModeValue) {
        ApplyDirect();
        return;
    }
    m_direct = false;
    // Only the UI thread replaces m_controller, so reading it here without the lock sees the
    // description the index was checked against.
    const Sdk::Mode described = m_controller->modes[index];
    SessionLight& light = m_session.GetLight();
    LightModes& modes = light.modes;
    // The effect is selected first so the settings below apply to it.
    if (modes.GetCurrentMode() != value) {
        modes.SelectLightMode(kSelectionChanged, value);
    }
    // Each setting the effect offers, through the light page's handlers;
    // values outside the effect's range are brought into it.
    if ((described.flags & Sdk::ModeFlag::kSpeed) != 0 && mode.speed != described.speed) {
        modes.SetSpeed(
            static_cast<int>(std::clamp(mode.speed, described.speed_min, described.speed_max)));
    }
    // A brightness of 0 is ignored.
    if ((described.flags & Sdk::ModeFlag::kBrightness) != 0 &&
        mode.brightness != described.brightness && mode.brightness != 0) {
        modes.SetBrightness(static_cast<int>(
            std::clamp(mode.brightness, described.brightness_min, described.brightness_max)));
    }
    const std::uint32_t directions =
        Sdk::ModeFlag::kDirectionLeftRight | Sdk::ModeFlag::kDirectionUpDown;
    // Any direction other than left or up is taken as right or down.
    if ((described.flags & directions) != 0 && mode.direction != described.direction) {
        const bool first =
            mode.direction == Sdk::Direction::kLeft || mode.direction == Sdk::Direction::kUp;
        modes.SetDirection(first);
    }
    if ((described.flags & Sdk::ModeFlag::kModeSpecificColour) != 0) {
        const bool random = mode.colour_mode == Sdk::ColourMode::kRandom;
        // A fixed colour is picked when it differs or the effect was random. A random request
        // switches only when the effect is not already random.
        if (!random && !mode.colours.empty() &&
            (described.colours.empty() || mode.colours.front() != described.colours.front() ||
             described.colour_mode == Sdk::ColourMode::kRandom)) {
            modes.PickColour(mode.colours.front(),
                             described.colour_mode == Sdk::ColourMode::kRandom);
        } else if (random && described.colour_mode != Sdk::ColourMode::kRandom) {
            modes.SetColorful(true, false);
        }
    }
    // The page is shown and the description rebuilt after the changes, so both follow them.
    light.FlushTasks();
    m_session.ShowLightSettings();
    Rebuild();
}

// ---- the session ----

void SdkService::OnConnectionState(const ConnectionState& state) {
    // Only displayed states count, and a repeat of the known connection state changes nothing.
    if (!state.display) {
        return;
    }
    const bool connected = m_session.IsConnected();
    if (connected == m_connected) {
        return;
    }
    m_connected = connected;
    // A keyboard that comes or goes starts without Direct and without a firmware version.
    m_direct = false;
    m_firmware.clear();
    Rebuild();
    m_server.NotifyDeviceListUpdated();
    // The firmware is read only while the server runs; Start reads it otherwise.
    if (connected && m_server.IsRunning()) {
        m_frames.Post([this] { ReadFirmware(); });
    }
}

void SdkService::OnPagesReload(unsigned page_flags) {
    // The light page's settings changed (by the page or by a client): the
    // description follows. Clients read it again when they ask for it.
    if ((page_flags & KeyboardDef::kPageLight) != 0) {
        Rebuild();
    }
}

} // namespace Quillon

// The lighting server over a keyboard session: it describes the session's
// keyboard to the lighting programs (one keyboard controller: its light
// effects as modes plus "Direct" for per-key colours, one matrix zone laid
// out from the layout's key rows and columns, one LED per key), takes their
// colours to the keyboard through the session's live key-colour path at the
// keyboard's frame rate, and their mode changes through the light page's
// logic, which the window then shows. Its settings live in settings.ini:
// "sdk_server" (1 on), "sdk_port" (0 or missing: 6742) and "sdk_address"
// (missing: 127.0.0.1; any other address is used with a warning).
//
// Ownership: the composition root makes one and gives it to the session,
// which keeps it and stops it first. Threads: the LightingServerControl and
// SessionListener calls on the UI thread; the SdkTarget calls on the
// server's thread; frames and the firmware read on the frame thread.
#pragma once

#include "app/openrgb/SdkFrames.h"
#include "app/openrgb/SdkServer.h"
#include "app/session/KeyboardSession.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quillon {

inline constexpr const wchar_t* kSettingSdkServer = L"sdk_server";
inline constexpr const wchar_t* kSettingSdkPort = L"sdk_port";
inline constexpr const wchar_t* kSettingSdkAddress = L"sdk_address";

// The listening address and port the settings name.
struct SdkEndpoint {
    std::string address = SdkServer::kDefaultAddress;
    std::uint16_t port = SdkServer::kDefaultPort;
};
SdkEndpoint ReadSdkEndpoint();

class SdkService final : public LightingServerControl, public SdkTarget, public SessionListener {
public:
    // The light effect the "Direct" mode selects: the first with per-key
    // colours. Its mode value in the description is this marker.
    static constexpr std::int32_t kDirectModeValue = 0;
    static constexpr const char* kDirectModeName = "Direct";

    explicit SdkService(KeyboardSession& session);
    ~SdkService() override;

    // LightingServerControl (UI thread).
    bool SetEnabled(bool enabled, std::string& reason) override;
    bool IsEnabled() const override { return m_server.IsRunning(); }
    void StartFromSettings() override;
    void Shutdown() override;

    // SdkTarget (server thread).
    std::shared_ptr<const Sdk::Controller> GetController() const override;
    void OnKeyColours(const std::vector<std::uint32_t>& colours) override;
    void OnCustomMode() override;
    void OnUpdateMode(std::uint32_t index, const Sdk::Mode& mode) override;

    // SessionListener (UI thread).
    void OnConnectionState(const ConnectionState& state) override;
    void OnPagesReload(unsigned page_flags) override;

    // For tests and the bench.
    SdkServer& GetServer() { return m_server; }
    SdkFrames& GetFrames() { return m_frames; }
    // Makes the description again from the session (UI thread).
    void Rebuild();

private:
    bool Start(std::string& reason);
    void ApplyDirect();
    void ApplyMode(std::uint32_t index, const Sdk::Mode& mode);
    // Frame thread: the firmware version, then a new description.
    void ReadFirmware();

    KeyboardSession& m_session;
    SdkServer m_server;
    bool m_listening = false; // a session listener (UI thread)
    bool m_connected = false; // UI thread
    bool m_direct = false;    // a client chose "Direct" (UI thread)
    std::string m_firmware;   // UI thread

    mutable std::mutex m_lock;
    std::shared_ptr<const Sdk::Controller> m_controller;
    std::vector<int> m_keyCodes;   // per LED
    std::vector<int> m_modeValues; // per mode: the light mode number, or 0 for Direct

    SdkFrames m_frames; // last: its thread reads the members above
};

} // namespace Quillon

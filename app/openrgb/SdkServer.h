// The lighting programs' server: a TCP socket (127.0.0.1:6742 unless told
// otherwise) that answers the OpenRGB SDK protocol for one controller, the
// keyboard its target describes. One thread waits in poll() on the listening
// socket, the clients and a wake-up event; it never waits for a client: a
// client that sends half a packet keeps only its own buffer, and one that
// does not read its replies is dropped once they pile up. At most
// kMaxClients are served; a further connection is closed at once.
//
// Ownership: the lighting service owns one. Threads: Start, Stop and the
// getters on the owner's thread; NotifyDeviceListUpdated from any thread;
// the target is called on the server's thread only.
#pragma once

#include "app/openrgb/SdkProtocol.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quillon {

// A file descriptor closed with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// What the server serves: the keyboard's description and what clients ask
// of it. Calls come on the server's thread and must not wait for the
// keyboard.
class SdkTarget {
public:
    virtual ~SdkTarget() = default;
    // The keyboard as it is now; null while none is connected (the server
    // then lists no controller).
    virtual std::shared_ptr<const Sdk::Controller> GetController() const = 0;
    // Every LED's colour (0x00BBGGRR), in LED order.
    virtual void OnKeyColours(const std::vector<std::uint32_t>& colours) = 0;
    // SetCustomMode: the mode for per-key colours.
    virtual void OnCustomMode() = 0;
    // UpdateMode and SaveMode: mode `index` of the description with the
    // client's settings.
    virtual void OnUpdateMode(std::uint32_t index, const Sdk::Mode& mode) = 0;
};

class SdkServer {
public:
    static constexpr std::uint16_t kDefaultPort = 6742;
    static constexpr const char* kDefaultAddress = "127.0.0.1";
    static constexpr std::size_t kMaxClients = 8;
    // Replies a client has not read yet beyond this drop it: it reads
    // nothing, or far too slowly.
    static constexpr std::size_t kMaxPendingBytes = 1024 * 1024;
    // The longest client name kept.
    static constexpr std::size_t kMaxNameBytes = 256;

    explicit SdkServer(SdkTarget& target);
    ~SdkServer();
    SdkServer(const SdkServer&) = delete;
    SdkServer& operator=(const SdkServer&) = delete;

    // Listens on `address` (an IPv4 address in dotted form) and `port` (0
    // picks a free one) and starts the thread. False with the reason when
    // the address is not one, the port is taken, or the process runs as
    // root (a network service of a desktop program never does).
    bool Start(const std::string& address, std::uint16_t port, std::string& error);
    // Closes every connection and the socket. Safe to call twice.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }
    // The port listened on (the chosen one when Start was given 0).
    std::uint16_t GetPort() const { return m_port; }
    std::size_t GetClientCount() const { return m_clientCount.load(); }

    // Tells every client of protocol 1 or later that the device list
    // changed (the keyboard came or went, or its description changed). Any
    // thread while the server runs.
    void NotifyDeviceListUpdated();

    // For tests: whether the process counts as root for Start.
    static void SetRootCheckForTests(bool (*is_root)());

private:
    struct Client;

    void Run();
    void Accept();
    // False when the client must go.
    bool ReadFrom(Client& client);
    bool WriteTo(Client& client);
    bool HandlePacket(Client& client, const Sdk::Header& header,
                      std::span<const std::uint8_t> body);
    void HandleController(Client& client, const Sdk::Header& header,
                          std::span<const std::uint8_t> body);
    void ApplyLeds(const Sdk::Header& header, const std::optional<Sdk::LedUpdate>& update);
    void Send(Client& client, std::uint32_t device, std::uint32_t id,
              std::span<const std::uint8_t> body);
    // The description now, with the colour state following it.
    std::shared_ptr<const Sdk::Controller> Current();

    SdkTarget& m_target;
    UniqueFd m_listen;
    UniqueFd m_wake; // eventfd: stop or a notice to send
    std::thread m_thread;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_listUpdated{false};
    std::atomic<std::size_t> m_clientCount{0};

    // Server thread only.
    std::vector<std::unique_ptr<Client>> m_clients;
    std::shared_ptr<const Sdk::Controller> m_controller;
    std::vector<std::uint32_t> m_colours;
};

} // namespace Quillon

/*
 * Runs the SDK listener on its own thread, as one poll loop over an eventfd for wake-ups, the
 * listening socket and every client socket. The loop reads requests, queues answers into each
 * client's send buffer, and passes colour and mode changes to the SdkTarget. Start prepares the
 * socket and eventfd before the thread exists, and Stop joins the thread before tearing them down,
 * so only the loop touches the client list while it runs. Partial packets wait in a client's input
 * buffer, and unsent replies wait in its output buffer until poll reports the socket writable. LED
 * updates are merged into a local copy of the colours, which is refreshed whenever the target
 * hands over a different controller.
 */
#include "app/openrgb/SdkServer.h"

#include "common/Log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quillon {

namespace {

// Connections waiting to be accepted: the system's limit, so that a burst
// of connections waits for the server instead of for the client's retry.
constexpr int kListenBacklog = SOMAXCONN;
// The protocol version that brought the device list notice.
constexpr std::uint32_t kNoticeVersion = 1;
// Bytes read from a client at once.
constexpr std::size_t kReadChunk = 16 * 1024;

bool IsRootUser() {
    return geteuid() == 0;
}

// Swapped by SetRootCheckForTests; a null argument there restores IsRootUser.
bool (*g_isRoot)() = IsRootUser;

std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

void UniqueFd::Reset(int fd) {
    // Closes the descriptor held before, if it is valid, then takes the new one.
    if (m_fd >= 0) {
        close(m_fd);
    }
    m_fd = fd;
}

struct SdkServer::Client {
    UniqueFd socket;
    // Received bytes that do not yet form a whole packet; handled packets are cut from the front
    // after each read.
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    // How much of out has already gone to the socket; out is cleared only once all of it is sent.
    std::size_t outSent = 0;
    // The protocol this client and Quillon agreed on; 0 until it asks.
    std::uint32_t version = 0;
    std::string name;
};

SdkServer::SdkServer(SdkTarget& target) : m_target(target) {}

SdkServer::~SdkServer() {
    Stop();
}

void SdkServer::SetRootCheckForTests(bool (*is_root)()) {
    g_isRoot = is_root ? is_root : IsRootUser;
}

bool SdkServer::Start(const std::string& address, std::uint16_t port, std::string& error) {
    if (IsRunning()) {
        return true;
    }
    if (g_isRoot()) {
        error = "the lighting server does not run as root";
        return false;
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return false;
    }
    // Non-blocking, so accept4 can drain the queue until EAGAIN without stalling the loop.
    UniqueFd listen_socket(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listen_socket.IsValid()) {
        error = Errno("socket");
        return false;
    }
    const int yes = 1;
    setsockopt(listen_socket.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(listen_socket.Get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        error = Errno(("bind " + address + ":" + std::to_string(port)).c_str());
        return false;
    }
    if (listen(listen_socket.Get(), kListenBacklog) != 0) {
        error = Errno("listen");
        return false;
    }
    // Reading the bound address back gives the real port when port 0 asked the system to choose
    // one.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(listen_socket.Get(), reinterpret_cast<sockaddr*>(&bound), &length);
    UniqueFd wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake.IsValid()) {
        error = Errno("eventfd");
        return false;
    }
    // Members are set only after every step has succeeded; on an earlier failure the local
    // UniqueFds close whatever was opened, and the server stays stopped.
    m_port = ntohs(bound.sin_port);
    m_listen = std::move(listen_socket);
    m_wake = std::move(wake);
    m_stop = false;
    // The thread starts last, after the descriptors it polls are in place.
    m_thread = std::thread([this] { Run(); });
    return true;
}

void SdkServer::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_stop = true;
    const std::uint64_t one = 1;
    // Eight bytes written to the eventfd make its poll entry readable, waking a loop that is
    // blocked with no timeout.
    [[maybe_unused]] const ssize_t written = write(m_wake.Get(), &one, sizeof one);
    m_thread.join();
    // Clients are cleared only after the join, when the loop can no longer use them.
    m_clients.clear();
    m_clientCount = 0;
    m_listen.Reset();
    m_wake.Reset();
}

void SdkServer::NotifyDeviceListUpdated() {
    // The flag is set before the wake so the woken loop sees it; a notice sent before Start only
    // leaves the flag set for the first round.
    m_listUpdated = true;
    if (m_wake.IsValid()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake.Get(), &one, sizeof one);
    }
}

void SdkServer::Run() {
    std::vector<pollfd> polls;
    while (!m_stop) {
        polls.clear();
        // Entry 0 is the wake eventfd and entry 1 the listener; clients follow from entry 2, in
        // list order.
        polls.push_back({m_wake.Get(), POLLIN, 0});
        polls.push_back({m_listen.Get(), POLLIN, 0});
        for (const auto& client : m_clients) {
            const short events =
                static_cast<short>(POLLIN | (client->out.size() > client->outSent ? POLLOUT : 0));
            polls.push_back({client->socket.Get(), events, 0});
        }
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any poll error other than EINTR ends the loop; the clients stay open until Stop
            // clears them.
            Common::LogProgramFault(Errno("lighting server: poll"));
            return;
        }
        if ((polls[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            // Draining the counter clears the eventfd, so the next poll blocks again.
            [[maybe_unused]] const ssize_t got = read(m_wake.Get(), &count, sizeof count);
        }
        if (m_stop) {
            return;
        }
        // The clients polled are the first ones of the list: one accepted
        // below is polled from the next round on.
        std::vector<Client*> gone;
        for (std::size_t i = 0; i < m_clients.size() && i + 2 < polls.size(); ++i) {
            Client& client = *m_clients[i];
            const short revents = polls[i + 2].revents;
            // An error or an invalid socket drops the client without reading. A hangup still goes
            // through ReadFrom, where a recv result of 0 drops the client.
            bool keep = (revents & (POLLERR | POLLNVAL)) == 0;
            if (keep && (revents & (POLLIN | POLLHUP)) != 0) {
                keep = ReadFrom(client);
            }
            if (keep && (revents & POLLOUT) != 0) {
                keep = WriteTo(client);
            }
            if (!keep) {
                gone.push_back(&client);
            }
        }
        // exchange clears the flag as it tests it, so several updates arriving between rounds are
        // announced once.
        if (m_listUpdated.exchange(false)) {
            for (const auto& client : m_clients) {
                // The notice came with protocol 1: older clients do not
                // know it.
                if (client->version >= kNoticeVersion) {
                    Send(*client, 0, Sdk::kDeviceListUpdated, {});
                }
            }
        }
        for (const auto& client : m_clients) {
            // Checked after this round's replies were queued and flushed as far as the socket took
            // them; more than kMaxPendingBytes left unsent drops the client.
            if (client->out.size() - client->outSent > kMaxPendingBytes) {
                Common::LogInputFault("lighting server: client \"" + client->name +
                                      "\" reads none of its replies: dropped");
                gone.push_back(client.get());
            }
        }
        // Clients are removed only here, after the loops above, so the references taken in those
        // loops stay valid while in use.
        std::erase_if(m_clients, [&gone](const std::unique_ptr<Client>& client) {
            return std::find(gone.begin(), gone.end(), client.get()) != gone.end();
        });
        if ((polls[1].revents & POLLIN) != 0) {
            // Accepting after the erase lets the places just freed count toward kMaxClients.
            Accept();
        }
        m_clientCount = m_clients.size();
    }
}

void SdkServer::Accept() {
    while (true) {
        // Loops until accept4 fails, draining every connection the listener holds.
        UniqueFd socket(accept4(m_listen.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.IsValid()) {
            return; // EAGAIN: none left; other errors: the next round tries again
        }
        if (m_clients.size() >= kMaxClients) {
            Common::LogInputFault("lighting server: a ninth client was turned away");
            continue; // closed at once
        }
        auto client = std::make_unique<Client>();
        client->socket = std::move(socket);
        m_clients.push_back(std::move(client));
    }
}

bool SdkServer::ReadFrom(Client& client) {
    // One recv per poll report; poll is level-triggered, so bytes still in the socket bring the
    // client back next round.
    std::uint8_t chunk[kReadChunk];
    const ssize_t got = recv(client.socket.Get(), chunk, sizeof chunk, 0);
    if (got == 0) {
        return false; // closed by the client
    }
    if (got < 0) {
        // A read that would block or was interrupted keeps the client; any other error drops it.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    client.in.insert(client.in.end(), chunk, chunk + got);
    std::size_t at = 0;
    // Handles every whole packet in the buffer. With 30 bytes in and a first packet of 16 + 4, the
    // packet at 0 is handled, at becomes 20, and the 10 bytes left wait for more.
    while (true) {
        const std::span<const std::uint8_t> rest(client.in.data() + at, client.in.size() - at);
        Sdk::Header header;
        const Sdk::HeaderResult result = Sdk::ParseHeader(rest, header);
        if (result == Sdk::HeaderResult::Short) {
            break;
        }
        // BadMagic and Oversize drop the client at once; Oversize is caught from the header alone,
        // before any of the body is buffered.
        if (result != Sdk::HeaderResult::Ok) {
            Common::LogInputFault(result == Sdk::HeaderResult::BadMagic
                                      ? "lighting server: a packet without its magic: client "
                                        "dropped"
                                      : "lighting server: a packet of " +
                                            std::to_string(header.size) +
                                            " bytes is too large: client dropped");
            return false;
        }
        if (rest.size() < Sdk::kHeaderBytes + header.size) {
            break; // the body is still on its way
        }
        if (!HandlePacket(client, header, rest.subspan(Sdk::kHeaderBytes, header.size))) {
            return false;
        }
        at += Sdk::kHeaderBytes + header.size;
    }
    client.in.erase(client.in.begin(), client.in.begin() + static_cast<long>(at));
    return true;
}

bool SdkServer::WriteTo(Client& client) {
    while (client.outSent < client.out.size()) {
        const ssize_t sent = send(client.socket.Get(), client.out.data() + client.outSent,
                                  client.out.size() - client.outSent, MSG_NOSIGNAL);
        if (sent < 0) {
            // A full socket buffer keeps the client, and the rest goes out when POLLOUT is
            // reported. Other errors drop the client; MSG_NOSIGNAL turns a closed peer into an
            // error here instead of a signal.
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        client.outSent += static_cast<std::size_t>(sent);
    }
    // Only a fully sent buffer is cleared, so until then outSent indexes into out.
    client.out.clear();
    client.outSent = 0;
    return true;
}

void SdkServer::Send(Client& client, std::uint32_t device, std::uint32_t id,
                     std::span<const std::uint8_t> body) {
    const std::vector<std::uint8_t> packet = Sdk::EncodePacket(device, id, body);
    client.out.insert(client.out.end(), packet.begin(), packet.end());
    // Most replies fit the socket's buffer: sent now, no extra round.
    WriteTo(client);
}

std::shared_ptr<const Sdk::Controller> SdkServer::Current() {
    std::shared_ptr<const Sdk::Controller> controller = m_target.GetController();
    // A pointer comparison: the local colours are reset only when the target hands over a
    // different controller object, so partial LED updates accumulate in between.
    if (controller != m_controller) {
        m_controller = controller;
        m_colours = controller ? controller->colours : std::vector<std::uint32_t>{};
        // Pads with black, or cuts, to one colour per LED: 104 LED names and 100 colours get 4
        // zeros appended.
        m_colours.resize(controller ? controller->led_names.size() : 0, 0);
    }
    return controller;
}

bool SdkServer::HandlePacket(Client& client, const Sdk::Header& header,
                             std::span<const std::uint8_t> body) {
    switch (header.id) {
    case Sdk::kRequestControllerCount:
        Send(client, 0, header.id, Sdk::EncodeNumber(Current() ? 1 : 0));
        return true;
    case Sdk::kRequestProtocolVersion: {
        const std::optional<std::uint32_t> version = Sdk::DecodeVersion(body);
        if (!version) {
            Common::LogInputFault("lighting server: a malformed version request");
            // A malformed request is logged and skipped; like every case here, it keeps the
            // client.
            return true;
        }
        // The client's own version, capped at 4, decides how its mode requests are read, while the
        // reply names Quillon's highest version. Asking for 5 stores 4 and answers 4.
        client.version = std::min(*version, Sdk::kHighestVersion);
        Send(client, 0, header.id, Sdk::EncodeNumber(Sdk::kHighestVersion));
        return true;
    }
    case Sdk::kSetClientName:
        client.name = Sdk::DecodeText(body, kMaxNameBytes);
        return true;
    case Sdk::kRequestProfileList:
    case Sdk::kRequestPluginList:
        // Quillon keeps no profiles or plugins of this protocol.
        Send(client, 0, header.id, Sdk::EncodeEmptyList());
        return true;
    case Sdk::kRequestRescanDevices:
    case Sdk::kRequestSaveProfile:
    case Sdk::kRequestLoadProfile:
    case Sdk::kRequestDeleteProfile:
        return true;
    case Sdk::kRequestControllerData:
    case Sdk::kResizeZone:
    case Sdk::kUpdateLeds:
    case Sdk::kUpdateZoneLeds:
    case Sdk::kUpdateSingleLed:
    case Sdk::kSetCustomMode:
    case Sdk::kUpdateMode:
    case Sdk::kSaveMode:
        HandleController(client, header, body);
        return true;
    default:
        // A newer client's request: its body is skipped, the client stays.
        Common::LogInputFault("lighting server: packet id " + std::to_string(header.id) +
                              " is not known");
        return true;
    }
}

void SdkServer::HandleController(Client& client, const Sdk::Header& header,
                                 std::span<const std::uint8_t> body) {
    const std::shared_ptr<const Sdk::Controller> controller = Current();
    // Device 0 is the only controller; any other index, or no controller at all, is logged and
    // ignored.
    if (!controller || header.device != 0) {
        Common::LogInputFault("lighting server: no controller " + std::to_string(header.device));
        return;
    }
    switch (header.id) {
    case Sdk::kRequestControllerData: {
        const std::optional<std::uint32_t> version = Sdk::DecodeVersion(body);
        if (!version) {
            Common::LogInputFault("lighting server: a malformed controller request");
            return;
        }
        // The reply reads as the version asked for, at most Quillon's own.
        Send(client, header.device, header.id,
             Sdk::EncodeController(*controller, std::min(*version, Sdk::kHighestVersion)));
        return;
    }
    case Sdk::kUpdateLeds:
        ApplyLeds(header, Sdk::DecodeUpdateLeds(body));
        return;
    case Sdk::kUpdateZoneLeds: {
        std::optional<Sdk::LedUpdate> update = Sdk::DecodeUpdateZoneLeds(body);
        if (update && update->zone != 0) {
            update.reset(); // the keyboard has one zone
        }
        ApplyLeds(header, update);
        return;
    }
    case Sdk::kUpdateSingleLed:
        ApplyLeds(header, Sdk::DecodeUpdateSingleLed(body));
        return;
    case Sdk::kSetCustomMode:
        m_target.OnCustomMode();
        return;
    case Sdk::kUpdateMode:
    case Sdk::kSaveMode: {
        // Unlike the controller data request, the mode layout here follows the version the client
        // agreed on earlier, or 0 if it never asked.
        const std::optional<Sdk::ModeUpdate> update = Sdk::DecodeUpdateMode(body, client.version);
        if (!update || update->index >= controller->modes.size()) {
            Common::LogInputFault("lighting server: a malformed or unknown mode");
            return;
        }
        m_target.OnUpdateMode(update->index, update->mode);
        return;
    }
    default:
        return; // ResizeZone: a keyboard's zone keeps its size
    }
}

void SdkServer::ApplyLeds(const Sdk::Header& header, const std::optional<Sdk::LedUpdate>& update) {
    // Rejects a failed decode, an empty list, or a first LED past the keyboard's LED count.
    if (!update || update->colours.empty() || update->first >= m_colours.size()) {
        Common::LogInputFault("lighting server: colour update " + std::to_string(header.id) +
                              " is malformed or names no LED");
        return;
    }
    // Colours beyond the keyboard's LEDs are left out.
    const std::size_t count = std::min(update->colours.size(), m_colours.size() - update->first);
    std::copy_n(update->colours.begin(), count,
                m_colours.begin() + static_cast<long>(update->first));
    // The target always gets the full merged colour list, not only the part that changed.
    m_target.OnKeyColours(m_colours);
}

} // namespace Quillon

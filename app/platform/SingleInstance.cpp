#include "app/platform/SingleInstance.h"

#include "app/base/AppPaths.h"
#include "common/Utf.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace Quillon {

namespace {

// What a second start sends and what the first answers.
constexpr std::string_view kShowRequest = "show\n";
constexpr std::string_view kShowAnswer = "ok\n";
// How long the first copy waits for a connected client to send its request.
constexpr int kRequestTimeoutMs = 1000;
// Clients waited for at once; a real second start sends its request at
// once, so only a flood of idle connections ever fills this.
constexpr std::size_t kMaxPendingClients = 64;
// A second start can find the lock taken before the first has bound its
// socket (the two steps follow each other at start-up); it retries the
// connection this often within its time limit.
constexpr int kConnectRetryMs = 50;

// The socket file this process made as a first copy, for RemoveSocketFile.
std::mutex g_boundLock;
std::string g_boundSocket;

void ForgetBoundSocket(bool remove) {
    std::lock_guard lock(g_boundLock);
    if (remove && !g_boundSocket.empty())
        ::unlink(g_boundSocket.c_str());
    g_boundSocket.clear();
}

std::string ComponentOf(const std::wstring& name) {
    return Common::WideToUtf8(PathComponentOf(name));
}

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Waits for `events` on `fd` for at most `timeoutMs`; false on time-out or error.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & events) != 0;
}

bool SendAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads until `expected` has arrived whole or the peer stops; true when the
// bytes match.
bool ReceiveExactly(int fd, std::string_view expected, int timeoutMs) {
    char buffer[16];
    std::size_t got = 0;
    while (got < expected.size()) {
        if (!WaitFor(fd, POLLIN, timeoutMs))
            return false;
        ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, expected.size() - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (std::string_view(buffer, static_cast<std::size_t>(n)) !=
            expected.substr(got, static_cast<std::size_t>(n)))
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string SingleInstance::GetRuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && ::access(runtime, W_OK | X_OK) == 0)
            return runtime;
    }
    // A folder only this user may enter; one that someone else made, or a
    // link planted in its place, is not used.
    std::string folder = "/tmp/quillon-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? folder : std::string();
}

std::string SingleInstance::GetLockPath(const std::wstring& deviceName) {
    std::string folder = GetRuntimeFolder();
    return folder.empty() ? folder : folder + "/" + ComponentOf(deviceName) + ".lock";
}

std::string SingleInstance::GetSocketPath(const std::wstring& deviceName) {
    std::string folder = GetRuntimeFolder();
    if (folder.empty())
        return folder;
    std::string path = folder + "/" + ComponentOf(deviceName) + ".sock";
    if (path.size() < sizeof(sockaddr_un::sun_path))
        return path;
    char hashed[32];
    std::snprintf(hashed, sizeof hashed, "/quillon-%016zx.sock",
                  std::hash<std::string>{}(ComponentOf(deviceName)));
    return folder + hashed;
}

void SingleInstance::RemoveSocketFile() {
    ForgetBoundSocket(true);
}

SingleInstance::~SingleInstance() {
    StopListening();
    if (m_listenFd >= 0)
        ForgetBoundSocket(false);
    if (m_role == Role::First && !m_socketPath.empty())
        ::unlink(m_socketPath.c_str());
    CloseFd(m_listenFd);
    CloseFd(m_lockFd);
}

SingleInstance::Role SingleInstance::Acquire(const std::wstring& deviceName) {
    m_deviceName = deviceName;
    m_socketPath = GetSocketPath(deviceName);
    std::string lockPath = GetLockPath(deviceName);
    if (lockPath.empty())
        return m_role = Role::Unknown;
    m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0)
        return m_role = Role::Unknown;
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        bool taken = errno == EWOULDBLOCK;
        CloseFd(m_lockFd);
        return m_role = taken ? Role::Second : Role::Unknown;
    }
    m_role = Role::First;

    // A socket file left by a killed copy is replaced.
    sockaddr_un address;
    if (!FillAddress(m_socketPath, address))
        return m_role;
    ::unlink(m_socketPath.c_str());
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return m_role;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, SOMAXCONN) != 0) {
        CloseFd(m_listenFd);
    } else {
        std::lock_guard lock(g_boundLock);
        g_boundSocket = m_socketPath;
    }
    return m_role;
}

bool SingleInstance::AskFirstToShow(int timeoutMs) {
    sockaddr_un address;
    if (!FillAddress(m_socketPath, address))
        return false;
    for (int waited = 0;; waited += kConnectRetryMs) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            bool answered = SendAll(fd, kShowRequest) && ReceiveExactly(fd, kShowAnswer, timeoutMs);
            ::close(fd);
            return answered;
        }
        ::close(fd);
        if (waited >= timeoutMs)
            return false;
        ::usleep(kConnectRetryMs * 1000);
    }
}

bool SingleInstance::StartListening(std::function<void()> onShow, CommandHandler onCommand) {
    if (m_listenFd < 0 || m_listener.joinable())
        return false;
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0)
        return false;
    m_onShow = std::move(onShow);
    m_onCommand = std::move(onCommand);
    m_listener = std::thread([this] { ListenLoop(); });
    return true;
}

void SingleInstance::StopListening() {
    if (m_listener.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_stopFd, &one, sizeof one);
        m_listener.join();
    }
    CloseFd(m_stopFd);
}

namespace {

constexpr std::string_view kCommandTag = "cmd ";
constexpr std::string_view kAnswerTag = "ans ";
// Digits of a frame's length: enough for the largest frame.
constexpr std::size_t kMaxLengthDigits = 8;
// How long the first copy tries to hand a command's answer over.
constexpr int kAnswerTimeoutMs = 2000;

// A connected client whose request has not arrived whole yet.
struct PendingClient {
    int fd = -1;
    std::string got; // what arrived so far
    std::chrono::steady_clock::time_point deadline;
};

enum class Request { Incomplete, Show, Command, Invalid };

// Where a frame "<tag><length>\n<payload>" stands in `bytes`: the payload's
// offset and length once the header is whole; Invalid past the limits.
Request ParseFrame(std::string_view bytes, std::string_view tag, std::size_t limit,
                   std::size_t& offset, std::size_t& length) {
    const std::size_t header = std::min(bytes.size(), tag.size());
    if (bytes.substr(0, header) != tag.substr(0, header)) {
        return Request::Invalid;
    }
    if (bytes.size() <= tag.size()) {
        return Request::Incomplete;
    }
    const std::size_t newline = bytes.find('\n', tag.size());
    const std::size_t digits =
        (newline == std::string_view::npos ? bytes.size() : newline) - tag.size();
    if (digits > kMaxLengthDigits) {
        return Request::Invalid;
    }
    if (newline == std::string_view::npos) {
        return Request::Incomplete;
    }
    std::size_t value = 0;
    for (char c : bytes.substr(tag.size(), digits)) {
        if (c < '0' || c > '9') {
            return Request::Invalid;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (digits == 0 || value > limit) {
        return Request::Invalid;
    }
    offset = newline + 1;
    length = value;
    if (bytes.size() > offset + length) {
        return Request::Invalid;
    }
    return bytes.size() == offset + length ? Request::Command : Request::Incomplete;
}

// What the bytes so far make: "show\n", a whole command frame, not yet
// either, or nothing this socket serves.
Request Classify(std::string_view bytes, std::size_t& offset, std::size_t& length) {
    if (!bytes.empty() && bytes.front() == kShowRequest.front()) {
        // What follows a whole "show\n" is not looked at.
        const std::size_t head = std::min(bytes.size(), kShowRequest.size());
        if (bytes.substr(0, head) != kShowRequest.substr(0, head)) {
            return Request::Invalid;
        }
        return head == kShowRequest.size() ? Request::Show : Request::Incomplete;
    }
    return ParseFrame(bytes, kCommandTag, SingleInstance::kMaxRequestBytes, offset, length);
}

// Reads what `client` has sent; the request it completes, if any.
Request ReadRequest(PendingClient& client) {
    char buffer[4096];
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return Request::Incomplete;
    }
    if (n <= 0) {
        return Request::Invalid;
    }
    client.got.append(buffer, static_cast<std::size_t>(n));
    std::size_t offset = 0;
    std::size_t length = 0;
    return Classify(client.got, offset, length);
}

// Only this user's own processes are served (the folder is private too; the
// check also holds where the folder is shared, as /tmp).
bool IsOwnUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials && credentials.uid == ::geteuid();
}

// Sends `text` within `timeoutMs` on a socket that may be non-blocking.
bool SendWithin(int fd, std::string_view text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!text.empty()) {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitFor(fd, POLLOUT, static_cast<int>(left.count()))) {
            return false;
        }
    }
    return true;
}

// A command's connection, closed when the last reply handle goes.
struct ClientConnection {
    explicit ClientConnection(int descriptor) : fd(descriptor) {}
    ~ClientConnection() { CloseFd(fd); }
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;
    std::mutex lock;
    int fd;
};

SingleInstance::CommandReply MakeReply(int fd) {
    auto connection = std::make_shared<ClientConnection>(fd);
    return [connection](const std::string& answer) {
        std::lock_guard lock(connection->lock);
        if (connection->fd < 0) {
            return;
        }
        if (answer.size() <= SingleInstance::kMaxAnswerBytes) {
            const std::string header =
                std::string(kAnswerTag) + std::to_string(answer.size()) + "\n";
            SendWithin(connection->fd, header + answer, kAnswerTimeoutMs);
        }
        CloseFd(connection->fd);
    };
}

} // namespace

bool SingleInstance::SendCommand(const std::string& request, std::string& answer, int timeoutMs) {
    sockaddr_un address;
    if (request.size() > kMaxRequestBytes || !FillAddress(m_socketPath, address)) {
        return false;
    }
    int fd = -1;
    for (int waited = 0;; waited += kConnectRetryMs) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
        CloseFd(fd);
        if (waited >= timeoutMs) {
            return false;
        }
        ::usleep(kConnectRetryMs * 1000);
    }
    // The answer comes from a process that is not necessarily ours either.
    bool done = IsOwnUser(fd) && SendAll(fd, std::string(kCommandTag) +
                                                 std::to_string(request.size()) + "\n" + request);
    std::string got;
    std::size_t offset = 0;
    std::size_t length = 0;
    Request state = Request::Incomplete;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (done && state == Request::Incomplete) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitFor(fd, POLLIN, static_cast<int>(left.count()))) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
        state = ParseFrame(got, kAnswerTag, kMaxAnswerBytes, offset, length);
    }
    CloseFd(fd);
    if (state != Request::Command) {
        return false;
    }
    answer = got.substr(offset, length);
    return true;
}

void SingleInstance::ListenLoop() {
    // Clients are served side by side, each for at most kRequestTimeoutMs:
    // one that never writes, or a crowd of them, cannot keep a real second
    // start waiting. Beyond kMaxPendingClients the oldest is dropped.
    std::vector<PendingClient> pending;
    std::vector<pollfd> fds;
    const auto drop = [&](std::size_t i) {
        ::close(pending[i].fd);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = pending.size(); i-- > 0;) {
            if (pending[i].deadline <= now) {
                drop(i);
            }
        }
        int timeout = -1;
        if (!pending.empty()) {
            const auto first =
                std::min_element(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
                    return a.deadline < b.deadline;
                })->deadline;
            timeout =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(first - now).count());
        }
        fds.assign({{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}});
        for (const PendingClient& client : pending) {
            fds.push_back({client.fd, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            break;
        if (fds[0].revents & (POLLERR | POLLNVAL))
            break;
        // Clients first (their slots match fds from index 2 on), newest
        // connections after.
        for (std::size_t i = pending.size(); i-- > 0;) {
            if (fds[i + 2].revents == 0)
                continue;
            const Request request = ReadRequest(pending[i]);
            if (request == Request::Incomplete)
                continue;
            if (request == Request::Show) {
                if (m_onShow)
                    m_onShow();
                SendAll(pending[i].fd, kShowAnswer);
            } else if (request == Request::Command && m_onCommand) {
                // The connection now belongs to the reply.
                std::size_t offset = 0;
                std::size_t length = 0;
                Classify(pending[i].got, offset, length);
                std::string payload = pending[i].got.substr(offset, length);
                CommandReply reply = MakeReply(pending[i].fd);
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                m_onCommand(std::move(payload), std::move(reply));
                continue;
            }
            drop(i);
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0 && !IsOwnUser(client)) {
                ::close(client);
            } else if (client >= 0) {
                if (pending.size() >= kMaxPendingClients)
                    drop(0);
                pending.push_back({client,
                                   {},
                                   std::chrono::steady_clock::now() +
                                       std::chrono::milliseconds(kRequestTimeoutMs)});
            }
        }
    }
    for (std::size_t i = pending.size(); i-- > 0;)
        drop(i);
}

} // namespace Quillon

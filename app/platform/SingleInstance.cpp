#include "app/platform/SingleInstance.h"

#include "app/base/AppPaths.h"
#include "common/Utf.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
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
// Clients waited for at once; a real second start sends its five bytes at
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

bool SingleInstance::StartListening(std::function<void()> onShow) {
    if (m_listenFd < 0 || m_listener.joinable())
        return false;
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0)
        return false;
    m_onShow = std::move(onShow);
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

// A connected client whose request has not arrived whole yet.
struct PendingClient {
    int fd = -1;
    std::size_t got = 0; // bytes of kShowRequest received so far
    std::chrono::steady_clock::time_point deadline;
};

// Reads what `client` has sent. Done (true) when the request is whole, or
// when the client is to be dropped (`valid` false): it sent something else,
// or hung up.
bool ReadRequest(PendingClient& client, bool& valid) {
    char buffer[16];
    const std::size_t want = std::min(sizeof buffer, kShowRequest.size() - client.got);
    const ssize_t n = ::recv(client.fd, buffer, want, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return false;
    }
    valid = n > 0 && std::string_view(buffer, static_cast<std::size_t>(n)) ==
                         kShowRequest.substr(client.got, static_cast<std::size_t>(n));
    if (!valid) {
        return true;
    }
    client.got += static_cast<std::size_t>(n);
    return client.got == kShowRequest.size();
}

} // namespace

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
            bool valid = false;
            if (!ReadRequest(pending[i], valid))
                continue;
            if (valid) {
                if (m_onShow)
                    m_onShow();
                SendAll(pending[i].fd, kShowAnswer);
            }
            drop(i);
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                if (pending.size() >= kMaxPendingClients)
                    drop(0);
                pending.push_back({client, 0,
                                   std::chrono::steady_clock::now() +
                                       std::chrono::milliseconds(kRequestTimeoutMs)});
            }
        }
    }
    for (std::size_t i = pending.size(); i-- > 0;)
        drop(i);
}

} // namespace Quillon

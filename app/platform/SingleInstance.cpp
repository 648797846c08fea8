#include "app/platform/SingleInstance.h"

#include "app/base/AppPaths.h"
#include "common/Utf.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Quillon {

namespace {

// What a second start sends and what the first answers.
constexpr std::string_view kShowRequest = "show\n";
constexpr std::string_view kShowAnswer = "ok\n";
// How long the first copy waits for a connected client to send its request.
constexpr int kRequestTimeoutMs = 1000;
// A second start can find the lock taken before the first has bound its
// socket (the two steps follow each other at start-up); it retries the
// connection this often within its time limit.
constexpr int kConnectRetryMs = 50;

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

SingleInstance::~SingleInstance() {
    StopListening();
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
        ::listen(m_listenFd, SOMAXCONN) != 0)
        CloseFd(m_listenFd);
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

void SingleInstance::ListenLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & (POLLERR | POLLNVAL))
            return;
        int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // A client that sends anything else, or nothing in time, is dropped.
        if (ReceiveExactly(client, kShowRequest, kRequestTimeoutMs)) {
            if (m_onShow)
                m_onShow();
            SendAll(client, kShowAnswer);
        }
        ::close(client);
    }
}

} // namespace Quillon

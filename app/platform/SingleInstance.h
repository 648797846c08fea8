// One running copy per device name. The first start holds an exclusive
// flock on "<name>.lock" in $XDG_RUNTIME_DIR (without one: a per-user folder
// /tmp/quillon-<uid>, mode 0700) and listens on the Unix socket "<name>.sock"
// beside it. A later start finds the lock taken, connects to the socket and
// asks the first copy to show its window; then it ends.
//
// The kernel drops a flock when its process dies, so a killed copy leaves no
// lock behind; the socket file it leaves is replaced by the next first start.
// Names are used as one path component ("/" becomes "_"); a name too long for
// a socket address is replaced by a hash of it.
//
// Besides "show", the socket carries the command line's requests: a frame
// "cmd <length>\n" with an opaque request, answered by "ans <length>\n"
// with an opaque answer. Only a peer of this user (checked through the
// socket's peer credentials) is served at all.
//
// Threads: Acquire, AskFirstToShow, SendCommand and StopListening on one
// thread (the UI thread); the show and command callbacks run on the
// listener thread and must only post; a command's reply may be called on
// any thread, once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace Quillon {

class SingleInstance {
public:
    // Largest request and answer of a command frame.
    static constexpr std::size_t kMaxRequestBytes = 128 * 1024;
    static constexpr std::size_t kMaxAnswerBytes = 8 * 1024 * 1024;

    // Sends the answer to a command and closes its connection; calling it
    // again does nothing, and dropping it unanswered closes the connection.
    using CommandReply = std::function<void(const std::string& answer)>;
    using CommandHandler = std::function<void(std::string request, CommandReply reply)>;

    enum class Role {
        First,   // this process holds the lock
        Second,  // another process holds it
        Unknown, // no lock could be made; the caller runs as if first
    };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock for `deviceName` and, when first, binds the socket at
    // once, so a request that arrives before StartListening waits in the
    // socket's queue.
    Role Acquire(const std::wstring& deviceName);
    Role GetRole() const { return m_role; }

    // Second start: asks the first to show its window and waits for its
    // answer (at most `timeoutMs`). True when the first confirmed.
    bool AskFirstToShow(int timeoutMs = 2000);
    // Second start: hands a command to the first and waits at most
    // `timeoutMs` for its answer. False when no first copy answered.
    bool SendCommand(const std::string& request, std::string& answer, int timeoutMs = 10000);

    // First start: answers requests on a thread of its own, calling `onShow`
    // there for each one. False without a socket.
    bool StartListening(std::function<void()> onShow, CommandHandler onCommand = {});
    // Ends the listener thread (also done by the destructor).
    void StopListening();
    // The quick exit paths end the process without destructors: they call
    // this first, so a first copy's socket file does not stay behind. Any
    // thread; nothing happens when this process is no first copy.
    static void RemoveSocketFile();

    // Where the lock and the socket are (or would be) for a device name.
    static std::string GetLockPath(const std::wstring& deviceName);
    static std::string GetSocketPath(const std::wstring& deviceName);
    // $XDG_RUNTIME_DIR when it is a usable folder, else /tmp/quillon-<uid>
    // (made on demand); empty when neither can be used.
    static std::string GetRuntimeFolder();

private:
    void ListenLoop();

    Role m_role = Role::Unknown;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_stopFd = -1; // eventfd that wakes the listener to end it
    std::string m_socketPath;
    std::wstring m_deviceName;
    std::function<void()> m_onShow;
    CommandHandler m_onCommand;
    std::thread m_listener;
};

} // namespace Quillon

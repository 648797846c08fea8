/*
 * Reads a named pipe on its own thread and turns each complete line into an action on the
 * simulated keyboard: attach in a connection mode, detach, set a firmware version, or pass a key
 * to the installed key handler. Start creates or reuses the pipe, opens an eventfd and launches
 * the loop. Stop wakes the loop through the eventfd, joins it, closes both descriptors and removes
 * the pipe only when Start created it.
 */
#include "sim/SimControl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <sstream>

namespace Quillon {

int SimModeFromName(const std::string& name) {
    if (name == "wired") {
        return 0;
    }
    if (name == "wireless" || name == "receiver") {
        return 1;
    }
    if (name == "bluetooth") {
        return 2;
    }
    return -1;
}

SimControl::SimControl(std::shared_ptr<SimKeyboard> keyboard) : m_keyboard(std::move(keyboard)) {}

SimControl::~SimControl() {
    Stop();
}

bool SimControl::Execute(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    std::string argument;
    // A missing word leaves its string empty; words past the second are ignored except by "key".
    words >> command >> argument;
    if (command == "attach") {
        const int mode = SimModeFromName(argument);
        return mode >= 0 && m_keyboard->Attach(mode);
    }
    if (command == "detach" && argument.empty()) {
        m_keyboard->Detach();
        return true;
    }
    if (command == "firmware" && !argument.empty()) {
        char* end = nullptr;
        // Parsed as hex, so "0105" gives 0x105; trailing text or a value wider than 16 bits is
        // refused.
        const unsigned long version = std::strtoul(argument.c_str(), &end, 16);
        if (*end != '\0' || version > 0xFFFF) {
            return false;
        }
        m_keyboard->SetFirmwareVersion(static_cast<std::uint16_t>(version));
        return true;
    }
    if (command == "key") {
        return ExecuteKey(argument, words);
    }
    return false;
}

void SimControl::SetKeyHandler(KeyHandler handler) {
    std::lock_guard lock(m_keyLock);
    m_keyHandler = std::move(handler);
}

bool SimControl::ExecuteKey(const std::string& code, std::istringstream& rest) {
    // Key codes are 16 bits wide in the key filter's records.
    constexpr unsigned long kMaxKeyCode = 0xFFFF;
    std::string state;
    std::string extra;
    rest >> state >> extra;
    // Only digits pass, so signs and spaces are refused; "key 5 down" gives code 5, pressed.
    if (code.empty() || code.find_first_not_of("0123456789") != std::string::npos ||
        (state != "down" && state != "up") || !extra.empty()) {
        return false;
    }
    // An overlong digit string makes strtoul saturate, and the check below then refuses it.
    const unsigned long key = std::strtoul(code.c_str(), nullptr, 10);
    if (key > kMaxKeyCode) {
        return false;
    }
    // Held during the call, so SetKeyHandler waits for a running handler to return.
    std::lock_guard lock(m_keyLock);
    return m_keyHandler && m_keyHandler(static_cast<int>(key), state == "down");
}

bool SimControl::Start(const std::string& fifo_path) {
    if (m_thread.joinable() || fifo_path.empty()) {
        return false;
    }
    // An existing path is reused but not marked as created, so Stop leaves it in place.
    if (::mkfifo(fifo_path.c_str(), 0600) == 0) {
        m_createdFifo = true;
    } else if (errno != EEXIST) {
        return false;
    }
    // Opened for reading and writing, so that the open does not wait for a
    // writer and the pipe never reports end of file between writers.
    m_fifo = ::open(fifo_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    if (m_fifo < 0 || m_wake < 0) {
        Stop();
        return false;
    }
    m_path = fifo_path;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void SimControl::Loop() {
    std::string pending;
    pollfd fds[2] = {{m_fifo, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The wake is checked before any read, so Stop ends the loop even while input is still
        // unread.
        if (fds[1].revents != 0) {
            return;
        }
        char buffer[256];
        const ssize_t got = ::read(m_fifo, buffer, sizeof buffer);
        // The non-blocking read can find nothing; the loop then polls again.
        if (got <= 0) {
            continue;
        }
        // A partial line waits here: "key 4 do" followed by "wn\n" runs a single command.
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            Execute(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

void SimControl::Stop() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        // Without this write the poll in Loop would never return, and the join would block.
        if (::write(m_wake, &one, sizeof one) == sizeof one) {
            m_thread.join();
        } else {
            m_thread.detach(); // cannot happen with an eventfd; never block here
        }
    }
    if (m_fifo >= 0) {
        ::close(m_fifo);
        m_fifo = -1;
    }
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    if (m_createdFifo) {
        ::unlink(m_path.c_str());
        m_createdFifo = false;
    }
}

} // namespace Quillon

/*
 * PanicChord keeps Backspace, Esc and Enter as three bits of an atomic mask and reports the moment
 * all three are down. StallGuard runs its own thread, polling the reader's nodes and a stop
 * eventfd; when an event waits, it gives the reader kStallLimitMs, and if the progress counter has
 * not moved and an event still waits, it sets m_tripped, calls the trip action once and ends.
 * Start stops any earlier thread first.
 */
#include "app/softkeys/FilterSafety.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "app/softkeys/InputEvent.h"

namespace Quillon {

namespace {

unsigned ChordBit(int evdev_code) {
    switch (evdev_code) {
    case KEY_BACKSPACE:
        return 1u;
    case KEY_ESC:
        return 2u;
    case KEY_ENTER:
        return 4u;
    default:
        return 0u;
    }
}

constexpr unsigned kWholeChord = 7u;

} // namespace

bool PanicChord::Update(int evdev_code, bool pressed) {
    const unsigned bit = ChordBit(evdev_code);
    if (bit == 0) {
        return false;
    }
    if (!pressed) {
        // A release clears its bit, so the chord fires again only after all three keys are pressed
        // anew.
        m_held.fetch_and(~bit);
        return false;
    }
    const unsigned before = m_held.fetch_or(bit);
    // Backspace and Esc held gives before = 3; Enter adds 4 for 7, so true. A second press while
    // all three are held finds before = 7 and returns false.
    return before != kWholeChord && (before | bit) == kWholeChord;
}

StallGuard::~StallGuard() {
    Stop();
}

bool StallGuard::Start(std::vector<int> fds, TripAction trip) {
    Stop();
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    if (m_stop < 0) {
        return false;
    }
    m_fds = std::move(fds);
    m_trip = std::move(trip);
    m_tripped = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void StallGuard::Stop() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        // The write wakes the thread's poll on the stop descriptor, so the join can finish.
        if (::write(m_stop, &one, sizeof one) == sizeof one) {
            m_thread.join();
        } else {
            m_thread.detach(); // cannot happen with an eventfd; never block here
        }
    }
    if (m_stop >= 0) {
        ::close(m_stop);
        m_stop = -1;
    }
}

bool StallGuard::WaitForStop(int ms) const {
    pollfd stop{m_stop, POLLIN, 0};
    for (;;) {
        const int rc = ::poll(&stop, 1, ms);
        // An EINTR retries with the full timeout; any other poll error counts as a stop, ending
        // the guard.
        if (rc >= 0 || errno != EINTR) {
            return rc != 0;
        }
    }
}

namespace {

constexpr short kGone = POLLERR | POLLHUP | POLLNVAL;

// An event waits on the node now.
bool IsWaiting(int fd) {
    pollfd one{fd, POLLIN, 0};
    return ::poll(&one, 1, 0) > 0 && (one.revents & POLLIN) != 0 && (one.revents & kGone) == 0;
}

} // namespace

void StallGuard::Run() {
    std::vector<pollfd> fds;
    for (int fd : m_fds) {
        fds.push_back({fd, POLLIN, 0});
    }
    fds.push_back({m_stop, POLLIN, 0});
    const std::size_t nodes = m_fds.size();
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds.back().revents != 0) {
            return;
        }
        bool waiting = false;
        for (std::size_t i = 0; i < nodes; ++i) {
            if ((fds[i].revents & kGone) != 0) {
                fds[i].fd = -1; // unplugged: the reader lets it go; poll skips it
            } else if ((fds[i].revents & POLLIN) != 0) {
                waiting = true;
            }
        }
        // A wakeup caused only by unplugged nodes starts no stall timing.
        if (!waiting) {
            continue;
        }
        // An event waits: give the reader its time, then look again.
        const std::uint64_t seen = m_progress.load();
        if (WaitForStop(kStallLimitMs)) {
            return;
        }
        // The reader moved during the wait, so timing restarts from the next waiting event.
        if (m_progress.load() != seen) {
            continue;
        }
        bool stalled = false;
        // Only a node that is still present and still has an unread event counts as a stall.
        for (std::size_t i = 0; i < nodes && !stalled; ++i) {
            stalled = fds[i].fd >= 0 && IsWaiting(fds[i].fd);
        }
        if (stalled) {
            m_tripped = true;
            if (m_trip) {
                m_trip();
            }
            return; // once: the filter stays off from now on
        }
    }
}

} // namespace Quillon

// A command carried out without a window, when no copy of Quillon runs: the
// program's entry makes a keyboard session over the same back ends the
// window would use, and this runs it for the one command: the device
// definition and the database, the first connection when the command needs
// the keyboard, the command, and the device writes it queued, before the
// session ends.
//
// Threads: the caller's thread is the session's UI thread; the session's
// news is posted to the loop and run there while it waits.
#pragma once

#include "app/cli/CliWire.h"
#include "app/session/KeyboardSession.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace Quillon {

// The UI thread's queue of a window-less run.
class CommandLoop {
public:
    SessionPoster Poster();
    // Runs what was posted until `done` holds; false once `patience` ran
    // out first.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience);

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
};

// How long a window-less run waits for the keyboard to answer its first
// connection, and for its writes to end.
inline constexpr std::chrono::milliseconds kConnectPatience{10000};
inline constexpr std::chrono::milliseconds kWritePatience{10000};

// Runs `command` on `session` (made with `loop`'s poster, not started).
// Stops the session before it returns.
CliAnswer RunWithoutWindow(KeyboardSession& session, CommandLoop& loop, const CliCommand& command);

} // namespace Quillon

// Per-application profiles: while a program bound to a profile (its window
// class in the profile row's `app` list, one class a line) has the focus,
// that profile is the key profile; otherwise the one chosen by hand (the
// stored active profile). A switch is what a click in the profile list does
// (one filter re-arm, nothing written to the keyboard) and is not stored, so
// the hand-chosen profile comes back when the program loses the focus.
//
// Focus changes settle first: a burst (alt-tab through many windows) ends
// in one switch, made once no change came for kSettleTime. Nothing runs
// while the focus stays.
//
// Ownership: the program's entry, for the window's run; it must go before
// the session and the watcher's thread. Threads: OnFocus on any thread; the
// switch runs on the UI thread through the poster.
#pragma once

#include "app/session/BoundPrograms.h"
#include "app/session/KeyboardSession.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Quillon {

class FocusProfiles {
public:
    static constexpr std::chrono::milliseconds kSettleTime{50};

    FocusProfiles(KeyboardSession& session, SessionPoster post);
    ~FocusProfiles();
    FocusProfiles(const FocusProfiles&) = delete;
    FocusProfiles& operator=(const FocusProfiles&) = delete;

    // The focused window's class. Any thread.
    void OnFocus(const std::string& window_class);

    // Switches for `window_class` now (UI thread); the settled path calls
    // it. True when the key profile changed.
    bool Apply(const std::string& window_class);

private:
    void Settle();

    KeyboardSession& m_session;
    SessionPoster m_post;
    std::shared_ptr<FocusProfiles*> m_alive;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<std::string> m_pending;
    std::chrono::steady_clock::time_point m_changed;
    bool m_stop = false;
    std::thread m_settler;
};

} // namespace Quillon

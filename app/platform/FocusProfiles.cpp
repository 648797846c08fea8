/*
 * Debounces focus reports and switches the session's key profile to the one bound to the focused
 * window's class. OnFocus stores the latest class and its time under m_lock and wakes the settler
 * thread. Settle posts Apply through m_post once kSettleTime has passed with no newer report. The
 * destructor nulls m_alive after joining the thread, so an Apply still queued after destruction
 * does nothing.
 */
#include "app/platform/FocusProfiles.h"

#include "app/storage/KeyboardDB.h"

namespace Quillon {

FocusProfiles::FocusProfiles(KeyboardSession& session, SessionPoster post)
    : m_session(session), m_post(std::move(post)), m_alive(std::make_shared<FocusProfiles*>(this)) {
    m_settler = std::thread([this] { Settle(); });
}

FocusProfiles::~FocusProfiles() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    m_settler.join();
    *m_alive = nullptr;
}

void FocusProfiles::OnFocus(const std::string& window_class) {
    {
        std::lock_guard lock(m_lock);
        m_pending = window_class;
        m_changed = std::chrono::steady_clock::now();
    }
    m_wake.notify_one();
}

// Sleeps until a change comes, then until none came for kSettleTime; the
// last class goes to the UI thread.
void FocusProfiles::Settle() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending.has_value(); });
        if (m_stop) {
            return;
        }
        // Each OnFocus moves m_changed forward, so waiting restarts. With reports at 0 ms and 30
        // ms, one switch happens around 80 ms, using the second class.
        while (!m_stop && std::chrono::steady_clock::now() < m_changed + kSettleTime) {
            m_wake.wait_until(lock, m_changed + kSettleTime);
        }
        if (m_stop) {
            return;
        }
        std::string settled = std::move(*m_pending);
        m_pending.reset();
        // The lock is released while posting so that OnFocus callers are not blocked by the
        // poster.
        lock.unlock();
        std::weak_ptr<FocusProfiles*> alive = m_alive;
        m_post([alive, settled = std::move(settled)] {
            if (const std::shared_ptr<FocusProfiles*> self = alive.lock(); self && *self) {
                (*self)->Apply(settled);
            }
        });
        lock.lock();
    }
}

bool FocusProfiles::Apply(const std::string& window_class) {
    KeyboardDB& db = KeyboardDB::Instance();
    std::vector<ProfileInfo> profiles;
    db.GetProfiles(profiles);
    int wanted = FindBoundProfile(profiles, window_class);
    // When no profile is bound to the class (result 0), the stored active profile is used instead.
    if (wanted == 0) {
        wanted = db.GetActiveProfile();
    }
    // A non-positive id, or a profile that is already the key profile, causes no switch.
    if (wanted <= 0 || wanted == m_session.GetKeyProfile()) {
        return false;
    }
    return m_session.UseProfile(wanted, false);
}

} // namespace Quillon

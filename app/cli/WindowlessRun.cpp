#include "app/cli/WindowlessRun.h"

#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/cli/CliRunner.h"
#include "app/keys/ProfileList.h"
#include "app/storage/KeyboardDB.h"

#include <algorithm>

namespace Quillon {

namespace {

// UI text of the profile word (default profile names).
constexpr int kTextProfileWord = 65;

} // namespace

SessionPoster CommandLoop::Poster() {
    return [this](std::function<void()> task) {
        std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
        m_wake.notify_one();
    };
}

bool CommandLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    // The task runner ends its work without posting anything, so the
    // condition is looked at again every few milliseconds while nothing
    // arrives (only while a command waits, never in a running copy).
    constexpr auto kLookAgain = std::chrono::milliseconds(5);
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        std::unique_lock lock(m_lock);
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return done();
        }
        if (!m_wake.wait_until(lock, std::min(end, now + kLookAgain),
                               [this] { return !m_tasks.empty(); })) {
            continue;
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
    }
    return true;
}

CliAnswer RunWithoutWindow(KeyboardSession& session, CommandLoop& loop, const CliCommand& command) {
    if (session.LoadDeviceConfig().keyboards.empty() ||
        session.LoadKeyboardLayout(KeyboardDef::kStartupDeviceType).keyboard_name.empty()) {
        return CliAnswer::Fail(CliStatus::Failed, "cannot read the keyboard's definition");
    }
    // The key profile is the stored active one, as the key page would make
    // it (a new database gets its first profiles here).
    ProfileList profiles(KeyboardDB::Instance());
    profiles.SetLanguage(GetCurrentLanguage(), LoadUIText(kTextProfileWord));
    profiles.Rebuild();
    session.SetKeyProfile(profiles.GetKeyProfile());

    const auto idle = [&session] { return session.IsIdle(); };
    const bool keyboard = NeedsKeyboard(command.verb) || command.verb == CliVerb::Status;
    if (keyboard) {
        session.StartWithoutWindow();
        // The first connection and the tasks it queues (a keyboard that is
        // absent ends it at once).
        loop.RunUntil(idle, kConnectPatience);
    }
    CliAnswer answer = CommandRunner(session).Run(command);
    if (keyboard && !loop.RunUntil(idle, kWritePatience) && answer.status == CliStatus::Ok) {
        answer = CliAnswer::Fail(CliStatus::Busy, "the keyboard did not finish the write");
    }
    session.Stop();
    return answer;
}

} // namespace Quillon

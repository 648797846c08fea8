// A keyboard session with no window at all, as the command line and the
// lighting server use one: it connects to the simulated Q400, switches the
// key profile the filter carries out, and writes a light effect, with the
// simulator's transfer log and virtual device as the oracle.
#include "app/base/AppPaths.h"
#include "app/device/TaskPoster.h"
#include "app/keys/KeyAssignments.h"
#include "app/session/KeyboardSession.h"
#include "app/session/SessionLight.h"
#include "app/session/tests/SessionKeyPress.h"
#include "app/session/tests/SessionTestEnvironment.h"
#include "app/softkeys/EvdevCodes.h"
#include "app/softkeys/InputEvent.h"
#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/SoftKeyServices.h"
#include "app/storage/KeyboardDB.h"
#include "common/Utf.h"
#include "program/services/Services.h"
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

namespace Quillon {
namespace {

using namespace std::chrono_literals;

constexpr int kKeyA = 4; // HID usage
constexpr int kF1 = 58;  // HID usage
constexpr int kBreathing = 2;
constexpr int kTextConnected = 60;
// DListBox's notification of a button released over a row.
constexpr int kRowUp = 2;

// The session's news as a window-less user runs them: on the test's thread,
// when it drains the queue.
class PostQueue {
public:
    SessionPoster Poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(m_lock);
            m_tasks.push_back(std::move(task));
            m_wake.notify_one();
        };
    }
    // Runs what was posted until `done` holds; false once `patience` ran
    // out.
    template <typename Done> bool RunUntil(Done done, std::chrono::milliseconds patience = 10s) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            std::unique_lock lock(m_lock);
            if (!m_wake.wait_until(lock, end, [this] { return !m_tasks.empty(); })) {
                return done();
            }
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
        }
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
};

class Recorder final : public SessionListener {
public:
    void OnConnectionState(const ConnectionState& state) override {
        if (state.display) {
            statusTexts.push_back(state.display->status_text);
        }
    }
    void OnPagesReload(unsigned page_flags) override { reloads.push_back(page_flags); }
    std::vector<int> statusTexts;
    std::vector<unsigned> reloads;
};

class KeyboardSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = scratch.Path() / "q400.log";
        ASSERT_TRUE(SessionTesting::PrepareSimulatedSession(env, scratch.Path(), log));
        session = std::make_unique<KeyboardSession>(
            CreateSessionServices(std::filesystem::path(Common::WideToUtf8(GetProgramFolder())),
                                  std::filesystem::path(Common::WideToUtf8(GetDataFolder()))),
            queue.Poster());
        session->AddListener(recorder);
    }
    void TearDown() override {
        if (session) {
            session->RemoveListener(recorder);
            session->Stop();
        }
        session.reset();
        KeyboardDB::Instance().Close();
    }
    // What the program's window does at its start, without the window.
    void Connect() {
        std::string message;
        ASSERT_TRUE(session->StartKeyFilter(message)) << message;
        ASSERT_FALSE(session->LoadDeviceConfig().keyboards.empty());
        ASSERT_FALSE(session->LoadKeyboardLayout(KeyboardDef::kStartupDeviceType).keys.empty());
        session->StartDeviceNotifications();
        session->Start();
        ASSERT_TRUE(queue.RunUntil([&] { return session->IsConnected() && session->IsIdle(); }));
    }
    std::string Log() const {
        std::ifstream in(log);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::vector<int> Press(int usage) { return SessionTesting::PressKey(*session, usage); }

    QuillonTesting::TempHome home;
    QuillonTesting::TempDir scratch;
    QuillonTesting::ScopedEnv env;
    std::filesystem::path log;
    PostQueue queue;
    Recorder recorder;
    std::unique_ptr<KeyboardSession> session;
};

TEST_F(KeyboardSessionTest, ConnectsSwitchesProfileAndWritesAnEffectWithoutAWindow) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The connection's state update and task 5 reached the listener on the
    // queue's thread.
    ASSERT_FALSE(recorder.statusTexts.empty());
    EXPECT_EQ(recorder.statusTexts.back(), kTextConnected);
    ASSERT_TRUE(queue.RunUntil([&] { return !recorder.reloads.empty(); }));

    // Of two profiles the second maps A to F1; the filter carries out the
    // profile the session is switched to, and only that one.
    KeyboardDB& db = KeyboardDB::Instance();
    ProfileInfo office;
    office.name = L"Office";
    ProfileInfo gaming;
    gaming.name = L"Gaming";
    const int first = db.AddProfile(office);
    const int profile = db.AddProfile(gaming);
    ASSERT_GT(first, 0);
    ASSERT_GT(profile, first);
    ASSERT_EQ(AssignKey(db, profile, 0, kKeyA, PickerAssignment(kF1, 0, 0, L"F1")),
              AssignOutcome::Stored);
    session->SetKeyProfile(first);
    session->ReloadKeyFilter();
    EXPECT_EQ(Press(kKeyA), std::vector<int>{EvdevFromUsage(kKeyA)});
    session->SetKeyProfile(profile);
    session->ReloadKeyFilter();
    EXPECT_EQ(Press(kKeyA), std::vector<int>{EvdevFromUsage(kF1)});
    session->SetKeyProfile(first);
    session->ReloadKeyFilter();
    EXPECT_EQ(Press(kKeyA), std::vector<int>{EvdevFromUsage(kKeyA)});

    // An effect chosen through the light logic goes out as the light page's
    // selection would send it.
    SessionLight& light = session->GetLight();
    light.modes.RefreshLightPage();
    ASSERT_TRUE(light.modes.SelectLightMode(kRowUp, kBreathing));
    light.FlushTasks();
    ASSERT_TRUE(queue.RunUntil([&] {
        return session->IsIdle() &&
               Log().find("set_feature main 07 f7 01 00 00 02 03 00") != std::string::npos;
    })) << Log();
    EXPECT_EQ(session->CapturePageState().light_mode, kBreathing);
}

// The session's news never runs on the thread that caused it, and none runs
// once the session is gone.
TEST_F(KeyboardSessionTest, NewsIsPostedAndDroppedOnceTheSessionIsGone) {
    bool told = false;
    struct Probe final : SessionListener {
        bool* told;
        void OnPagesReload(unsigned) override { *told = true; }
    } probe;
    probe.told = &told;
    session->AddListener(probe);
    session->RefreshPages(KeyboardDef::kPageKeys);
    EXPECT_FALSE(told) << "told on the calling thread";
    ASSERT_TRUE(queue.RunUntil([&] { return told; }));

    told = false;
    session->RefreshPages(KeyboardDef::kPageKeys);
    session->RemoveListener(probe);
    session->RemoveListener(recorder);
    session.reset();
    KeyboardDB::Instance().Close();
    EXPECT_FALSE(queue.RunUntil([&] { return told; }, 200ms));
}

} // namespace
} // namespace Quillon

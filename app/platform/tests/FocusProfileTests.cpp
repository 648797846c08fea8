// Per-application profiles: the X11 watcher on a private Xvfb without a
// window manager (the test sets the root window's _NET_ACTIVE_WINDOW, as a
// window manager would, and a second X client process takes the focus
// itself), and the switch over a keyboard session on the simulated Q400,
// whose listeners count the filter re-arms. Exits 77 (skipped) without Xvfb.
#include "app/base/AppPaths.h"
#include "app/platform/FocusProfiles.h"
#include "app/platform/FocusWatcher.h"
#include "app/session/BoundPrograms.h"
#include "app/session/KeyboardSession.h"
#include "app/storage/KeyboardDB.h"
#include "common/Utf.h"
#include "program/services/Services.h"
#include "tools/testing/TestEnvironment.h"
#include "tools/testing/XServer.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Quillon {
namespace {

using namespace std::chrono_literals;

// What the watcher told, in order, waited for on the test's thread.
class Heard {
public:
    // Notifies under the lock so a waiter cannot miss a value added between its check and its
    // wait.
    void Add(const std::string& value) {
        std::lock_guard lock(m_lock);
        m_values.push_back(value);
        m_wake.notify_all();
    }
    // Succeeds when the latest value equals the given one, not when it appears anywhere; an
    // earlier match that was followed by another value does not count.
    bool WaitFor(const std::string& value, std::chrono::milliseconds patience = 5s) {
        std::unique_lock lock(m_lock);
        return m_wake.wait_for(lock, patience,
                               [&] { return !m_values.empty() && m_values.back() == value; });
    }
    // Returns a copy taken under the lock, so callers may compare sizes later without racing the
    // watcher's thread.
    std::vector<std::string> Values() {
        std::lock_guard lock(m_lock);
        return m_values;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<std::string> m_values;
};

// An X client with windows of given classes that it makes active by
// setting the root's _NET_ACTIVE_WINDOW.
class FocusClient {
public:
    // Connects to the display named by the DISPLAY environment variable and looks up the
    // _NET_ACTIVE_WINDOW atom once for every later Activate.
    FocusClient() {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const char* name = "_NET_ACTIVE_WINDOW";
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        m_active = reply->atom;
        std::free(reply);
    }
    ~FocusClient() { xcb_disconnect(m_connection); }
    xcb_window_t Window(const std::string& instance, const std::string& window_class) {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // WM_CLASS holds the instance then the class, each ending in a NUL; the tests expect the
        // watcher to report the class part.
        const std::string value = instance + '\0' + window_class + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, value.size(), value.data());
        xcb_flush(m_connection);
        return window;
    }
    void Activate(xcb_window_t window) {
        // Writes one 32-bit window id to the root's _NET_ACTIVE_WINDOW; passing XCB_WINDOW_NONE
        // stores zero, meaning no active window.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_active, XCB_ATOM_WINDOW,
                            32, 1, &window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_active;
};

class FocusTest : public ::testing::Test {
protected:
    // Ends the whole test process with the skip code rather than failing when no X server can be
    // had.
    void SetUp() override {
        if (!QuillonTesting::EnsurePrivateXServer()) {
            std::fprintf(stderr, "no Xvfb: skipped\n");
            std::fflush(nullptr);
            _exit(QuillonTesting::kSkipped);
        }
    }
};

TEST_F(FocusTest, TheX11WatcherHearsEveryActiveWindowChangeWithoutLookingInBetween) {
    FocusClient client;
    const xcb_window_t editor = client.Window("gedit", "Gedit");
    const xcb_window_t game = client.Window("steam_app_1", "Game One");
    client.Activate(editor);

    std::unique_ptr<FocusWatcher> watcher = CreateX11FocusWatcher();
    ASSERT_TRUE(watcher);
    Heard heard;
    ASSERT_TRUE(watcher->Start([&](const std::string& name) { heard.Add(name); }));
    // The watcher reports the window already active when it starts, not only later changes.
    EXPECT_TRUE(heard.WaitFor("Gedit")) << "the focus at the start";
    client.Activate(game);
    EXPECT_TRUE(heard.WaitFor("Game One"));
    // A window that is gone, or none at all: no class.
    client.Activate(XCB_WINDOW_NONE);
    // An empty name is what the watcher reports when no window is active.
    EXPECT_TRUE(heard.WaitFor(""));

    // Another X client takes the focus itself, as a game would through its
    // window manager.
    const pid_t other = fork();
    if (other == 0) {
        FocusClient second;
        second.Activate(second.Window("tuxkart", "SuperTuxKart"));
        // Keeps this process connected for two seconds, because its window goes away when its
        // connection closes and the watcher still has to read the class.
        std::this_thread::sleep_for(2s);
        _exit(0);
    }
    EXPECT_TRUE(heard.WaitFor("SuperTuxKart"));
    waitpid(other, nullptr, 0);

    // Nothing changes: nothing is told (no polling behind the scenes).
    const std::size_t told = heard.Values().size();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(heard.Values().size(), told);
    watcher->Stop();
}

TEST(BoundPrograms, OneClassALineAndTheFirstBoundProfileWins) {
    EXPECT_EQ(ParseBoundPrograms(L""), std::vector<std::string>{});
    // A trailing carriage return and trailing spaces are removed while leading spaces are kept,
    // and empty lines are dropped.
    EXPECT_EQ(ParseBoundPrograms(L"Game One\r\n\n steam \nGedit"),
              (std::vector<std::string>{"Game One", " steam", "Gedit"}));
    EXPECT_EQ(JoinBoundPrograms({"a", "b"}), L"a\nb");
    std::vector<ProfileInfo> rows(3);
    rows[0].profile = 1;
    rows[1].profile = 2;
    rows[1].app = L"Gedit\nGame One";
    rows[2].profile = 3;
    rows[2].app = L"Game One";
    // Rows 1 and 2 both list "Game One" and the earlier row wins; the match is case-sensitive, and
    // an empty name matches no row, giving 0.
    EXPECT_EQ(FindBoundProfile(rows, "Game One"), 2);
    EXPECT_EQ(FindBoundProfile(rows, "game one"), 0);
    EXPECT_EQ(FindBoundProfile(rows, ""), 0);
}

// The switch over a session: a bound program's profile while it has the
// focus, the hand-chosen one otherwise; a burst of changes ends in one
// switch to the right profile.
class FocusProfilesTest : public FocusTest {
protected:
    // The keyboard is simulated and the audio server address points at a path in a scratch folder
    // that the test never creates, so the session needs no real device or sound server.
    void SetUp() override {
        FocusTest::SetUp();
        env.Set("QUILLON_SIMULATE", "wired");
        env.Set("PULSE_SERVER", (scratch.Path() / "no-server").string());
        ASSERT_TRUE(EnsureDirectory(GetDatabaseFolder()));
        // The session posts its work through this callback into m_tasks; Pump later runs those
        // tasks on the test's thread, which stands in for the UI thread.
        session = std::make_unique<KeyboardSession>(
            CreateSessionServices(std::filesystem::path(Common::WideToUtf8(GetProgramFolder())),
                                  std::filesystem::path(Common::WideToUtf8(GetDataFolder()))),
            [this](std::function<void()> task) {
                std::lock_guard lock(m_lock);
                m_tasks.push_back(std::move(task));
                m_wake.notify_one();
            });
        ASSERT_FALSE(session->LoadDeviceConfig().keyboards.empty());
        ASSERT_FALSE(session->LoadKeyboardLayout(KeyboardDef::kStartupDeviceType).keys.empty());
        KeyboardDB& db = KeyboardDB::Instance();
        for (const wchar_t* name : {L"Office", L"Gaming"}) {
            ProfileInfo row;
            row.name = name;
            ids.push_back(db.AddProfile(row));
        }
        // Binds the second profile, Gaming, to the class "Game One" and makes the first, Office,
        // the hand-chosen one in both the database and the session.
        ASSERT_TRUE(db.SetProfileApp(ids[1], L"Game One"));
        ASSERT_TRUE(db.SetActiveProfile(ids[0]));
        session->SetKeyProfile(ids[0]);
        session->AddListener(listener);
    }
    // Resets profiles before the session because FocusProfiles was built on a reference to it; the
    // listener is removed before the session stops.
    void TearDown() override {
        profiles.reset();
        if (session) {
            session->RemoveListener(listener);
            session->Stop();
        }
        session.reset();
        KeyboardDB::Instance().Close();
    }
    // Runs the UI thread's queue for `time`.
    void Pump(std::chrono::milliseconds time) {
        // Each task runs with the lock released, so a task that posts another one does not
        // deadlock and the new one runs in the same pump.
        const auto end = std::chrono::steady_clock::now() + time;
        for (;;) {
            std::unique_lock lock(m_lock);
            if (!m_wake.wait_until(lock, end, [this] { return !m_tasks.empty(); })) {
                return;
            }
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
        }
    }

    // Records each profile the session switches to, in order, so tests can count switches and not
    // just see the final profile.
    struct Listener final : SessionListener {
        std::vector<int> switched;
        void OnKeyProfileChanged(int profile) override { switched.push_back(profile); }
    } listener;
    QuillonTesting::TempHome home;
    QuillonTesting::TempDir scratch;
    QuillonTesting::ScopedEnv env;
    std::unique_ptr<KeyboardSession> session;
    std::unique_ptr<FocusProfiles> profiles;
    std::vector<int> ids;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
};

TEST_F(FocusProfilesTest, TheFocusedProgramChoosesAndAHundredChangesEndInOneSwitch) {
    FocusClient client;
    const xcb_window_t editor = client.Window("gedit", "Gedit");
    const xcb_window_t game = client.Window("game", "Game One");
    client.Activate(editor);
    std::unique_ptr<FocusWatcher> watcher = CreateX11FocusWatcher();
    ASSERT_TRUE(watcher);
    // FocusProfiles posts to the same queue as the session, so its switch and the session's
    // notifications both run inside Pump.
    profiles = std::make_unique<FocusProfiles>(*session, [this](std::function<void()> task) {
        std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
        m_wake.notify_one();
    });
    // OnFocus is called on the watcher's thread while Pump runs queued work on the test's thread.
    ASSERT_TRUE(watcher->Start([this](const std::string& name) { profiles->OnFocus(name); }));
    Pump(300ms);
    EXPECT_TRUE(listener.switched.empty()) << "an unbound program keeps the hand-chosen profile";

    client.Activate(game);
    Pump(300ms);
    EXPECT_EQ(listener.switched, std::vector<int>{ids[1]});
    EXPECT_EQ(session->GetKeyProfile(), ids[1]);
    EXPECT_EQ(KeyboardDB::Instance().GetActiveProfile(), ids[0]) << "the hand choice is kept";
    client.Activate(editor);
    Pump(300ms);
    // Leaving the bound program returns to the hand-chosen profile, giving a second switch.
    EXPECT_EQ(listener.switched, (std::vector<int>{ids[1], ids[0]}));

    // 100 changes within a second, ending on the game: one switch, to it.
    listener.switched.clear();
    // Even steps activate the game, odd steps the editor, with 5 ms between, so the hundred
    // changes take at least half a second before the final activation.
    for (int i = 0; i < 100; ++i) {
        client.Activate(i % 2 == 0 ? game : editor);
        std::this_thread::sleep_for(5ms);
    }
    client.Activate(game);
    Pump(500ms);
    // The session was on ids[0] before the burst, so a single switch to ids[1] shows the changes
    // in between were merged.
    EXPECT_EQ(listener.switched, std::vector<int>{ids[1]});
    EXPECT_EQ(session->GetKeyProfile(), ids[1]);
    watcher->Stop();
}

} // namespace
} // namespace Quillon

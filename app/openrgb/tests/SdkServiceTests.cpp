// The lighting service over a keyboard session with no window, on the
// simulated Q400 by cable: the description it makes from the keyboard and
// its layout (effects mapped onto the protocol's flags and ranges, the key
// matrix), and clients' modes and colours as the bytes the keyboard gets.
// The simulator's transfer log is the oracle.
#include "app/base/AppPaths.h"
#include "app/base/AppSettings.h"
#include "app/openrgb/SdkService.h"
#include "app/session/SessionLight.h"
#include "app/session/tests/SessionTestEnvironment.h"
#include "app/storage/KeyboardDB.h"
#include "common/Utf.h"
#include "program/services/Services.h"
#include "tools/testing/LogCapture.h"
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

namespace Quillon {
namespace {

using namespace std::chrono_literals;

// Runs what the session posts to its UI thread on the test's thread.
class UiQueue {
public:
    SessionPoster Poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(m_lock);
            m_tasks.push_back(std::move(task));
            m_wake.notify_one();
        };
    }
    template <typename Done> bool RunUntil(Done done, std::chrono::milliseconds patience = 15s) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            // The device threads change what `done` looks at too: look again
            // at least every 10 ms.
            std::unique_lock lock(m_lock);
            if (!m_wake.wait_for(lock, 10ms, [this] { return !m_tasks.empty(); })) {
                continue;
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

// A port of 127.0.0.1 nothing listens on now.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t length = sizeof where;
    getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    close(fd);
    return ntohs(where.sin_port);
}

class SdkServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = scratch.Path() / "q400.log";
        ASSERT_TRUE(SessionTesting::PrepareSimulatedSession(env, scratch.Path(), log));
        session = std::make_unique<KeyboardSession>(
            CreateSessionServices(std::filesystem::path(Common::WideToUtf8(GetProgramFolder())),
                                  std::filesystem::path(Common::WideToUtf8(GetDataFolder()))),
            queue.Poster());
        auto owned = std::make_unique<SdkService>(*session);
        service = owned.get();
        session->SetLightingServer(std::move(owned));
        // What the window does at its start.
        std::string message;
        ASSERT_TRUE(session->StartKeyFilter(message)) << message;
        ASSERT_FALSE(session->LoadDeviceConfig().keyboards.empty());
        ASSERT_FALSE(session->LoadKeyboardLayout(KeyboardDef::kStartupDeviceType).keys.empty());
        session->GetLight().modes.RefreshLightPage();
        session->Start();
        SdkServer::SetRootCheckForTests([] { return false; });
        ReadAppSetting(kSettingSdkServer); // makes settings.ini
        WriteAppSetting(kSettingSdkPort, std::to_wstring(FreePort()));
        std::string reason;
        ASSERT_TRUE(service->SetEnabled(true, reason)) << reason;
        ASSERT_TRUE(queue.RunUntil([&] { return Controller() && session->IsIdle(); }));
    }
    void TearDown() override {
        session->Stop();
        session.reset();
        KeyboardDB::Instance().Close();
        SdkServer::SetRootCheckForTests(nullptr);
    }
    std::shared_ptr<const Sdk::Controller> Controller() const { return service->GetController(); }
    const Sdk::Mode& ModeNamed(const std::string& name) {
        const auto controller = Controller();
        for (const Sdk::Mode& mode : controller->modes) {
            if (mode.name == name) {
                return mode;
            }
        }
        static const Sdk::Mode none;
        ADD_FAILURE() << "no mode " << name;
        return none;
    }
    std::uint32_t IndexOf(const std::string& name) {
        const auto controller = Controller();
        for (std::size_t i = 0; i < controller->modes.size(); ++i) {
            if (controller->modes[i].name == name) {
                return static_cast<std::uint32_t>(i);
            }
        }
        return 0;
    }
    std::string Log() const {
        std::ifstream in(log);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool LogGets(const std::string& line) {
        return queue.RunUntil([&] { return Log().find(line) != std::string::npos; });
    }

    QuillonTesting::TempHome home;
    QuillonTesting::ScopedEnv env;
    QuillonTesting::TempDir scratch;
    std::filesystem::path log;
    UiQueue queue;
    std::unique_ptr<KeyboardSession> session;
    SdkService* service = nullptr;
};

TEST_F(SdkServiceTest, DescribesTheEffectsAndTheKeyMatrix) {
    const auto controller = Controller();
    EXPECT_EQ(controller->name, "Q400-RGB PT");
    // Wave (features 0x47): brightness, speed, left and right.
    const Sdk::Mode& wave = ModeNamed("Wave");
    EXPECT_EQ(wave.flags, Sdk::ModeFlag::kSpeed | Sdk::ModeFlag::kBrightness |
                              Sdk::ModeFlag::kDirectionLeftRight);
    EXPECT_EQ(wave.speed_max, 4u);
    EXPECT_EQ(wave.brightness_max, 4u);
    // Static Color (0x31): brightness and its one colour, or colourful.
    const Sdk::Mode& single = ModeNamed("Static Color");
    EXPECT_EQ(single.flags, Sdk::ModeFlag::kBrightness | Sdk::ModeFlag::kModeSpecificColour |
                                Sdk::ModeFlag::kRandomColour);
    EXPECT_EQ(single.colours.size(), 1u);
    // Custom (0x101) and Direct take per-key colours; Music (0x200) nothing.
    EXPECT_EQ(ModeNamed("Custom").colour_mode, Sdk::ColourMode::kPerLed);
    EXPECT_EQ(ModeNamed("Direct").flags, Sdk::ModeFlag::kPerLedColour);
    EXPECT_EQ(ModeNamed("Music").flags, 0u);
    // No page has shown an effect yet: the stored active one (the layout's
    // default, Wave) is the active mode.
    EXPECT_EQ(controller->modes[controller->active_mode].name, "Wave");

    // Every key once in the matrix, at its LED index; Fn (code 0xFF, the
    // value an empty cell of the keyboard's own matrix holds) too.
    ASSERT_EQ(controller->matrix.size(), controller->matrix_height * controller->matrix_width);
    std::vector<int> seen(controller->led_names.size(), 0);
    for (std::uint32_t cell : controller->matrix) {
        if (cell != Sdk::kNoLed) {
            ASSERT_LT(cell, seen.size());
            ++seen[cell];
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(seen.size()));
    EXPECT_EQ(controller->led_names[controller->matrix[0]], "Esc");
    EXPECT_EQ(controller->led_names[controller->matrix[5 * controller->matrix_width + 11]], "Fn");
}

// Settings arrive through the light page's logic: the keyboard gets its
// light report (07 F7 m c d s b o; the single colour effect carries red,
// green and blue) and the description follows.
TEST_F(SdkServiceTest, ModesReachTheKeyboardAsTheLightPageSendsThem) {
    Sdk::Mode wave = ModeNamed("Wave");
    wave.speed = 1;
    wave.direction = Sdk::Direction::kRight;
    service->OnUpdateMode(IndexOf("Wave"), wave);
    EXPECT_TRUE(LogGets("set_feature main 07 f7 00 00 02 00"));
    ASSERT_TRUE(queue.RunUntil([&] { return session->IsIdle(); }));
    EXPECT_EQ(ModeNamed("Wave").speed, 1u);
    EXPECT_EQ(ModeNamed("Wave").direction, Sdk::Direction::kRight);
    EXPECT_EQ(Controller()->active_mode, static_cast<std::int32_t>(IndexOf("Wave")));

    Sdk::Mode single = ModeNamed("Static Color");
    single.colour_mode = Sdk::ColourMode::kModeSpecific;
    single.colours = {0x00332211}; // red 11, green 22, blue 33
    service->OnUpdateMode(IndexOf("Static Color"), single);
    EXPECT_TRUE(LogGets("set_feature main 07 f7 03 00 11 22 03 33"));
}

TEST_F(SdkServiceTest, DirectSelectsThePerKeyEffectAndFramesReachTheKeys) {
    service->OnCustomMode();
    // Custom is effect 7: 07 F7 06 ...
    EXPECT_TRUE(LogGets("set_feature main 07 f7 06"));
    ASSERT_TRUE(queue.RunUntil([&] { return session->IsIdle(); }));
    EXPECT_EQ(Controller()->modes[Controller()->active_mode].name, "Direct");

    std::vector<std::uint32_t> frame(Controller()->led_names.size(), 0x000A0B0C);
    frame[0] = 0x00030201;
    service->OnKeyColours(frame);
    // Chunk 0 of the per-key colours: Esc (light index 0) first.
    EXPECT_TRUE(LogGets("write main 00 8b 3c 00 00 01 02 03 ff 0c 0b 0a ff"));
    EXPECT_TRUE(queue.RunUntil([&] {
        const auto colours = session->GetKeyColours();
        return !colours.empty() && colours.front().colour == 0x00030201;
    })) << "the view's live colours follow";
}

// Any address but 127.0.0.1 is the user's choice: it is used, with a
// warning that other computers may reach the server; switching off stops
// listening and stores the choice.
TEST_F(SdkServiceTest, AnotherAddressIsUsedWithAWarning) {
    std::string reason;
    ASSERT_TRUE(service->SetEnabled(false, reason));
    EXPECT_EQ(ReadAppSetting(kSettingSdkServer), 0);
    EXPECT_FALSE(service->GetServer().IsRunning());

    QuillonTesting::LogCapture faults;
    WriteAppSetting(kSettingSdkAddress, L"127.0.0.2"); // loopback, still this computer
    ASSERT_TRUE(service->SetEnabled(true, reason)) << reason;
    EXPECT_TRUE(faults.Has("listening on 127.0.0.2, reachable from other computers"));
    EXPECT_EQ(ReadSdkEndpoint().address, "127.0.0.2");

    WriteAppSetting(kSettingSdkAddress, L"not an address");
    ASSERT_TRUE(service->SetEnabled(false, reason));
    EXPECT_FALSE(service->SetEnabled(true, reason));
    EXPECT_NE(reason.find("not an IPv4 address"), std::string::npos) << reason;
    EXPECT_FALSE(service->IsEnabled());
    EXPECT_EQ(ReadAppSetting(kSettingSdkServer), 0) << "a failed start stores nothing";
}

} // namespace
} // namespace Quillon

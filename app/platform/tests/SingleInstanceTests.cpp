// One instance per device name, across real processes: the lock and the
// socket in a private runtime folder per test.
#include "app/platform/SingleInstance.h"

#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

using Quillon::SingleInstance;
using Role = SingleInstance::Role;

namespace {

// A first instance in a child process, stopped at `ready` until killed.
class FirstInChild {
public:
    explicit FirstInChild(const std::wstring& name) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            SingleInstance instance;
            char role = instance.Acquire(name) == Role::First ? 'F' : 'x';
            [[maybe_unused]] ssize_t n = ::write(fds[1], &role, 1);
            ::pause();
            _exit(0);
        }
        ::close(fds[1]);
        char role = 0;
        EXPECT_EQ(::read(fds[0], &role, 1), 1);
        ::close(fds[0]);
        EXPECT_EQ(role, 'F');
    }
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    ~FirstInChild() { Kill(); }

private:
    pid_t m_pid = -1;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    QuillonTesting::TempHome home;
};

TEST_F(SingleInstanceTest, LockAndSocketLiveInTheRuntimeFolder) {
    std::filesystem::create_directories(home.RuntimeDir());
    EXPECT_EQ(SingleInstance::GetLockPath(L"Quillon"),
              (home.RuntimeDir() / "Quillon.lock").string());
    EXPECT_EQ(SingleInstance::GetSocketPath(L"a/b"), (home.RuntimeDir() / "a_b.sock").string());
    // A name too long for a socket address still gives one that fits.
    std::string longPath = SingleInstance::GetSocketPath(std::wstring(200, L'q'));
    EXPECT_LT(longPath.size(), 108u);
    EXPECT_EQ(longPath.rfind(home.RuntimeDir().string(), 0), 0u);
}

TEST_F(SingleInstanceTest, WithoutRuntimeFolderFallsBackToAPrivateFolder) {
    QuillonTesting::ScopedEnv env;
    env.Unset("XDG_RUNTIME_DIR");
    std::string folder = SingleInstance::GetRuntimeFolder();
    ASSERT_EQ(folder, "/tmp/quillon-" + std::to_string(::getuid()));
    auto perms = std::filesystem::status(folder).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(SingleInstanceTest, SecondStartIsToldAndTwoNamesRunSideBySide) {
    std::filesystem::create_directories(home.RuntimeDir());
    FirstInChild first(L"Quillon");
    SingleInstance second;
    EXPECT_EQ(second.Acquire(L"Quillon"), Role::Second);
    SingleInstance other;
    EXPECT_EQ(other.Acquire(L"Quillon Pro"), Role::First);
}

TEST_F(SingleInstanceTest, AKilledFirstLeavesNothingThatBlocksTheNextStart) {
    std::filesystem::create_directories(home.RuntimeDir());
    FirstInChild first(L"Quillon");
    first.Kill();
    ASSERT_TRUE(std::filesystem::exists(SingleInstance::GetSocketPath(L"Quillon")));
    SingleInstance next;
    EXPECT_EQ(next.Acquire(L"Quillon"), Role::First);
    // The left-over socket was replaced by a live one.
    std::mutex mutex;
    std::condition_variable shown;
    int requests = 0;
    ASSERT_TRUE(next.StartListening([&] {
        std::lock_guard lock(mutex);
        ++requests;
        shown.notify_all();
    }));
    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"Quillon"), Role::Second);
    EXPECT_TRUE(later.AskFirstToShow());
    std::unique_lock lock(mutex);
    EXPECT_TRUE(shown.wait_for(lock, std::chrono::seconds(2), [&] { return requests == 1; }));
}

TEST_F(SingleInstanceTest, ARequestBeforeListeningWaitsForTheListener) {
    std::filesystem::create_directories(home.RuntimeDir());
    SingleInstance first;
    ASSERT_EQ(first.Acquire(L"Quillon"), Role::First);
    std::atomic<int> requests = 0;
    std::thread asker([] {
        SingleInstance second;
        EXPECT_EQ(second.Acquire(L"Quillon"), Role::Second);
        EXPECT_TRUE(second.AskFirstToShow(5000));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(first.StartListening([&] { ++requests; }));
    asker.join();
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(SingleInstanceTest, NoFirstMeansNoConfirmation) {
    std::filesystem::create_directories(home.RuntimeDir());
    SingleInstance first;
    ASSERT_EQ(first.Acquire(L"Quillon"), Role::First);
    first.StopListening();
    SingleInstance second;
    ASSERT_EQ(second.Acquire(L"Quillon"), Role::Second);
    // The first never listens: the request stays unanswered.
    EXPECT_FALSE(second.AskFirstToShow(200));
}

TEST_F(SingleInstanceTest, EndingTheFirstFreesTheName) {
    std::filesystem::create_directories(home.RuntimeDir());
    {
        SingleInstance first;
        ASSERT_EQ(first.Acquire(L"Quillon"), Role::First);
        ASSERT_TRUE(first.StartListening([] {}));
    }
    EXPECT_FALSE(std::filesystem::exists(SingleInstance::GetSocketPath(L"Quillon")));
    SingleInstance next;
    EXPECT_EQ(next.Acquire(L"Quillon"), Role::First);
}

} // namespace

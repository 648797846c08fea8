// One instance per device name, across real processes: the lock and the
// socket in a private runtime folder per test.
#include "app/platform/SingleInstance.h"

#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Quillon::SingleInstance;
using Role = SingleInstance::Role;

namespace {

// A first instance in a child process, stopped at `ready` until killed.
class FirstInChild {
public:
    // The pipe carries one byte from child to parent, 'F' when the child got the First role; the
    // parent's read blocks until then, so the constructor returns only once the child holds the
    // name.
    explicit FirstInChild(const std::wstring& name) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            SingleInstance instance;
            char role = instance.Acquire(name) == Role::First ? 'F' : 'x';
            // After reporting, the child sleeps in pause until a signal ends it, so it keeps the
            // name for as long as the test needs.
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
    // SIGKILL gives the child no chance to clean up, which leaves its socket file behind; waitpid
    // waits until the child has exited.
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        // Setting m_pid to -1 makes a second Kill, such as the destructor's after an explicit one,
        // do nothing.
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
    // A slash in the name becomes an underscore, so the socket stays directly in the runtime
    // folder.
    EXPECT_EQ(SingleInstance::GetSocketPath(L"a/b"), (home.RuntimeDir() / "a_b.sock").string());
    // A name too long for a socket address still gives one that fits.
    std::string longPath = SingleInstance::GetSocketPath(std::wstring(200, L'q'));
    // 108 is the size of sun_path in a Linux sockaddr_un; staying below it leaves room for the
    // terminating NUL.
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
    // While the child holds "Quillon", a second acquire in this process sees it as taken, but a
    // different name is independent.
    EXPECT_EQ(second.Acquire(L"Quillon"), Role::Second);
    SingleInstance other;
    EXPECT_EQ(other.Acquire(L"Quillon Pro"), Role::First);
}

TEST_F(SingleInstanceTest, AKilledFirstLeavesNothingThatBlocksTheNextStart) {
    std::filesystem::create_directories(home.RuntimeDir());
    FirstInChild first(L"Quillon");
    first.Kill();
    // The killed child's socket file is still there, so the next start has to cope with a stale
    // socket.
    ASSERT_TRUE(std::filesystem::exists(SingleInstance::GetSocketPath(L"Quillon")));
    SingleInstance next;
    EXPECT_EQ(next.Acquire(L"Quillon"), Role::First);
    // The left-over socket was replaced by a live one.
    std::mutex mutex;
    std::condition_variable shown;
    int requests = 0;
    // The count is shared with this thread, so it is guarded by the mutex and signalled through
    // shown.
    ASSERT_TRUE(next.StartListening([&] {
        std::lock_guard lock(mutex);
        ++requests;
        shown.notify_all();
    }));
    SingleInstance later;
    ASSERT_EQ(later.Acquire(L"Quillon"), Role::Second);
    EXPECT_TRUE(later.AskFirstToShow());
    std::unique_lock lock(mutex);
    // The request from later must reach the new listener, not the dead one, within two seconds.
    EXPECT_TRUE(shown.wait_for(lock, std::chrono::seconds(2), [&] { return requests == 1; }));
}

TEST_F(SingleInstanceTest, ARequestBeforeListeningWaitsForTheListener) {
    std::filesystem::create_directories(home.RuntimeDir());
    SingleInstance first;
    ASSERT_EQ(first.Acquire(L"Quillon"), Role::First);
    std::atomic<int> requests = 0;
    // The asker runs before the first listens; AskFirstToShow with 5000 ms has to wait out the 100
    // ms gap and still be answered.
    std::thread asker([] {
        SingleInstance second;
        EXPECT_EQ(second.Acquire(L"Quillon"), Role::Second);
        EXPECT_TRUE(second.AskFirstToShow(5000));
    });
    // The pause makes it likely that the request is already waiting when listening starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(first.StartListening([&] { ++requests; }));
    asker.join();
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(SingleInstanceTest, NoFirstMeansNoConfirmation) {
    std::filesystem::create_directories(home.RuntimeDir());
    SingleInstance first;
    ASSERT_EQ(first.Acquire(L"Quillon"), Role::First);
    // StopListening before any StartListening leaves the name held with nobody answering; the
    // second still gets the Second role.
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
    // Destroying the first removes its socket file, and the name can be acquired again.
    EXPECT_FALSE(std::filesystem::exists(SingleInstance::GetSocketPath(L"Quillon")));
    SingleInstance next;
    EXPECT_EQ(next.Acquire(L"Quillon"), Role::First);
}

// What a stranger may do to the socket; after each, a real second start is
// still answered at once and the first copy still runs.
TEST_F(SingleInstanceTest, StrangersOnTheSocketNeverKeepASecondStartWaiting) {
    std::filesystem::create_directories(home.RuntimeDir());
    SingleInstance first;
    ASSERT_EQ(first.Acquire(L"Quillon"), Role::First);
    std::atomic<int> shown{0};
    ASSERT_TRUE(first.StartListening([&] { ++shown; }));
    const std::string path = SingleInstance::GetSocketPath(L"Quillon");
    // Opens a raw connection to the first copy's socket, bypassing SingleInstance.
    const auto connectOne = [&] {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path is copied without its NUL; the zeroed address supplies the terminator.
        std::memcpy(address.sun_path, path.data(), path.size());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    };
    // Sends until done or the first copy hangs up; non-blocking, so a full
    // socket buffer ends it too.
    const auto sendBytes = [](int fd, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
    };
    // A fixed seed gives the same 4096 noise bytes on every run.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // 10 << 20 is 10,485,760 bytes of 'A'.
    const std::string tenMegabytes(10 << 20, 'A');

    struct Case {
        const char* name;
        std::function<std::vector<int>()> abuse; // returns connections kept open
        // Shows the abuse itself should cause; only the case that starts with a real "show\n"
        // request has one.
        int extraShows;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [&] {
             int fd = connectOne();
             sendBytes(fd, noise);
             return std::vector{fd};
         },
         0},
        {"an endless line",
         [&] {
             int fd = connectOne();
             for (int i = 0; i < 1000; ++i)
                 sendBytes(fd, std::string(1024, 'x'));
             return std::vector{fd};
         },
         0},
        {"a message of 10 MB",
         [&] {
             int fd = connectOne();
             sendBytes(fd, tenMegabytes);
             return std::vector{fd};
         },
         0},
        {"a request followed by 10 MB",
         [&] {
             int fd = connectOne();
             sendBytes(fd, "show\n" + tenMegabytes);
             return std::vector{fd};
         },
         1},
        {"a client that never writes", [&] { return std::vector{connectOne()}; }, 0},
        {"half a request, then silence",
         [&] {
             int fd = connectOne();
             sendBytes(fd, "sho");
             return std::vector{fd};
         },
         0},
        {"500 connections at once",
         [&] {
             std::vector<int> fds;
             for (int i = 0; i < 500; ++i)
                 fds.push_back(connectOne());
             return fds;
         },
         0},
    };
    int survived = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = shown;
        // The connections stay open while the real second start asks, so the first copy must
        // answer it with strangers still attached.
        const std::vector<int> open = c.abuse();
        SingleInstance second;
        ASSERT_EQ(second.Acquire(L"Quillon"), Role::Second);
        const auto start = std::chrono::steady_clock::now();
        const bool answered = second.AskFirstToShow(2000);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(answered);
        // Answered at once, not after the strangers' time-outs.
        EXPECT_LT(took, std::chrono::milliseconds(500));
        // The real request adds exactly one show beyond the case's own.
        EXPECT_EQ(shown - before, 1 + c.extraShows);
        // Counted apart from the expectations so the summary line reports how many cases passed
        // both checks.
        survived += answered && took < std::chrono::milliseconds(500) ? 1 : 0;
        for (int fd : open)
            ::close(fd);
    }
    std::printf("[ figures  ] socket abuse cases survived: %d of %zu\n", survived, cases.size());
}

} // namespace

namespace {

// A first copy whose command handler answers on a thread of its own, as the
// program's does from its UI thread; "drop" leaves a request unanswered.
class CommandFirst {
public:
    // The command handler only records the request and starts a thread that replies with "echo:"
    // plus the request, so replies come after the handler returns.
    CommandFirst() {
        EXPECT_EQ(first.Acquire(L"Quillon"), Role::First);
        EXPECT_TRUE(first.StartListening(
            [] {},
            [this](std::string request, SingleInstance::CommandReply reply) {
                std::lock_guard lock(m_lock);
                m_requests.push_back(request);
                if (request == "drop")
                    return;
                m_answering.emplace_back([request, reply] { reply("echo:" + request); });
            }));
    }
    // Listening stops first, so no new answering thread is added while the existing ones are
    // joined.
    ~CommandFirst() {
        first.StopListening();
        for (std::thread& t : m_answering)
            t.join();
    }
    std::vector<std::string> Requests() {
        std::lock_guard lock(m_lock);
        return m_requests;
    }
    SingleInstance first;

private:
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_answering;
};


// The command line's frames: a request of any bytes comes back answered,
// also one as large as allowed; one past the limit or unanswered ends in a
// failure the caller sees at once, and the first copy serves on.
TEST_F(SingleInstanceTest, CommandsAreCarriedBothWaysWithinTheirLimits) {
    std::filesystem::create_directories(home.RuntimeDir());
    CommandFirst served;
    SingleInstance second;
    ASSERT_EQ(second.Acquire(L"Quillon"), Role::Second);

    // Ten bytes including a NUL and the text "show\n", so a command is carried as raw bytes and is
    // not taken for a show request.
    const std::string binary("a\0b\nshow\n", 10);
    const std::string largest(SingleInstance::kMaxRequestBytes, 'x');
    // Covers a short word, binary bytes, exactly kMaxRequestBytes and an empty request; each
    // answer comes back as "echo:" followed by the same bytes.
    for (const std::string& request : {std::string("profile"), binary, largest, std::string()}) {
        std::string answer;
        ASSERT_TRUE(second.SendCommand(request, answer, 5000)) << request.size();
        EXPECT_EQ(answer, "echo:" + request);
    }
    std::string answer;
    // One byte over the limit fails, and it never reaches the handler, as the count of five below
    // shows.
    EXPECT_FALSE(second.SendCommand(largest + "x", answer, 1000));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.SendCommand("drop", answer, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "a dropped reply closes the connection";
    // The five are profile, the binary one, the largest, the empty one and drop; the oversized
    // request is not among them.
    EXPECT_EQ(served.Requests().size(), 5u);
    // After the failures the first copy still serves ordinary show requests.
    EXPECT_TRUE(second.AskFirstToShow(2000));

    // Frames that lie about their length are not served.
    const std::string path = SingleInstance::GetSocketPath(L"Quillon");
    // The lies: a length far above the limit, a length that is no number, three promised bytes
    // followed by six, and no length at all.
    for (const std::string lie : {"cmd 999999999\n", "cmd x\n", "cmd 3\nabcdef", "cmd \n"}) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, lie.data(), lie.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(lie.size()));
        char byte;
        // recv returning 0 means the first copy closed the connection without sending anything.
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << lie << ": hung up without an answer";
        ::close(fd);
    }
    // None of the lying frames reached the handler.
    EXPECT_EQ(served.Requests().size(), 5u);
}

} // namespace

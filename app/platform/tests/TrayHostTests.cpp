// Finding a StatusNotifier host on a private session bus. Exits 77 without
// dbus-daemon.
#include "app/platform/TrayIconBackends.h"

#include "tools/testing/TestEnvironment.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the bus daemon gets this process's environment.
extern char** environ;

namespace {

constexpr int kSkipped = 77;

// A private session bus for the test's lifetime.
class PrivateBus {
public:
    // Starts dbus-daemon with its output on a pipe and reads the address it prints; if the spawn
    // fails or nothing arrives within ten seconds, Address stays empty, which the test checks.
    PrivateBus() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"),
                        nullptr};
        if (posix_spawnp(&m_pid, "dbus-daemon", &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Closes the parent's copy of the write end; only the daemon writes to the pipe.
        close(fds[1]);
        char buffer[512] = {};
        pollfd p{fds[0], POLLIN, 0};
        if (m_pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], buffer, sizeof buffer - 1) > 0) {
            m_address = buffer;
            // Strips the trailing line break the daemon prints after its address.
            m_address.erase(m_address.find_last_not_of('\n') + 1);
        }
        close(fds[0]);
    }
    // SIGTERM ends the daemon and waitpid reaps it, so no bus outlives the test.
    ~PrivateBus() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid = -1;
    std::string m_address;
};

TEST(TrayHostTest, AHostIsFoundOnlyWhenTheWatcherNameIsOwned) {
    // command -v asks the shell whether dbus-daemon is on the PATH.
    if (std::system("command -v dbus-daemon >/dev/null") != 0) {
        std::fprintf(stderr, "dbus-daemon missing: skipped\n");
        std::fflush(nullptr);
        _exit(kSkipped);
    }
    QuillonTesting::TempHome home;
    QuillonTesting::ScopedEnv env;
    // No bus at all: nothing is started to look for one.
    env.Unset("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(Quillon::HasStatusNotifierHost());

    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    env.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    // A running bus on which nobody owns the watcher name still gives no host.
    EXPECT_FALSE(Quillon::HasStatusNotifierHost());

    // A desktop's host owns the watcher's name.
    GDBusConnection* host = g_dbus_connection_new_for_address_sync(
        bus.Address().c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // Asks the bus to give this connection the org.kde.StatusNotifierWatcher name, as a desktop's
    // tray host would.
    GVariant* reply = g_dbus_connection_call_sync(
        host, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    EXPECT_TRUE(Quillon::HasStatusNotifierHost());

    // Closing the connection gives the name up, so the host is no longer found.
    g_dbus_connection_close_sync(host, nullptr, nullptr);
    g_object_unref(host);
    EXPECT_FALSE(Quillon::HasStatusNotifierHost());
}

} // namespace

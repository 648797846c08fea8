// A private session bus for tests that talk D-Bus: one dbus-daemon with a
// configuration of its own (no service activation, everyone may own and
// call anything), ended when the object goes.
#pragma once

#include "tools/testing/TestEnvironment.h"

#include <string>
#include <sys/types.h>

namespace QuillonTesting {

class PrivateSessionBus {
public:
    // Starts the daemon and waits until it has told its address. Address()
    // is empty when dbus-daemon is missing or did not start.
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& Address() const { return m_address; }

private:
    TempDir m_dir; // the configuration and the listening socket
    pid_t m_pid = -1;
    std::string m_address;
};

} // namespace QuillonTesting

// The driver helper inside the guest, where udevd applies its rules: the
// uaccess tag lands on the emulated Q400's hidraw and event nodes and on
// /dev/uinput, and goes again with `remove`. The guest has no login
// session (no logind seat), so no user gets the access list uaccess asks
// for; the test grants it as logind would and checks that a user who is
// not root can then open the nodes, and cannot before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/kernel/KernelRig.h"
#include "tools/testing/TestEnvironment.h"

namespace {

using namespace KernelTesting;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
// The folders the helper writes below /etc, read-only in the guest.
const std::array<const char*, 2> kEtcFolders = {"/etc/udev/rules.d", "/etc/modules-load.d"};

std::string Shell(const std::string& command, int* status = nullptr) {
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        const int result = ::pclose(pipe);
        if (status != nullptr) {
            *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        }
    }
    return output;
}

// Whether the rules in force now tag `node` with uaccess. (TAGS keeps every
// tag a device ever had until it goes away; CURRENT_TAGS holds those of its
// last event.)
bool HasUaccess(const std::string& node) {
    std::istringstream properties(Shell("udevadm info --query=property --name=" + node));
    for (std::string line; std::getline(properties, line);) {
        if (line.rfind("CURRENT_TAGS=", 0) == 0) {
            return line.find(":uaccess:") != std::string::npos;
        }
    }
    return false;
}

// Whether the user nobody can open `node` for reading and writing.
bool NobodyCanOpen(const std::string& node) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            _exit(2);
        }
        const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
        _exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The emulated keyboard's hidraw nodes.
std::vector<std::string> HidrawNodes() {
    std::vector<std::string> nodes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/class/hidraw", error)) {
        const std::string target = fs::canonical(entry.path(), error).string();
        if (target.find(":37F1:4A0") != std::string::npos) {
            nodes.push_back("/dev/" + entry.path().filename().string());
        }
    }
    return nodes;
}

class KernelDriver : public ::testing::Test {
protected:
    void SetUp() override {
        RequireGuest();
        for (const char* folder : kEtcFolders) {
            ASSERT_EQ(::mount("etc", folder, "tmpfs", 0, "mode=0755"), 0) << folder;
        }
    }
    void TearDown() override {
        for (const char* folder : kEtcFolders) {
            ::umount(folder);
        }
    }
};

TEST_F(KernelDriver, InstallTagsTheNodesAndRemoveTakesTheTagAway) {
    EmulatedQ400 q400(kCable);
    const std::string helper =
        (QuillonTesting::RuntimeDir() / "driver" / "quillon-driver").string();
    std::vector<std::string> nodes = HidrawNodes();
    ASSERT_EQ(nodes.size(), 5u);
    const std::vector<std::string> events = FindKeyboardEventNodes(kQ400Ids);
    ASSERT_FALSE(events.empty());
    nodes.insert(nodes.end(), events.begin(), events.end());
    nodes.push_back("/dev/uinput");
    for (const std::string& node : nodes) {
        EXPECT_FALSE(HasUaccess(node)) << node;
        EXPECT_FALSE(NobodyCanOpen(node)) << node;
    }

    int status = -1;
    const std::string installed = Shell("sh " + helper + " install", &status);
    ASSERT_EQ(status, 0) << installed;
    EXPECT_TRUE(fs::exists("/etc/udev/rules.d/70-quillon.rules")) << installed;
    EXPECT_TRUE(fs::exists("/etc/modules-load.d/quillon-uinput.conf")) << installed;
    for (const std::string& node : nodes) {
        EXPECT_TRUE(HasUaccess(node)) << node;
        EXPECT_FALSE(NobodyCanOpen(node)) << node << ": the tag alone gives no access";
        // What logind does for the user at the seat, for tagged nodes.
        Shell("setfacl -m u:nobody:rw " + node);
        EXPECT_TRUE(NobodyCanOpen(node)) << node;
        Shell("setfacl -b " + node);
    }

    // A keyboard plugged in afterwards gets the tag from the rules at once.
    q400.Unplug();
    q400.Plug(kReceiver);
    for (const std::string& node : HidrawNodes()) {
        EXPECT_TRUE(HasUaccess(node)) << node;
    }

    const std::string removed = Shell("sh " + helper + " remove", &status);
    ASSERT_EQ(status, 0) << removed;
    EXPECT_FALSE(fs::exists("/etc/udev/rules.d/70-quillon.rules"));
    EXPECT_FALSE(fs::exists("/etc/modules-load.d/quillon-uinput.conf"));
    for (const std::string& node : HidrawNodes()) {
        EXPECT_FALSE(HasUaccess(node)) << node;
    }
    EXPECT_FALSE(HasUaccess("/dev/uinput"));
}

} // namespace

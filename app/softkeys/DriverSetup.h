// Whether the software key path can run, and making it able to: on Linux the
// "driver" is access to /dev/uinput (the virtual device) and to the
// keyboard's event nodes (the key filter), granted by udev rules that the
// helper data/driver/quillon-driver installs with the uinput module (through
// pkexec when the program does not run as root).
//
// Threads: the window thread at start-up; Install blocks until the helper
// ends (the user may be answering pkexec's password prompt).
#pragma once

#include <string>
#include <vector>

#include "app/softkeys/InputNodes.h"

namespace Quillon {

class DriverSetup {
public:
    virtual ~DriverSetup() = default;
    // True when the virtual device and the keyboard's present event nodes
    // can be opened.
    virtual bool IsUsable() = 0;
    // True when the virtual device can be opened, whatever the keyboard's
    // nodes allow.
    virtual bool IsVirtualDeviceUsable() = 0;
    // Runs the installation; false with a message saying why it failed.
    virtual bool Install(std::string& message) = 0;
};

// The start-up check: usable, or install and check again. False with a
// message when the virtual device stays out of reach: the program cannot run.
// True when it is there; when the keyboard's nodes still refuse, the message
// says so and the key filter will withhold no key.
bool InstallDriver(DriverSetup& setup, std::string& message);

class UinputDriverSetup final : public DriverSetup {
public:
    // `helper` is the installation script, `config` the config.xml whose
    // keyboard ids the rules name.
    UinputDriverSetup(std::vector<UsbIds> ids, std::string helper, std::string config,
                      std::string uinput_path = "/dev/uinput", std::string sysfs_root = "/sys",
                      std::string dev_root = "/dev");

    bool IsUsable() override;
    bool IsVirtualDeviceUsable() override;
    bool Install(std::string& message) override;

private:
    std::vector<UsbIds> m_ids;
    std::string m_helper;
    std::string m_config;
    std::string m_uinputPath;
    std::string m_sysfsRoot;
    std::string m_devRoot;
};

// The simulated machine: usable unless a test says otherwise; installing
// makes it usable.
class SimDriverSetup final : public DriverSetup {
public:
    void SetUsable(bool virtual_device, bool keyboard_nodes) {
        m_virtualDevice = virtual_device;
        m_keyboardNodes = keyboard_nodes;
    }
    // false makes the installation fail as a refused authorisation would.
    void SetInstallable(bool installable) { m_installable = installable; }
    int GetInstallCount() const { return m_installs; }

    bool IsUsable() override { return m_virtualDevice && m_keyboardNodes; }
    bool IsVirtualDeviceUsable() override { return m_virtualDevice; }
    bool Install(std::string& message) override;

private:
    bool m_virtualDevice = true;
    bool m_keyboardNodes = true;
    bool m_installable = true;
    int m_installs = 0;
};

// Runs `argv` (argv[0] a path) and waits for it; its standard output and
// error, together, in `output`. Returns the exit status, or -1 when it could
// not be started or did not exit normally.
int RunHelperProcess(const std::vector<std::string>& argv, std::string& output);

} // namespace Quillon

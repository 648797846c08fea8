// quillon_uhid_q400: the simulated Q400 as a device of the running kernel,
// through /dev/uhid (needs the uhid module and write access to /dev/uhid).
// Usage: quillon_uhid_q400 [wired|wireless|receiver|bluetooth|none]
// QUILLON_SIM_LOG and QUILLON_SIM_CONTROL work as for QUILLON_SIMULATE: the
// transfer log, and the control pipe (attach <mode>, detach, firmware
// <version>, key <usage> down|up). Prints "ready" once the keyboard is
// plugged in; SIGTERM or SIGINT unplug it and end the program.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "sim/SimControl.h"
#include "sim/SimKeyboard.h"
#include "sim/SimKeyboardDesc.h"
#include "sim/uhid/UhidQ400.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    using namespace Quillon;
    const std::string mode_name = argc > 1 ? argv[1] : "wired";
    const int mode = SimModeFromName(mode_name);
    if (argc > 2 || (mode < 0 && mode_name != "none")) {
        std::fprintf(stderr, "usage: quillon_uhid_q400 [wired|wireless|receiver|bluetooth|none]\n");
        return 2;
    }
    // SIGTERM and SIGINT end the loop below instead of the process, so that
    // the devices go away in order.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto keyboard = std::make_shared<SimKeyboard>(Q400Description());
    if (const std::string log = Environment("QUILLON_SIM_LOG");
        !log.empty() && !keyboard->SetLogFile(log)) {
        std::fprintf(stderr, "quillon_uhid_q400: cannot write the log %s\n", log.c_str());
        return 1;
    }
    UhidQ400 uhid(keyboard);
    if (!uhid.IsAvailable()) {
        std::fprintf(stderr, "quillon_uhid_q400: cannot open /dev/uhid\n");
        return 1;
    }
    if (const std::string pipe = Environment("QUILLON_SIM_CONTROL");
        !pipe.empty() && !uhid.SetControlPipe(pipe)) {
        std::fprintf(stderr, "quillon_uhid_q400: cannot open the control pipe %s\n", pipe.c_str());
        return 1;
    }
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        uhid.Stop();
    });
    if (mode >= 0) {
        keyboard->Attach(mode);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const bool ran = uhid.Run();
    if (!ran) {
        kill(getpid(), SIGTERM); // ends the waiter
    }
    waiter.join();
    keyboard->Detach();
    return ran ? 0 : 1;
}

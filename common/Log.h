// One small diagnostics facility for the toolkit and the program. Each line
// says whose fault a failure is: the device (the keyboard or the system
// answered wrongly), an input file (a layout, a language file, a skin or an
// exchange file is malformed), or the program itself (a broken promise
// between our own parts). Expected failures are still handled where they
// happen; this only tells a developer or a bug report where to look.
//
// Quiet by default: lines go to standard error only when QUILLON_LOG is set
// to something other than "" or "0", or to a sink a test installed.
// Any thread.
#pragma once

#include <functional>
#include <string_view>

namespace Common {

enum class Fault {
    Device,  // the keyboard, the kernel or another service answered wrongly
    Input,   // a file or text from outside is malformed
    Program, // our own code broke its own rules
};

// "device", "input file" or "program".
const char* FaultName(Fault fault);

void LogFault(Fault fault, std::string_view what);
inline void LogDeviceFault(std::string_view what) {
    LogFault(Fault::Device, what);
}
inline void LogInputFault(std::string_view what) {
    LogFault(Fault::Input, what);
}
inline void LogProgramFault(std::string_view what) {
    LogFault(Fault::Program, what);
}

// Replaces where lines go (an empty sink restores standard error under
// QUILLON_LOG); returns the sink that was installed before.
using LogSink = std::function<void(Fault, std::string_view)>;
LogSink SetLogSink(LogSink sink);

} // namespace Common

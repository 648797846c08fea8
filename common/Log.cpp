/*
 * Sends each fault line to a sink installed with SetLogSink, or, when there is none, to standard
 * error if QUILLON_LOG asks for it. One mutex guards both installing and calling the sink, so a
 * sink runs under that lock; a sink that itself calls LogFault or SetLogSink would block on the
 * same non-recursive mutex.
 */
#include "common/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace Common {

namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

bool WritesToStandardError() {
    // The variable is read again on every call, so a change to it takes effect on the next line.
    const char* value = std::getenv("QUILLON_LOG");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace

const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::Device:
        return "device";
    case Fault::Input:
        return "input file";
    case Fault::Program:
        return "program";
    }
    // An enum value outside the three cases also reports "program".
    return "program";
}

void LogFault(Fault fault, std::string_view what) {
    std::lock_guard guard(SinkLock());
    if (Sink()) {
        Sink()(fault, what);
        return;
    }
    if (WritesToStandardError()) {
        const std::string line =
            std::string("quillon: ") + FaultName(fault) + ": " + std::string(what) + "\n";
        std::fputs(line.c_str(), stderr);
    }
}

LogSink SetLogSink(LogSink sink) {
    std::lock_guard guard(SinkLock());
    // The old sink is moved out before the new one goes in, so the caller can reinstall it later
    // to undo the change.
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

} // namespace Common

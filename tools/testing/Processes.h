// Child processes for the tests that run programs: start one, wait a bounded
// time for its end, or run a tool and keep what it printed.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace QuillonTesting {

// Starts args[0] (looked up on PATH) with the current environment; its
// standard output goes to `stdoutFd` when that is not -1. -1 on failure.
pid_t SpawnProcess(const std::vector<std::string>& args, int stdoutFd = -1);

// The exit code (128 + signal for a killed process) once the process has
// ended and been reaped, or nullopt when it still runs after `wait` (it is
// then left running).
std::optional<int> WaitProcessExit(pid_t pid, std::chrono::milliseconds wait);

// Runs a tool to its end within `wait`: what it printed, empty when it could
// not run, failed or did not end in time.
std::string ProgramOutput(const std::vector<std::string>& args, std::chrono::milliseconds wait);

} // namespace QuillonTesting

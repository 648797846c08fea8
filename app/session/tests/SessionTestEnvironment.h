// The environment a session test runs in: the simulated Q400 logging its
// transfers to `log`, no sound server, no network (every proxy a closed
// port), and the data folders made. False when a folder cannot be made.
#pragma once

#include "app/base/AppPaths.h"
#include "tools/testing/TestEnvironment.h"

#include <filesystem>

namespace Quillon::SessionTesting {

inline bool PrepareSimulatedSession(QuillonTesting::ScopedEnv& env,
                                    const std::filesystem::path& scratch,
                                    const std::filesystem::path& log) {
    env.Set("QUILLON_SIMULATE", "wired");
    env.Set("QUILLON_SIM_LOG", log.string());
    env.Unset("QUILLON_SIM_CONTROL");
    env.Set("PULSE_SERVER", (scratch / "no-server").string());
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
        env.Set(proxy, "http://127.0.0.1:9");
    }
    return EnsureDirectory(GetDataFolder()) && EnsureDirectory(GetDatabaseFolder());
}

} // namespace Quillon::SessionTesting

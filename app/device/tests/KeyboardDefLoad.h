// The start-up load as the main window runs it, for tests: config.xml, then
// the layout of the start-up device type; both values are kept for the test
// to look at.
#pragma once

#include <filesystem>
#include <vector>

#include "app/device/KeyboardDef.h"

namespace Quillon::KeyboardDefTesting {

struct StartupLoad {
    DeviceConfig config;
    KeyboardLayout layout;
};

inline StartupLoad LoadAtStartup(KeyboardDef& def, const std::filesystem::path& folder,
                                 int profile = 1) {
    StartupLoad load;
    load.config = def.LoadDeviceConfig(folder);
    load.layout = def.LoadKeyboardLayout(folder, KeyboardDef::kStartupDeviceType, profile);
    return load;
}

} // namespace Quillon::KeyboardDefTesting

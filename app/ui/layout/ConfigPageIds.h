// Control ids of the configuration page: language, autorun, the lighting
// server, the resets and the update buttons.
//
// Threads: constants only.
#pragma once

namespace Quillon::ConfigPageId {
enum : unsigned {
    kPanel = 244,
    kLanguageLabel = 245,
    kLanguage = 246,
    kAutorun = 247,
    kKeyReset = 248,
    kFactoryReset = 249,
    kSoftwareUpdate = 250,
    kFirmwareUpdate = 251,
    kKeyboardPicture = 252,
    // Serving the lighting programs (the OpenRGB SDK server).
    kLightingServer = 253,
};
} // namespace Quillon::ConfigPageId

/*
 * Maps a back-end name to a platform: "headless" always builds the headless one, "gtk" or empty
 * tries GTK, and only the empty name falls back to headless when GTK creation returns null.
 */
#include "toolkit/platform/select/PlatformSelect.h"

#include "toolkit/platform/gtk/GtkPlatform.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"

namespace VellumUI {

std::unique_ptr<Platform> CreatePlatform(std::string_view name) {
    if (name == "headless") {
        return std::make_unique<HeadlessPlatform>();
    }
    if (name == "gtk" || name.empty()) {
        std::unique_ptr<Platform> gtk = GtkPlatform::Create();
        if (gtk || name == "gtk") {
            return gtk;
        }
        return std::make_unique<HeadlessPlatform>();
    }
    // Any other name, such as a misspelt one, yields null rather than a default back end.
    return nullptr;
}

} // namespace VellumUI

// Chooses the toolkit's back end at run time. Kept apart from the toolkit
// core so that the core links neither GTK nor any other window system: only
// a program (or a test) that wants the real screen links this selector.
#pragma once

#include <memory>
#include <string_view>

#include "toolkit/platform/Platform.h"

namespace VellumUI {

// "gtk", "headless" or empty (GTK when a display can be opened, else
// headless). Null for an unknown name or for "gtk" without a display.
// Call on the thread that is to be the UI thread.
std::unique_ptr<Platform> CreatePlatform(std::string_view name);

} // namespace VellumUI

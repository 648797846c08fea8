// What the keyboard protocol needs from the main window: the page state a
// device write takes along, the light page's keyboard view, and the page
// reloads after a factory reset. The main window implements it; tests
// implement it with a plain record.
//
// Threads: CapturePageState on the window thread only (a device task takes
// its copy when queued; the protocol never reads the window's choices from
// the worker). The keyboard view guards its colours with its own lock and
// repaints by invalidation, so the view calls come from the task runner, the
// window thread and the audio capture thread. RefreshAfterFactoryReset is
// called on the task runner and hands its work to the window thread.
#pragma once

#include <cstdint>
#include <vector>

#include "app/device/PageState.h"

namespace Quillon {

// One key of a keyboard view and its colour (0x00BBGGRR).
struct KeyColour {
    int key_code = 0;
    std::uint32_t colour = 0;
};

class ProtocolHost {
public:
    virtual ~ProtocolHost() = default;

    // Window thread: the profile, layer, light mode, option and connection
    // mode the user has now, as one value.
    virtual PageState CapturePageState() const = 0;

    // The light page's keyboard view.
    virtual std::vector<KeyColour> GetLightViewColours() const = 0;
    virtual void SetLightViewColours(const std::vector<KeyColour>& colours) = 0;
    virtual void SetLightViewAllKeys(std::uint32_t colour) = 0;
    // True while the light page is shown with music mode on: only then do
    // music levels go to the keyboard.
    virtual bool IsMusicLevelShown() const = 0;

    // Reloads the macro list, the profile list and the light page from the
    // database after the keyboard was reset.
    virtual void RefreshAfterFactoryReset() = 0;
};

} // namespace Quillon

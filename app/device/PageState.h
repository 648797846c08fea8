// The window's page state the keyboard protocol's builders read: which
// profile, layer and light mode the user has chosen, the option list's
// entry and the connection mode. Captured on the window thread when a device
// task is queued, so that the worker that later sends the reports reads a
// copy instead of the window's live fields.
#pragma once

namespace Quillon {

struct PageState {
    int profile = 1;          // key profile the assignments are read from
    int layer = 0;            // key layer, always 0
    int light_profile = 1;    // light profile, always 1
    int light_mode = 0;       // the light page's current mode
    int light_option = 0;     // selected entry of the light page's option list
    int connection_mode = -1; // 0 cable, 1 or 2 wireless, -1 none
};

} // namespace Quillon

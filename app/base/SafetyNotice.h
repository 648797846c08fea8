// Notices the user must see once when the program protected their work or
// their keyboard on its own: a database file moved aside, the keyboard given
// back by the panic chord or the stall guard. The part that acted posts the
// notice (the texts it names and a detail such as a path); the main window
// installs the one sink that shows them. Notices posted before a sink is
// installed wait and go to the first sink, in order.
//
// Threads: any. The sink is called on the posting thread (or on the thread
// installing it, for waiting notices) and must hand the notice to the
// window thread itself.
#pragma once

#include <functional>
#include <string>

namespace Quillon {

struct SafetyNotice {
    int caption = 0;     // UI text id of the box's title
    int text = 0;        // UI text id of the message
    std::wstring detail; // shown on a line of its own below the message; may be empty
};

using SafetyNoticeSink = std::function<void(const SafetyNotice&)>;

// Installs the sink (an empty one removes it); waiting notices go to it at
// once.
void SetSafetyNoticeSink(SafetyNoticeSink sink);
void PostSafetyNotice(SafetyNotice notice);

// The message and its detail as the box shows them.
std::wstring SafetyNoticeText(const SafetyNotice& notice, const std::wstring& message);

} // namespace Quillon

// Handing work to the desktop: opening a web address with the user's
// handler and starting another program. Both start a process directly
// (posix_spawn, never a shell) and do not wait for it; a thread of its own
// reaps it when it ends.
#pragma once

#include <string>
#include <vector>

namespace Quillon {

// Opens an http, https or file address with xdg-open. False for any other
// text (so no address can pass itself off as an option) or when xdg-open
// cannot be started.
bool OpenUrl(const std::wstring& url);
// Starts `program` (a path, or a name looked up in PATH) with `arguments`.
// False when it cannot be started.
bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& arguments = {});
// Whether `url` is one OpenUrl accepts.
bool IsOpenableUrl(const std::wstring& url);

} // namespace Quillon

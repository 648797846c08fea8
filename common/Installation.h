// The installation's identity, process-wide: the device name (config.xml's
// software "name") that names the settings and data folders, the program
// folder the data files, skins and fonts ship in, and the skin theme. The
// toolkit's Manager and the program's folders read the same values, so they
// live here, below both. Set at start-up (tests may point them elsewhere);
// each accessor takes a short lock. Any thread.
#pragma once

#include <string>

namespace Common {

// Default "Quillon".
void SetDeviceName(const std::wstring& name);
std::wstring GetDeviceName();

// The folder of the running program with a trailing "/" (the folder of
// /proc/self/exe unless set; "./" when that cannot be read).
std::wstring GetProgramFolder();
// An empty folder goes back to the program's own folder.
void SetProgramFolder(const std::wstring& folder);

// The skin theme's folder below skins/: always "theme1\" (names are
// normalised to "/" on lookup).
inline std::wstring GetTheme() {
    return L"theme1\\";
}

// "\" becomes "/" and runs of "/" collapse to one.
std::wstring NormalizePath(const std::wstring& path);

} // namespace Common

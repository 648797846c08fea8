// Starting the program with the user's session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<device name>.desktop (default ~/.config). The
// entry existing means autorun is on. Failures are silent: the functions
// report them and change nothing else.
#pragma once

#include <string>

namespace Quillon {

// Where the entry for `deviceName` lives.
std::string GetAutostartPath(const std::wstring& deviceName);
// Whether the entry exists and can be read.
bool ReadAutostart(const std::wstring& deviceName);
// Writes the entry starting `program` (an absolute path), named like the
// device. True when it was written whole.
bool WriteAutostart(const std::wstring& deviceName, const std::wstring& program);
// Removes the entry; true when none is left.
bool DeleteAutostart(const std::wstring& deviceName);

// The Exec value for a program path, quoted as desktop entries require
// (reserved characters in double quotes, '"', '`', '$' and '\' escaped, '%'
// doubled).
std::string QuoteExec(const std::string& program);

} // namespace Quillon

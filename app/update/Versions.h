// Version texts of the update checks: the comparison of the installed and
// the server's software version, the keyboard firmware rule, and which
// server answers are taken as versions at all.
#pragma once

#include <cstdint>
#include <string>

namespace Quillon {

// 1 when `server` is newer, -1 when `installed` is newer, 0 when equal, 2
// when the two have a different number of "."-separated parts. Each part
// counts as the decimal number of its leading digits (0 when none).
int CompareVersions(const std::wstring& installed, const std::wstring& server);

// Whether the server's version is newer. Versions with a different number
// of parts are compared as if the shorter had trailing zero parts, so
// "1.1" is newer than "1.0.1", but "1.0" is not newer than "1.0.1".
bool IsServerVersionNewer(const std::wstring& installed, const std::wstring& server);

// The server's answer to a version query as a version, or empty when it is
// none: surrounding blanks and line ends are dropped, and what remains must
// be 1 to 10 characters of digits, letters, ".", "-" and "_", neither
// starting with "." or "-" nor holding "..". It names a file and is part of
// a download address, so nothing else may pass.
std::wstring VersionFromAnswer(const std::wstring& answer);

// The keyboard's firmware version as the update check counts it: printed in
// hexadecimal and read back as a decimal number, so 0x0105 counts as 105
// (reading stops at the first letter: 0x010A counts as 10).
std::int64_t FirmwareNumber(std::uint16_t version);

// The decimal number at the start of `text` (0 when there is none).
std::int64_t LeadingNumber(const std::wstring& text);

} // namespace Quillon

// The programs a profile is bound to: the profile row's `app` field holds
// their window classes, one a line (empty for an unbound profile, as every
// older file has it). Pure functions; any thread.
#pragma once

#include "app/storage/Records.h"

#include <string>
#include <vector>

namespace Quillon {

// The classes of an `app` field, without blank lines or trailing blanks.
std::vector<std::string> ParseBoundPrograms(const std::wstring& app);
// The field for `classes`; empty for none.
std::wstring JoinBoundPrograms(const std::vector<std::string>& classes);
// The profile bound to `window_class` (exact match) among `profiles`; 0 for
// none or an empty class. The first bound row wins.
int FindBoundProfile(const std::vector<ProfileInfo>& profiles, const std::string& window_class);

} // namespace Quillon

// Names of profiles and macros: generated names, the blocked-word filter,
// the language-dependent display of default names and the names taken from
// imported file titles. Pure functions of their arguments, any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quillon {

// How many numbers the unique name rule tries before it gives up.
inline constexpr int kUniqueNameTries = 1000;

// base + " " + n for the smallest n from 1 whose result equals none of
// `taken` (exact, case-sensitive). When every number up to 1000 is taken the
// name for 1000 is returned anyway.
std::wstring MakeUniqueName(std::wstring_view base, const std::vector<std::wstring>& taken);

// The texts of list items (anything with a `text` member), for the unique
// name rule.
template <class Item> std::vector<std::wstring> TextsOf(const std::vector<Item>& items) {
    std::vector<std::wstring> texts;
    texts.reserve(items.size());
    for (const Item& item : items) {
        texts.push_back(item.text);
    }
    return texts;
}

// True when the lower-cased text contains one of the blocked words. Used for
// typed profile and macro names.
bool IsBlockedName(std::wstring_view text);

// The name a profile list shows for a stored name: a default name made in
// another supported language gets the current language's profile word in
// place of its prefix. `language` is the "LCID" setting.
std::wstring ProfileDisplayName(const std::wstring& stored, int language,
                                std::wstring_view profileWord);

// The same rule for macro names with the current macro word.
std::wstring MacroDisplayName(const std::wstring& stored, int language,
                              std::wstring_view macroWord);

// The name an import gives: the file title cut before its first ".".
std::wstring ImportNameFromTitle(std::wstring_view title);

} // namespace Quillon

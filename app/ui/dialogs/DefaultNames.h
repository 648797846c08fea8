// Default profile and macro names follow the language: a list item whose
// name begins with another language's default word shows the current
// language's word instead (only the shown text changes, not the stored
// name).
#pragma once

#include <string>

namespace VellumUI {
class DListBox;
}

namespace Quillon {

// The item text after a switch to `language`: `defaultWord` in place of a
// leading default word of the other languages, else `name` unchanged.
std::wstring LocalisedProfileName(const std::wstring& name, int language,
                                  const std::wstring& defaultWord);
std::wstring LocalisedMacroName(const std::wstring& name, int language,
                                const std::wstring& defaultWord);

// Applies one of the two to every item of `list`.
void LocaliseListNames(VellumUI::DListBox& list, bool macros, int language,
                       const std::wstring& defaultWord);

} // namespace Quillon

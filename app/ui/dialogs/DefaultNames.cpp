/*
 * Rewrites default profile and macro names for display. Each language has a table of the other
 * languages' default words. A name that starts with one of those words gets the caller's word in
 * its place, and the rest of the name is kept. LocaliseListNames applies this to every item of a
 * list.
 */
#include "app/ui/dialogs/DefaultNames.h"

#include "app/base/Language.h"
#include "toolkit/device/DListBox.h"

#include <span>

namespace Quillon {

namespace {

using Words = std::span<const wchar_t* const>;

constexpr const wchar_t* kProfileWordsChinese[] = {L"Profile", L"Perfil"};
constexpr const wchar_t* kProfileWordsEnglish[] = {L"配置方案", L"Perfil"};
constexpr const wchar_t* kProfileWordsPortuguese[] = {L"配置方案", L"Profile"};
constexpr const wchar_t* kMacroWordsChinese[] = {L"Macro"};
constexpr const wchar_t* kMacroWordsOthers[] = {L"宏", L"Macro"};

// The default words of the other shipped languages, by current language.
Words ProfileWords(int language) {
    switch (language) {
    case kLanguageChinese:
        return kProfileWordsChinese;
    case kLanguageEnglish:
        return kProfileWordsEnglish;
    case kLanguagePortugueseBrazil:
        return kProfileWordsPortuguese;
    // Any other language gets an empty span, so Replace finds no word and returns the name
    // unchanged.
    default:
        return {};
    }
}

// A language's own default word is never in its table, so names already in the current language
// stay as they are.
Words MacroWords(int language) {
    switch (language) {
    case kLanguageChinese:
        return kMacroWordsChinese;
    case kLanguageEnglish:
    case kLanguagePortugueseBrazil:
        return kMacroWordsOthers;
    default:
        return {};
    }
}

// The first word that begins `name` wins, and only that prefix is swapped. A name shorter than a
// word cannot match it. With "W", "Profile 2" becomes "W 2", and a bare "Macro" becomes just "W".
std::wstring Replace(const std::wstring& name, Words words, const std::wstring& defaultWord) {
    for (const wchar_t* word : words) {
        const std::wstring prefix = word;
        if (name.compare(0, prefix.size(), prefix) == 0) {
            return defaultWord + name.substr(prefix.size());
        }
    }
    return name;
}

} // namespace

std::wstring LocalisedProfileName(const std::wstring& name, int language,
                                  const std::wstring& defaultWord) {
    return Replace(name, ProfileWords(language), defaultWord);
}

std::wstring LocalisedMacroName(const std::wstring& name, int language,
                                const std::wstring& defaultWord) {
    return Replace(name, MacroWords(language), defaultWord);
}

void LocaliseListNames(VellumUI::DListBox& list, bool macros, int language,
                       const std::wstring& defaultWord) {
    for (int index = 0; index < list.GetItemCount(); ++index) {
        const std::wstring name = list.GetItemText(index);
        const std::wstring shown = macros ? LocalisedMacroName(name, language, defaultWord)
                                          : LocalisedProfileName(name, language, defaultWord);
        // Items already showing the right text are left alone, so only names that change are
        // rewritten in the list.
        if (shown != name) {
            list.ModifyItemString(index, shown);
        }
    }
}

} // namespace Quillon

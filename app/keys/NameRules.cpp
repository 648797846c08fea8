/*
 * Provides pure string rules for profile and macro names. It numbers a base word until the name is
 * free, rejects text that contains a blocked word, replaces a default-name prefix from another
 * language with the current word, and cuts an imported file title at its first dot. Both display
 * functions share ReplacePrefix and pass the prefixes of the languages other than the current one.
 */
#include "app/keys/NameRules.h"

#include <array>
#include <cwctype>

#include "app/base/Language.h"

namespace Quillon {

namespace {

// Words no typed name may contain. Compared after lower-casing, so the Latin
// entries are lower case; the Chinese ones compare as written.
constexpr std::array<std::wstring_view, 7> kBlockedWords = {
    L"gcd", L"sb", L"中国", L"党", L"傻", L"笔", L"逼",
};

// Default-name prefixes of the supported languages.
constexpr std::wstring_view kEnglishProfile = L"Profile";
constexpr std::wstring_view kChineseProfile = L"配置方案";
constexpr std::wstring_view kPortugueseProfile = L"Perfil";
constexpr std::wstring_view kChineseMacro = L"宏";
constexpr std::wstring_view kLatinMacro = L"Macro";

// Replaces the first of `prefixes` the name starts with by `word`.
template <std::size_t N>
std::wstring ReplacePrefix(const std::wstring& stored,
                           const std::array<std::wstring_view, N>& prefixes,
                           std::wstring_view word) {
    // Prefixes are tried in array order and only the first match is replaced, keeping the rest of
    // the name. Example: "Profile 2" with the word "Perfil" becomes "Perfil 2".
    for (std::wstring_view prefix : prefixes) {
        // An empty prefix is skipped because it would match every name.
        if (!prefix.empty() && std::wstring_view(stored).starts_with(prefix)) {
            return std::wstring(word) + stored.substr(prefix.size());
        }
    }
    return stored;
}

} // namespace

std::wstring MakeUniqueName(std::wstring_view base, const std::vector<std::wstring>& taken) {
    std::wstring name;
    // Example: base "Macro" with "Macro 1" and "Macro 2" taken gives "Macro 3". If no number is
    // free, the loop ends on the name for 1000 even though it is taken.
    for (int n = 1; n <= kUniqueNameTries; ++n) {
        name = std::wstring(base) + L" " + std::to_wstring(n);
        bool used = false;
        for (const std::wstring& text : taken) {
            if (text == name) {
                used = true;
                break;
            }
        }
        if (!used) {
            break;
        }
    }
    return name;
}

bool IsBlockedName(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower) {
        // towlower follows the current C locale; characters without a lower-case form stay as they
        // are.
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    for (std::wstring_view word : kBlockedWords) {
        // This is a plain substring search, so a blocked word inside a longer word also blocks the
        // name.
        if (lower.find(word) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

std::wstring ProfileDisplayName(const std::wstring& stored, int language,
                                std::wstring_view profileWord) {
    switch (language) {
    case kLanguageChinese:
        // Chinese display replaces the English and Portuguese default prefixes; a Chinese default
        // name is already in the current language.
        return ReplacePrefix(stored, std::array{kEnglishProfile, kPortugueseProfile}, profileWord);
    case kLanguageEnglish:
        return ReplacePrefix(stored, std::array{kChineseProfile, kPortugueseProfile}, profileWord);
    case kLanguagePortugueseBrazil:
        return ReplacePrefix(stored, std::array{kChineseProfile, kEnglishProfile}, profileWord);
    // Any other language shows the stored name unchanged.
    default:
        return stored;
    }
}

std::wstring MacroDisplayName(const std::wstring& stored, int language,
                              std::wstring_view macroWord) {
    switch (language) {
    case kLanguageChinese:
        // English and Portuguese share kLatinMacro, so in those languages a Latin default name is
        // also rewritten with the current word.
        return ReplacePrefix(stored, std::array{kLatinMacro}, macroWord);
    case kLanguageEnglish:
    case kLanguagePortugueseBrazil:
        return ReplacePrefix(stored, std::array{kChineseMacro, kLatinMacro}, macroWord);
    default:
        return stored;
    }
}

std::wstring ImportNameFromTitle(std::wstring_view title) {
    // find returns npos when there is no dot, and substr(0, npos) keeps the whole title. Example:
    // "keys.backup.json" gives "keys".
    return std::wstring(title.substr(0, title.find(L'.')));
}

} // namespace Quillon

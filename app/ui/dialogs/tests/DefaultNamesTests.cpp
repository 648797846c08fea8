// Default profile and macro names shown in the current language.
#include "app/base/Language.h"
#include "app/ui/dialogs/DefaultNames.h"

#include <gtest/gtest.h>

namespace Quillon {
namespace {

// Each case shows the text displayed with default word "W". A language's own word and a word that
// does not lead the name both stay. Language 1041 has no table, so nothing changes there.
TEST(DefaultNames, OnlyALeadingDefaultWordOfAnotherLanguageChanges) {
    struct Case {
        bool macro;
        int language;
        const wchar_t* name;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {false, kLanguagePortugueseBrazil, L"Profile 2", L"W 2"},
        {false, kLanguagePortugueseBrazil, L"配置方案3", L"W3"},
        {false, kLanguagePortugueseBrazil, L"Perfil 2", L"Perfil 2"},
        {false, kLanguageChinese, L"Perfil 1", L"W 1"},
        {false, kLanguageEnglish, L"My Profile", L"My Profile"},
        {false, 1041, L"Profile 2", L"Profile 2"},
        {true, kLanguageChinese, L"Macro 4", L"W 4"},
        {true, kLanguageChinese, L"宏 4", L"宏 4"},
        {true, kLanguageEnglish, L"宏 4", L"W 4"},
        {true, kLanguagePortugueseBrazil, L"Macro", L"W"},
    };
    for (const Case& c : cases) {
        // A single loop covers both kinds, choosing the macro or profile rewrite per case.
        const std::wstring shown = c.macro ? LocalisedMacroName(c.name, c.language, L"W")
                                           : LocalisedProfileName(c.name, c.language, L"W");
        // The language is streamed into the failure message to tell apart cases that share a name.
        EXPECT_EQ(shown, c.shown) << c.language;
    }
}

} // namespace
} // namespace Quillon

/*
 * Keeps the current language in one atomic and settles it at start-up. SettleLanguage reads the
 * stored setting first, and only a zero result starts the first-run choice. That choice maps the
 * locale variables to a Windows id through a fixed table, checks that a language file exists for
 * it, and stores the result.
 */
#include "app/base/Language.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/base/AppPaths.h"
#include "app/base/AppSettings.h"
#include "common/Utf.h"

namespace Quillon {

namespace {

// Starts as English, so text lookups made before SettleLanguage still get a language id.
std::atomic<int> g_currentLanguage{kLanguageEnglish};

struct LocaleLanguage {
    std::string_view locale; // language, or language_TERRITORY
    int language;
};

// Windows language ids of the locales a desktop commonly runs with. A
// territory-specific row wins over the bare language.
constexpr std::array<LocaleLanguage, 40> kLocaleLanguages = {{
    {"en", 1033},    {"zh_CN", 2052}, {"zh_SG", 4100}, {"zh_TW", 1028}, {"zh_HK", 3076},
    {"zh_MO", 5124}, {"zh", 2052},    {"pt_BR", 1046}, {"pt_PT", 2070}, {"pt", 2070},
    {"de", 1031},    {"fr", 1036},    {"es", 3082},    {"it", 1040},    {"ja", 1041},
    {"ko", 1042},    {"ru", 1049},    {"nl", 1043},    {"pl", 1045},    {"tr", 1055},
    {"sv", 1053},    {"da", 1030},    {"fi", 1035},    {"nb", 1044},    {"no", 1044},
    {"cs", 1029},    {"hu", 1038},    {"el", 1032},    {"he", 1037},    {"ar", 1025},
    {"th", 1054},    {"vi", 1066},    {"uk", 1058},    {"id", 1057},    {"ro", 1048},
    {"sk", 1051},    {"bg", 1026},    {"hr", 1050},    {"ca", 1027},    {"ms", 1086},
}};

// 0 means no row matched; no row holds 0.
int Lookup(std::string_view locale) {
    for (const LocaleLanguage& row : kLocaleLanguages) {
        if (row.locale == locale) {
            return row.language;
        }
    }
    return 0;
}

bool LanguageFileExists(int language) {
    std::error_code error;
    return std::filesystem::is_regular_file(Common::WideToUtf8(GetLanguageFilePath(language)),
                                            error);
}

} // namespace

int GetCurrentLanguage() {
    return g_currentLanguage.load(std::memory_order_acquire);
}

void SetCurrentLanguage(int language) {
    g_currentLanguage.store(language, std::memory_order_release);
}

int LanguageFromLocale(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::string_view language = locale.substr(0, locale.find('_'));
    // The full language_TERRITORY is tried before the bare language. "pt_BR.UTF-8" becomes "pt_BR"
    // and gives 1046, while "pt_AO" has no row and falls back to "pt" for 2070.
    if (int id = Lookup(locale); id != 0) {
        return id;
    }
    if (int id = Lookup(language); id != 0) {
        return id;
    }
    return kLanguageEnglish;
}

int GetSystemUILanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable is passed over, so LANG is read when LC_ALL is set but empty.
        if (value != nullptr && value[0] != '\0') {
            return LanguageFromLocale(value);
        }
    }
    return kLanguageEnglish;
}

int ChooseFirstRunLanguage() {
    // A language without a file would leave every text of the window empty,
    // so it is never chosen, not even for the current run.
    const int system = GetSystemUILanguage();
    if (LanguageFileExists(system)) {
        return system;
    }
    return system == kLanguageEnglish ? kLanguageEnglish : kLanguageChinese;
}

int SettleLanguage() {
    const int stored = ReadLanguageSetting();
    // A nonzero value is either the stored choice or 1033 from a store that cannot be opened;
    // neither is written back.
    if (stored != 0) {
        SetCurrentLanguage(stored);
        return stored;
    }
    const int chosen = ChooseFirstRunLanguage();
    SetCurrentLanguage(chosen);
    // The read above created the store when it was missing, so this write, which never creates the
    // file, can land.
    WriteLanguageSetting(chosen);
    return chosen;
}

} // namespace Quillon

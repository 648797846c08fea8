/*
 * Checks the shipped language files against the text ids the program uses. In each shipped
 * language, every fixed id, every id in the text-area range and every shortcut id must have a
 * non-empty text within kUITextMaxLength. The light effect texts must equal the tab-separated
 * table in the source tree, column by column. The words used in generated profile and macro names
 * must be exactly the expected ones. ShippedFile loads a file from the runtime folder, and
 * LightEffectRows reads the table.
 */
#include "app/base/UITextIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/base/AppPaths.h"
#include "app/base/IniFile.h"
#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "common/Utf.h"
#include "tools/testing/TestEnvironment.h"

namespace Quillon {
namespace {

namespace fs = std::filesystem;

// The order matters: column c of the effect table (row[1 + c]) is compared with the language at
// index c here.
constexpr int kShippedLanguages[] = {kLanguageEnglish, kLanguageChinese, kLanguagePortugueseBrazil};

// A missing file fails the test, but the function still returns an empty IniFile, so later lookups
// report missing texts instead of crashing.
IniFile ShippedFile(int language) {
    // The runtime folder, where the build puts the shipped data files next
    // to the executable, as an installation does.
    const fs::path path = Common::WideToUtf8(GetLanguageFilePath(language));
    auto file = IniFile::Load(path);
    EXPECT_TRUE(file.has_value()) << path;
    return file.value_or(IniFile());
}

// Effect names of the layout file: id, then the text of each language in
// the order English, Chinese, Portuguese.
std::vector<std::vector<std::string>> LightEffectRows() {
    std::ifstream in(QuillonTesting::SourceDir() / "tools/keyboard/light_effects.tsv");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line); // heading
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream stream(line);
        for (std::string cell; std::getline(stream, cell, '\t');) {
            cells.push_back(cell);
        }
        // Rows with fewer than four cells are dropped, which also drops blank lines. Every row
        // kept therefore has an id and three texts, so row[1 + column] for column 0..2 stays in
        // bounds.
        if (cells.size() >= 4) {
            rows.push_back(cells);
        }
    }
    return rows;
}

TEST(UITextIds, EveryIdHasATextInEveryShippedLanguage) {
    std::vector<int> ids(kFixedUITextIds.begin(), kFixedUITextIds.end());
    for (int id = kTextAreaFirst; id <= kTextAreaLast; ++id) {
        ids.push_back(id);
    }
    // Shortcut ids run from kTextShortcutBase + 1 through kTextShortcutBase + kShortcutCount. The
    // base itself is not checked.
    for (int id = 1; id <= kShortcutCount; ++id) {
        ids.push_back(kTextShortcutBase + id);
    }
    for (int language : kShippedLanguages) {
        SCOPED_TRACE(language);
        const IniFile file = ShippedFile(language);
        for (int id : ids) {
            const auto text = file.GetValue(kUITextSection, std::to_wstring(id));
            EXPECT_TRUE(text && !text->empty()) << "text " << id << " is missing";
            // value_or(L"") lets a missing text pass this length check, so it is reported only
            // once, by the check above.
            EXPECT_LE(text.value_or(L"").size(), kUITextMaxLength) << id;
        }
    }
}

TEST(UITextIds, LightEffectNamesMatchTheLayoutTable) {
    const auto rows = LightEffectRows();
    // No file means no rows, so the test is skipped instead of passing vacuously.
    if (rows.empty()) {
        GTEST_SKIP() << "no light effect table in the source tree";
    }
    for (std::size_t column = 0; column < 3; ++column) {
        const IniFile file = ShippedFile(kShippedLanguages[column]);
        for (const auto& row : rows) {
            // std::stoi throws on an id cell that is not a number, and that fails the test.
            const int id = std::stoi(row[0]);
            EXPECT_GE(id, kTextLightEffectFirst);
            EXPECT_LE(id, kTextLightEffectLast);
            EXPECT_EQ(file.GetValue(kUITextSection, std::to_wstring(id)).value_or(L""),
                      Common::Utf8ToWide(row[1 + column]))
                << "language " << kShippedLanguages[column] << ", text " << id;
        }
    }
}

TEST(UITextIds, TheWordsOfDefaultNamesAreTheOnesTheNameRulesLookFor) {
    // Generated profile and macro names are recognised across languages by
    // these exact words, so the files must use them.
    const struct {
        int language;
        const wchar_t* profile;
        const wchar_t* macro;
    } cases[] = {
        {kLanguageEnglish, L"Profile", L"Macro"},
        {kLanguageChinese, L"配置方案", L"宏"},
        {kLanguagePortugueseBrazil, L"Perfil", L"Macro"},
    };
    // The words must match exactly. A translated synonym would fail here.
    for (const auto& c : cases) {
        const IniFile file = ShippedFile(c.language);
        EXPECT_EQ(file.GetValue(kUITextSection, std::to_wstring(kTextProfileWord)).value_or(L""),
                  c.profile);
        EXPECT_EQ(file.GetValue(kUITextSection, std::to_wstring(kTextMacroWord)).value_or(L""),
                  c.macro);
    }
}

} // namespace
} // namespace Quillon

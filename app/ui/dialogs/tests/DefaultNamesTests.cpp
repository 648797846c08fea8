// Default profile and macro names shown in the current language.
#include "app/ui/DefaultNames.h"
#include "app/ui/MainRoutes.h"
#include "app/ui/tests/MainWindowRig.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/device/DListBox.h"

namespace Quillon::Testing {
namespace {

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
        const std::wstring shown = c.macro ? LocalisedMacroName(c.name, c.language, L"W")
                                           : LocalisedProfileName(c.name, c.language, L"W");
        EXPECT_EQ(shown, c.shown) << c.language;
    }
}

// A language switch relabels the lists' default names at once.
TEST_F(MainWindowTest, LanguageSwitchRelabelsDefaultNames) {
    auto* profiles = dynamic_cast<VellumUI::DListBox*>(Control(66));
    auto* macros = dynamic_cast<VellumUI::DListBox*>(Control(207));
    auto* languages = dynamic_cast<VellumUI::MComboBox*>(Control(246));
    ASSERT_TRUE(profiles && macros && languages);
    profiles->AddString(L"Profile 2", 0);
    macros->AddString(L"Macro 1", 0);
    languages->SelectData(kLanguagePortugueseBrazil);
    dlg->OnMessage(246, kClick, 0, 0);
    EXPECT_EQ(profiles->GetItemText(0), LoadUIText(65) + L" 2");
    EXPECT_EQ(LoadUIText(65), L"Perfil");
    languages->SelectData(kLanguageChinese);
    dlg->OnMessage(246, kClick, 0, 0);
    EXPECT_EQ(profiles->GetItemText(0), L"配置方案 2");
    EXPECT_EQ(macros->GetItemText(0), L"宏 1");
}

} // namespace
} // namespace Quillon::Testing

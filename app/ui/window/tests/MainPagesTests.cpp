// Tab switching, the page titles and the language switch on the headless
// main window.
#include "app/base/AppSettings.h"
#include "app/ui/dialogs/CloseWindowTipDlg.h"
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainRoutes.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/device/DListBox.h"

#include <cstdio>
#include <cstdlib>

namespace Quillon::Testing {
namespace {

constexpr unsigned kPages[] = {kHomePage, kKeyPage, kMacroPage, kLightPage, kConfigPage};

TEST_F(MainWindowTest, TabSwitchShowsOnlyItsPageAndTitle) {
    struct Case {
        int index;
        unsigned page;
        int title; // 0: no title
    };
    const Case cases[] = {{1, kKeyPage, 51},
                          {2, kMacroPage, 52},
                          {3, kLightPage, 53},
                          {4, kConfigPage, 56},
                          {0, kHomePage, 0}};
    for (const Case& c : cases) {
        // As the tab bar reports a new selection.
        EXPECT_EQ(dlg->OnMessage(49, kNotifyTabSelect, c.index, 0), 1);
        for (unsigned page : kPages) {
            EXPECT_EQ(Control(page)->IsVisible(), page == c.page)
                << "tab " << c.index << " page " << page;
        }
        EXPECT_EQ(TitleOf(Control(39)), c.title ? LoadUIText(c.title) : L"") << c.index;
        EXPECT_EQ(dlg->GetState().currentTab, c.index);
    }
    // The home tab hides the tab bar and its background again.
    EXPECT_FALSE(Control(49)->IsVisible());
    EXPECT_FALSE(Control(48)->IsVisible());
}

TEST_F(MainWindowTest, ChoosingTheKeyboardShowsTheTabsAndTheKeyPage) {
    ASSERT_FALSE(Control(49)->IsVisible());
    dlg->OnMessage(56, kNotifyDeviceSelect, 0, 0);
    for (unsigned id : {49u, 48u, 35u, unsigned(kKeyPage)}) {
        EXPECT_TRUE(Control(id)->IsVisible()) << id;
    }
    EXPECT_FALSE(Control(kHomePage)->IsVisible());
}

// Texts in every table row follow the language, and the language list
// offers every shipped language, named in its own language, the current one
// selected.
TEST_F(MainWindowTest, LanguageSwitchReappliesTextsEverywhere) {
    auto* languages = dynamic_cast<VellumUI::MComboBox*>(Control(246));
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->GetItemCount(), 3);
    EXPECT_EQ(languages->GetCurData(), static_cast<std::uint32_t>(kLanguageEnglish));
    EXPECT_EQ(languages->GetItemText(languages->FindData(kLanguageChinese)), L"简体中文");

    dlg->OnMessage(49, kNotifyTabSelect, 4, 0);
    const std::wstring englishTitle = TitleOf(Control(39));
    for (int language : {kLanguageChinese, kLanguagePortugueseBrazil, kLanguageEnglish}) {
        languages->SelectData(static_cast<std::uint32_t>(language));
        EXPECT_EQ(dlg->OnMessage(246, kClick, 0, 0), 1);
        EXPECT_EQ(GetCurrentLanguage(), language);
        EXPECT_EQ(ReadLanguageSetting(), language);
        for (const LayoutTable& table : AllLayouts()) {
            for (const ControlSpec& row : table.rows()) {
                if (row.textId && !row.literal) {
                    EXPECT_EQ(TitleOf(Control(row.id)), LoadUIText(row.textId))
                        << "id " << row.id << " in " << language;
                }
                if (row.tipId && row.id != 41) {
                    EXPECT_EQ(Control(row.id)->GetTooltip(), LoadUIText(row.tipId))
                        << "tip of " << row.id << " in " << language;
                }
            }
        }
        EXPECT_EQ(TitleOf(Control(39)), LoadUIText(56));
        EXPECT_EQ(languages->GetCurData(), static_cast<std::uint32_t>(language));
    }
    EXPECT_EQ(TitleOf(Control(39)), englishTitle);
}

TEST_F(MainWindowTest, CloseTipFollowsTheExitMode) {
    for (const auto& [mode, text] : {std::pair{L"2", 172}, std::pair{L"1", 171}}) {
        WriteAppSetting(kSettingExitMode, mode);
        dlg->RefreshUIText();
        EXPECT_EQ(Control(41)->GetTooltip(), LoadUIText(text)) << mode;
    }
}

// Escape or the close box of the close question keeps the program as it
// was. A real exit ends the process, so each gesture runs in a child that
// reports whether the window is still there.
TEST_F(MainWindowTest, LeavingTheCloseQuestionKeepsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool escape : {true, false}) {
        EXPECT_EXIT(
            {
                WriteAppSetting(kSettingExitMode, L"0"); // ask
                dlg->PostToUi([this, escape] {
                    const auto box = headless->FindWindow(L"", CloseWindowTipDlg::kTitle);
                    if (escape) {
                        headless->KeyDown(box, VellumUI::VK_ESCAPE);
                    } else {
                        headless->PressCloseButton(box);
                    }
                });
                dlg->OnMessage(41, kClick, 0, 0);
                std::fputs(headless->IsWindowVisible(dlg->GetSafeHwnd()) &&
                                   ReadAppSetting(kSettingExitMode) == 0
                               ? "kept"
                               : "changed",
                           stderr);
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(3), "kept")
            << (escape ? "Escape" : "close box");
    }
}

TEST_F(MainWindowTest, DelayChoiceTurnsTheDelayFieldOffAndOn) {
    for (const auto& [id, enabled] :
         {std::pair{225u, false}, std::pair{227u, true}, std::pair{226u, false}}) {
        dlg->OnMessage(id, kClick, 0, 0);
        EXPECT_EQ(Control(228)->IsEnabled(), enabled) << id;
    }
}

// A press on a free part of the window drags it; a press on a control or on
// a control of the shown page does not.
TEST_F(MainWindowTest, OnlyPressesOnFreePartsDragTheWindow) {
    const auto hwnd = dlg->GetSafeHwnd();
    struct Case {
        int x, y;
        bool drags;
    };
    const Case cases[] = {
        {1245, 35, false}, // close button
        {300, 30, true},   // caption
        {640, 330, false}, // device list on the home page
        {640, 650, true},  // empty part of the home page
    };
    for (const Case& c : cases) {
        const int before = headless->GetCaptionDragCount(hwnd);
        dlg->OnLButtonDown(VellumUI::MK_LBUTTON, {c.x, c.y});
        EXPECT_EQ(headless->GetCaptionDragCount(hwnd) - before, c.drags ? 1 : 0)
            << c.x << "," << c.y;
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

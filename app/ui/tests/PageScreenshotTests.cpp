// Review pictures: every page of the main window in each shipped language,
// written as PNG files to "screenshots/" in the build's runtime folder.
#include "app/ui/MainRoutes.h"
#include "app/ui/tests/MainWindowRig.h"

#include <filesystem>

namespace Quillon::Testing {
namespace {

TEST_F(MainWindowTest, WritesEveryPageInEveryLanguage) {
    const std::filesystem::path folder = QuillonTesting::RuntimeDir() / "screenshots";
    std::filesystem::create_directories(folder);
    const char* pages[] = {"home", "keys", "macros", "light", "configuration"};
    for (int language : {kLanguageEnglish, kLanguageChinese, kLanguagePortugueseBrazil}) {
        SetCurrentLanguage(language);
        dlg->RefreshUIText();
        // The home tab hides the tab bar; choosing the keyboard shows it.
        dlg->OnMessage(56, kNotifyDeviceSelect, 0, 0);
        for (int index = 4; index >= 0; --index) {
            dlg->OnMessage(49, kNotifyTabSelect, index, 0);
            headless->RunFor(
                20, [this](const VellumUI::Msg& m) { return dlg->PreTranslateMessage(m); });
            const auto file = folder / (std::to_string(language) + "_" + pages[index] + ".png");
            ASSERT_TRUE(headless->SavePng(dlg->GetSafeHwnd(), file.string())) << file;
            EXPECT_GT(std::filesystem::file_size(file), 0u) << file;
            // The caption bar is painted.
            EXPECT_NE(headless->PixelAt(dlg->GetSafeHwnd(), 640, 25), 0u) << file;
        }
    }
}

} // namespace
} // namespace Quillon::Testing

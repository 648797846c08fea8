// Every page of the main window in each shipped language, compared with the
// reviewed golden pictures in app/ui/window/tests/golden/ (the
// `quillon_golden_pictures` target draws them anew), and written as PNG
// files to "screenshots/" in the build's runtime folder for translators.
#include "app/ui/layout/FrameIds.h"
#include "app/ui/layout/HomePageIds.h"
#include "app/ui/layout/KeyPageIds.h"
#include "app/ui/testing/MainWindowRig.h"
#include "app/ui/window/MainRoutes.h"
#include "toolkit/core/ArtScale.h"
#include "toolkit/core/Surface.h"
#include "tools/testing/GoldenPicture.h"

#include <filesystem>
#include <string>

namespace Quillon::Testing {
namespace {

constexpr const char* kPageNames[] = {"home", "keys", "macros", "light", "configuration"};
// Virtual time for a page switch to be painted.
constexpr int kSettleMs = 20;

class PagePictureTest : public MainWindowTest {
protected:
    // The first connection attempt ends (no keyboard) before any picture:
    // its outcome switches the page.
    bool StartsUnplugged() const override { return false; }
    void SetUp() override {
        MainWindowTest::SetUp();
        StartWindow("unplugged");
    }
    // The home tab hides the tab bar; choosing the keyboard shows it.
    void ShowPage(int language, int index) {
        SetCurrentLanguage(language);
        dlg->RefreshUIText();
        dlg->OnMessage(HomePageId::kDeviceList, kNotifyDeviceSelect, 0, 0);
        dlg->OnMessage(FrameId::kTabBar, kNotifyTabSelect, index, 0);
        Settle();
    }
    void Settle() {
        headless->RunFor(kSettleMs,
                         [this](const VellumUI::Msg& m) { return dlg->PreTranslateMessage(m); });
    }
    static std::string Name(int language, int index) {
        return std::to_string(language) + "_" + kPageNames[index];
    }
    // The pictures of a screen at 200 % sit beside the others as
    // "<name>@2x.png".
    static std::filesystem::path Golden(int language, int index, int scale = 1) {
        return std::filesystem::path("app/ui/window/tests/golden") /
               (Name(language, index) + QuillonTesting::ScaleSuffix(scale) + ".png");
    }
    void CompareEveryPage(int scale) {
        const std::filesystem::path folder = QuillonTesting::RuntimeDir() / "screenshots";
        std::filesystem::create_directories(folder);
        const auto hwnd = dlg->GetSafeHwnd();
        for (int language : {kLanguageEnglish, kLanguageChinese, kLanguagePortugueseBrazil}) {
            for (int index = 4; index >= 0; --index) {
                ShowPage(language, index);
                const auto file = folder / Golden(language, index, scale).filename();
                ASSERT_TRUE(headless->SavePng(hwnd, file.string())) << file;
                EXPECT_EQ(QuillonTesting::CompareWithGolden(headless->GetPicture(hwnd),
                                                            Golden(language, index, scale)),
                          "");
            }
        }
    }
};

// The window opened on a screen at 200 %: every page drawn with twice the
// pixels each way, sharp text and the 2x art.
class PagePictureAtScaleTwoTest : public PagePictureTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        headless->SetScaleFactor(2);
        StartWindow("unplugged");
    }
    void TearDown() override {
        PagePictureTest::TearDown();
        VellumUI::SetArtScale(1);
    }
};

TEST_F(PagePictureTest, EveryPageInEveryLanguageLooksAsReviewed) {
    CompareEveryPage(1);
}

TEST_F(PagePictureAtScaleTwoTest, EveryPageInEveryLanguageLooksAsReviewedAtTwiceThePixels) {
    ASSERT_EQ(headless->GetScaleFactor(dlg->GetSafeHwnd()), 2);
    CompareEveryPage(2);
    // Twice the pixels of the window's own size each way.
    EXPECT_EQ(VellumUI::GetSurfaceScale(headless->GetPicture(dlg->GetSafeHwnd())), 2);
    const VellumUI::Rect client = headless->GetClientRect(dlg->GetSafeHwnd());
    EXPECT_EQ(VellumUI::GetImageSize(headless->GetPicture(dlg->GetSafeHwnd())),
              (VellumUI::Size{client.Width(), client.Height()}));
    // The 1x set is not a stand-in for the 2x one.
    EXPECT_NE(QuillonTesting::CompareWithGolden(headless->GetPicture(dlg->GetSafeHwnd()),
                                                Golden(kLanguageEnglish, 0, 1)),
              "");
}

// The comparison sees a control that moved by a few pixels.
TEST_F(PagePictureTest, AControlMovedByThreePixelsIsADifference) {
    constexpr int kKeysPage = 1;
    if (QuillonTesting::IsUpdatingGoldens()) {
        GTEST_SKIP() << "the golden pictures are being drawn anew";
    }
    ShowPage(kLanguageEnglish, kKeysPage);
    ASSERT_EQ(QuillonTesting::CompareWithGolden(headless->GetPicture(dlg->GetSafeHwnd()),
                                                Golden(kLanguageEnglish, kKeysPage)),
              "");
    VellumUI::MControl* button = Control(KeyPageId::kProfileAdd);
    ASSERT_NE(button, nullptr);
    VellumUI::Rect moved = button->GetRect();
    moved.left += 3;
    moved.right += 3;
    button->SetRect(moved);
    Settle();
    EXPECT_NE(QuillonTesting::CompareWithGolden(headless->GetPicture(dlg->GetSafeHwnd()),
                                                Golden(kLanguageEnglish, kKeysPage)),
              "");
}

} // namespace
} // namespace Quillon::Testing

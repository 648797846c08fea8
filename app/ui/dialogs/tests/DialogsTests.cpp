// The three small dialogs on the headless platform: the answer of each
// button, of Escape and of closing, and their texts in each shipped
// language. Input is injected from inside each dialog's modal loop, as a
// user would give it.
#include "app/base/AppPaths.h"
#include "app/base/AppSettings.h"
#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "app/ui/dialogs/CUIMessageBox.h"
#include "app/ui/dialogs/CloseWindowTipDlg.h"
#include "app/ui/dialogs/WaitDlg.h"

#include "common/Utf.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MPicture.h"
#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/MControlFont.h"
#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace Quillon {
namespace {

using VellumUI::HWND;
using VellumUI::kNoWindow;
using VellumUI::Rect;

// Every text test repeats for these three languages, reading each from its own language file.
constexpr int kLanguages[] = {kLanguageEnglish, kLanguageChinese, kLanguagePortugueseBrazil};

// Runs `action` once from inside whatever modal loop is running, on its
// first timer tick.
class InsideModal : public VellumUI::MDialog {
public:
    // The timer is set before the dialog under test starts its modal loop, so it fires from inside
    // that loop once messages are pumped.
    explicit InsideModal(std::function<void()> action) : m_action(std::move(action)) {
        Create(kNoWindow, L"InsideModal", 0, 0, {0, 0, 10, 10});
        SetTimer(1, 10);
    }
    // The timer is killed before the action runs, so an action that pumps messages itself cannot
    // trigger a second run.
    VellumUI::LRESULT OnTimer(VellumUI::WPARAM) override {
        KillTimer(1);
        if (m_action)
            m_action();
        return 0;
    }

private:
    std::function<void()> m_action;
};

std::wstring TitleOf(VellumUI::MDialog& dialog, unsigned id) {
    auto* control = dynamic_cast<VellumUI::MControlFont*>(dialog.GetControl(id));
    return control ? control->GetTitle() : L"<none>";
}

// The text the language file of `language` holds for `id`.
std::wstring ShippedText(int language, int id) {
    // This reads the language file directly, independent of the current language, so a match
    // proves the dialog loaded the right file.
    return LoadUITextFrom(Common::WideToUtf8(GetLanguageFilePath(language)), kUITextSection, id);
}

class DialogsTest : public ::testing::Test {
protected:
    // The headless platform is installed before any window is made. The program folder is pointed
    // at the runtime directory so images and language files resolve. The owner spans 320,180 to
    // 1600,900, so its centre is 960,540, and the centring checks use that point.
    void SetUp() override {
        auto platform = std::make_unique<VellumUI::HeadlessPlatform>();
        headless = platform.get();
        VellumUI::Platform::Install(std::move(platform));
        VellumUI::RegisterStandardControls();
        VellumUI::Manager::SetProgramFolder(QuillonTesting::RuntimeDir().wstring() + L"/");
        SetCurrentLanguage(kLanguageEnglish);
        headless->SetWorkArea({0, 0, 1920, 1080});
        owner = std::make_unique<VellumUI::MDialog>();
        ownerHwnd = owner->Create(kNoWindow, L"Owner", 0, 0, {320, 180, 1600, 900});
        ASSERT_NE(ownerHwnd, kNoWindow);
        owner->ShowWindow(VellumUI::SW_SHOW);
    }
    void TearDown() override {
        // The owner's window is destroyed while its platform is still installed.
        owner.reset();
        VellumUI::Platform::Install(nullptr);
    }

    // Windows are found by title alone; the class name is left empty.
    HWND Find(const wchar_t* title) const { return headless->FindWindow(L"", title); }

    QuillonTesting::TempHome home;
    VellumUI::HeadlessPlatform* headless = nullptr;
    std::unique_ptr<VellumUI::MDialog> owner;
    HWND ownerHwnd = kNoWindow;
};

// In the close-dialog test, ClickFirst also stands for "the clicks alone end the dialog".
enum class Gesture { ClickFirst, ClickSecond, Escape, CloseButton, CloseWithCancel };

TEST_F(DialogsTest, MessageBoxAnswersOneOnlyForTheFirstButton) {
    const int w = CUIMessageBox::kWidth, h = CUIMessageBox::kHeight;
    const struct {
        int kind;
        Gesture gesture;
        int answer;
    } cases[] = {
        {kMessageBoxOk, Gesture::ClickFirst, 1},
        {kMessageBoxOk, Gesture::Escape, 2},
        {kMessageBoxYesNo, Gesture::ClickFirst, 1},
        {kMessageBoxYesNo, Gesture::ClickSecond, 2},
        {kMessageBoxYesNo, Gesture::Escape, 2},
        // The window's own close (the window manager's button, Alt+F4)
        // answers no, never yes.
        {kMessageBoxYesNo, Gesture::CloseButton, 2},
        // How the controller closes every open box before it shows another.
        {kMessageBoxYesNo, Gesture::CloseWithCancel, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " gesture " << int(c.gesture));
        // The user object is built before ShowMessageBox so its action runs inside the box's modal
        // loop.
        InsideModal user([&] {
            HWND box = Find(CUIMessageBox::kTitle);
            ASSERT_NE(box, kNoWindow);
            // The owner stays disabled for as long as the box is modal.
            EXPECT_FALSE(headless->IsWindowEnabled(ownerHwnd));
            // The box is centred on its owner.
            EXPECT_EQ(headless->GetWindowRect(box),
                      Rect(960 - w / 2, 540 - h / 2, 960 + w / 2, 540 + h / 2));
            // Buttons span h − 40 to h − 10, so h − 25 is their vertical middle. OK spans 60 to w
            // − 60, centred at w / 2. Yes spans w/2 − 120 to w/2 − 20, centred at w/2 − 70. No is
            // centred at w/2 + 70.
            const int buttonY = h - 25;
            switch (c.gesture) {
            case Gesture::ClickFirst:
                headless->Click(box, c.kind == kMessageBoxOk ? w / 2 : w / 2 - 70, buttonY);
                break;
            case Gesture::ClickSecond:
                headless->Click(box, w / 2 + 70, buttonY);
                break;
            case Gesture::Escape:
                headless->KeyDown(box, VellumUI::VK_ESCAPE);
                break;
            case Gesture::CloseButton:
                headless->PressCloseButton(box);
                break;
            case Gesture::CloseWithCancel:
                // This posts a close carrying IDCANCEL as its wParam.
                headless->PostMessage(box, VellumUI::WM_CLOSE, VellumUI::IDCANCEL, 0);
                break;
            }
        });
        EXPECT_EQ(ShowMessageBox(L"Reset?", ownerHwnd, L"Reset keys", c.kind), c.answer);
        // After the loop ends, the box must be gone and the owner enabled again.
        EXPECT_EQ(Find(CUIMessageBox::kTitle), kNoWindow);
        EXPECT_TRUE(headless->IsWindowEnabled(ownerHwnd));
    }
}

TEST_F(DialogsTest, MessageBoxButtonsByKindInEachLanguage) {
    const int w = CUIMessageBox::kWidth, h = CUIMessageBox::kHeight;
    const struct {
        int kind;
        Rect first, second; // empty: no such button
        int firstText, secondText;
    } cases[] = {
        {kMessageBoxOk, {60, h - 40, w - 60, h - 10}, {}, 20, 0},
        {kMessageBoxYesNo,
         {w / 2 - 120, h - 40, w / 2 - 20, h - 10},
         {w / 2 + 20, h - 40, w / 2 + 120, h - 10},
         23,
         25},
        {1, {}, {}, 0, 0},
    };
    for (int language : kLanguages) {
        SetCurrentLanguage(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << language << " kind " << c.kind);
            CUIMessageBox box;
            box.SetCaption(L"Caption");
            box.SetText(L"Message");
            box.SetKind(c.kind);
            ASSERT_NE(box.CreateBox(ownerHwnd), kNoWindow);
            // The window title stays fixed, and the caption text goes to the caption control.
            EXPECT_EQ(headless->GetWindowText(box.GetSafeHwnd()), L"MessageBox");
            EXPECT_EQ(TitleOf(box, CUIMessageBox::kCaptionId), L"Caption");
            EXPECT_EQ(TitleOf(box, CUIMessageBox::kMessageId), L"Message");
            const struct {
                unsigned id;
                Rect rect;
                int text;
            } buttons[] = {{CUIMessageBox::kFirstButtonId, c.first, c.firstText},
                           {CUIMessageBox::kSecondButtonId, c.second, c.secondText}};
            for (const auto& b : buttons) {
                VellumUI::MControl* button = box.GetControl(b.id);
                // A text id of 0 marks a button that must not exist.
                if (b.text == 0) {
                    EXPECT_EQ(button, nullptr) << b.id;
                    continue;
                }
                ASSERT_NE(button, nullptr) << b.id;
                EXPECT_EQ(button->GetRect(), b.rect);
                // The non-empty check stops the next comparison passing when both texts are empty.
                EXPECT_FALSE(ShippedText(language, b.text).empty());
                EXPECT_EQ(TitleOf(box, b.id), ShippedText(language, b.text));
            }
            // CreateBox made the window without a modal loop, so it is destroyed by hand.
            box.DestroyWindow();
        }
    }
}

TEST_F(DialogsTest, CloseDialogStoresTheChoiceOnlyWhenApplied) {
    const int w = CloseWindowTipDlg::kWidth, h = CloseWindowTipDlg::kHeight;
    // The points are the hide radio, the exit radio, and the Apply button near the bottom-right
    // corner.
    const VellumUI::Point hide{40, 75}, exit{40, 110}, apply{w - 70, h - 35};
    const struct {
        const wchar_t* stored; // before opening; null: no setting yet
        bool exitCheckedAtOpen;
        std::vector<VellumUI::Point> clicks;
        Gesture end; // ClickFirst = the clicks end the dialog
        int storedAfter;
        unsigned result;
    } cases[] = {
        {nullptr, false, {apply}, Gesture::ClickFirst, kExitModeHide, VellumUI::IDOK},
        {L"2", true, {apply}, Gesture::ClickFirst, kExitModeExit, VellumUI::IDOK},
        {L"0", false, {exit, apply}, Gesture::ClickFirst, kExitModeExit, VellumUI::IDOK},
        {L"2", true, {hide, apply}, Gesture::ClickFirst, kExitModeHide, VellumUI::IDOK},
        {L"1", false, {hide}, Gesture::ClickFirst, kExitModeHide, VellumUI::IDOK},
        // Leaving without Apply changes nothing.
        {L"0", false, {exit}, Gesture::Escape, kExitModeAsk, VellumUI::IDCANCEL},
        {L"0", false, {exit}, Gesture::CloseButton, kExitModeAsk, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? "set" : "none") << " clicks "
                                        << c.clicks.size() << " end " << int(c.end));
        // Each case starts from no settings file, so a previous case cannot leak its stored mode.
        std::filesystem::remove(GetSettingsFilePath());
        if (c.stored) {
            ReadAppSetting(kSettingExitMode); // makes the store
            WriteAppSetting(kSettingExitMode, c.stored);
        }
        CloseWindowTipDlg dialog;
        InsideModal user([&] {
            HWND hwnd = Find(CloseWindowTipDlg::kTitle);
            ASSERT_NE(hwnd, kNoWindow);
            auto* hideRadio = dynamic_cast<VellumUI::CRadioButton*>(
                dialog.GetControl(CloseWindowTipDlg::kHideId));
            auto* exitRadio = dynamic_cast<VellumUI::CRadioButton*>(
                dialog.GetControl(CloseWindowTipDlg::kExitId));
            ASSERT_TRUE(hideRadio && exitRadio);
            // Only the cases storing "2" open with the exit option checked.
            EXPECT_EQ(exitRadio->GetCheck(), c.exitCheckedAtOpen);
            EXPECT_EQ(hideRadio->GetCheck(), !c.exitCheckedAtOpen);
            for (VellumUI::Point p : c.clicks)
                headless->Click(hwnd, p.x, p.y);
            if (c.end == Gesture::Escape)
                headless->KeyDown(hwnd, VellumUI::VK_ESCAPE);
            else if (c.end == Gesture::CloseButton)
                headless->PressCloseButton(hwnd);
        });
        // One of the cases ends without Apply and without a gesture: it is
        // ended by a close request after the clicks.
        std::unique_ptr<InsideModal> closer;
        // This matches only the case whose clicks do not end on Apply and that has no closing
        // gesture.
        if (c.clicks.back().x != apply.x && c.end == Gesture::ClickFirst)
            closer = std::make_unique<InsideModal>([&] {
                // The posted close ends the loop, so that case never reaches Apply.
                headless->PostMessage(Find(CloseWindowTipDlg::kTitle), VellumUI::WM_CLOSE,
                                      VellumUI::IDCANCEL, 0);
            });
        const unsigned result = dialog.ShowCloseDialog(ownerHwnd);
        // A case ended by the posted close returns IDCANCEL whatever its row says.
        EXPECT_EQ(result, closer ? VellumUI::IDCANCEL : c.result);
        // The cases that end without Apply read back kExitModeAsk from their stored "0", so
        // nothing was written.
        EXPECT_EQ(ReadAppSetting(kSettingExitMode), c.storedAfter);
    }
}

TEST_F(DialogsTest, CloseDialogTextsInEachLanguage) {
    const struct {
        unsigned id;
        int text;
    } texts[] = {{CloseWindowTipDlg::kCaptionId, 1620},
                 {CloseWindowTipDlg::kHideId, 171},
                 {CloseWindowTipDlg::kExitId, 170},
                 {CloseWindowTipDlg::kApplyId, 22}};
    for (int language : kLanguages) {
        SetCurrentLanguage(language);
        CloseWindowTipDlg dialog;
        InsideModal user([&] {
            for (const auto& t : texts) {
                EXPECT_FALSE(ShippedText(language, t.text).empty());
                EXPECT_EQ(TitleOf(dialog, t.id), ShippedText(language, t.text))
                    << language << " control " << t.id;
            }
            // The title asks; it does not repeat an option.
            for (unsigned option : {CloseWindowTipDlg::kHideId, CloseWindowTipDlg::kExitId}) {
                // The caption must differ from each of the two option texts, in every language.
                EXPECT_NE(TitleOf(dialog, CloseWindowTipDlg::kCaptionId), TitleOf(dialog, option))
                    << language;
            }
            // The width stays kWidth in every language, so longer texts do not resize the dialog.
            EXPECT_EQ(dialog.GetWindowRect().Width(), CloseWindowTipDlg::kWidth);
            // DoCancel ends the loop, which is why IDCANCEL is expected below.
            dialog.DoCancel();
        });
        EXPECT_EQ(dialog.ShowCloseDialog(ownerHwnd), VellumUI::IDCANCEL);
    }
}

TEST_F(DialogsTest, WaitDialogEndsOnlyWhenAskedFromAnyThread) {
    WaitDlg wait;
    bool escapeIgnored = false;
    InsideModal user([&] {
        HWND hwnd = Find(WaitDlg::kTitle);
        ASSERT_NE(hwnd, kNoWindow);
        // A 102 x 102 square centred on the owner's window.
        EXPECT_EQ(headless->GetWindowRect(hwnd), Rect(909, 489, 1011, 591));
        // The expected window rectangle above is the owner's centre, 960,540, with 51 pixels on
        // each side.
        auto* picture = dynamic_cast<VellumUI::CGifPicture*>(wait.GetControl(WaitDlg::kPictureId));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetRect(), Rect(1, 1, 101, 101));
        // More than one frame confirms the picture really animates.
        EXPECT_GT(picture->GetAnimationFrames(), 1);
        // The user cannot dismiss it.
        headless->KeyDown(hwnd, VellumUI::VK_ESCAPE);
        headless->PressCloseButton(hwnd);
        // Pumping delivers the Escape and the close press before the window is checked.
        headless->Pump();
        // This is recorded inside the loop, because once the loop ends the window is gone in every
        // case.
        escapeIgnored = headless->IsWindow(hwnd);
        // The task runner's thread ends it.
        std::thread([&] { wait.RequestClose(); }).join();
    });
    // IDOK comes from the DoOK that RequestClose issues.
    EXPECT_EQ(wait.ShowWaitDlg(ownerHwnd), VellumUI::IDOK);
    EXPECT_TRUE(escapeIgnored);
    EXPECT_EQ(Find(WaitDlg::kTitle), kNoWindow);
    EXPECT_TRUE(headless->IsWindowEnabled(ownerHwnd));
}

TEST_F(DialogsTest, WaitDialogClosedBeforeItIsShownDoesNotStay) {
    // The task can finish before the handler gets to show the dialog.
    WaitDlg wait;
    // No window exists yet, so only the flag is set, and OnInitDialog ends the loop as soon as it
    // runs.
    wait.RequestClose();
    EXPECT_EQ(wait.ShowWaitDlg(ownerHwnd), VellumUI::IDOK);
    // No window remains after the immediate close.
    EXPECT_EQ(Find(WaitDlg::kTitle), kNoWindow);
}

} // namespace
} // namespace Quillon

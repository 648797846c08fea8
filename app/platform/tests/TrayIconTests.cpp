// The tray icon's choice of back end and the empty back end's bookkeeping.
// The visible back ends need a desktop's tray and are tried by hand.
#include "app/platform/TrayIcon.h"

#include "toolkit/core/Manager.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// With the headless platform installed and QUILLON_TRAY unset, every back end asked for, Auto and
// the two visible ones included, must come back as the icon named "none"; the test ends by
// installing null in the platform's place.
TEST(TrayIconTest, WithoutAGtkDisplayEveryChoiceIsTheEmptyIcon) {
    QuillonTesting::ScopedEnv env;
    env.Set("VELLUMUI_PLATFORM", "headless");
    env.Unset("QUILLON_TRAY");
    VellumUI::Platform::Install(std::make_unique<VellumUI::HeadlessPlatform>());
    ASSERT_NE(VellumUI::Manager::GetPlatform(), nullptr);
    for (auto backend : {Quillon::TrayBackend::Auto, Quillon::TrayBackend::StatusNotifier,
                         Quillon::TrayBackend::StatusIcon, Quillon::TrayBackend::None})
        EXPECT_STREQ(Quillon::CreateTrayIcon(backend)->GetBackendName(), "none");
    VellumUI::Platform::Install(nullptr);
}

TEST(TrayIconTest, EmptyIconKeepsItsStateAndCutsTheTip) {
    QuillonTesting::ScopedEnv env;
    env.Set("QUILLON_TRAY", "none");
    auto tray = Quillon::CreateTrayIcon();
    ASSERT_STREQ(tray->GetBackendName(), "none");
    EXPECT_FALSE(tray->IsAdded());
    Quillon::TrayIconParams params;
    params.tip = std::wstring(200, L'Q');
    params.menu = {{L"Close", Quillon::kTrayCommandCloseBehaviour},
                   {L"Exit", Quillon::kTrayCommandExit}};
    // Add succeeds even though no tray exists, and the icon then reports itself added.
    EXPECT_TRUE(tray->Add(params));
    EXPECT_TRUE(tray->IsAdded());
    // The 200-character tip is kept only up to kTrayTipMaxLength characters.
    EXPECT_EQ(tray->GetTip().size(), Quillon::kTrayTipMaxLength);
    tray->Delete();
    EXPECT_FALSE(tray->IsAdded());
    // A second Delete on an icon already removed leaves it removed without any other effect.
    tray->Delete();
    EXPECT_FALSE(tray->IsAdded());
}

} // namespace

// The main window on the headless platform, in a private HOME, with the
// shipped data files and the simulated keyboard left unplugged. Classes the
// toolkit does not offer yet are stood in for by a plain panel, so every row
// of the layout makes a control.
#pragma once

#include "app/base/AppPaths.h"
#include "app/base/Language.h"
#include "app/base/UIText.h"
#include "program/services/Services.h"
#include "app/session/KeyboardSession.h"
#include "app/ui/layout/MainLayout.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainSessionView.h"
#include "app/ui/window/MainWindowState.h"
#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/MControlFont.h"
#include "toolkit/core/MPanel.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/platform/Messages.h"
#include "common/Utf.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace Quillon::Testing {

class StandInControl : public VellumUI::MPanel {};

inline void RegisterStandIns() {
    using VellumUI::ControlFactory;
    for (const LayoutTable& table : AllLayouts()) {
        for (const ControlSpec& row : table.rows()) {
            if (!ControlFactory::IsRegistered(row.className)) {
                ControlFactory::Register<StandInControl>(row.className,
                                                         ControlFactory::kDialogAndPanel,
                                                         ControlFactory::Args::TextVisible);
            }
        }
    }
}

inline std::wstring TitleOf(VellumUI::MControl* control) {
    auto* font = dynamic_cast<VellumUI::MControlFont*>(control);
    return font ? font->GetTitle() : std::wstring{};
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.Unset("QUILLON_SIM_CONTROL");
        env.Unset("QUILLON_SIM_LOG");
        auto platform = std::make_unique<VellumUI::HeadlessPlatform>();
        headless = platform.get();
        VellumUI::Platform::Install(std::move(platform));
        VellumUI::RegisterStandardControls();
        VellumUI::RegisterDeviceControls();
        RegisterStandIns();
        SetCurrentLanguage(kLanguageEnglish);
        if (StartsUnplugged()) {
            // These fixtures never pump the window before they look, so they
            // see it as created, before the first connection's outcome.
            OpenWindow("unplugged");
        }
    }
    void TearDown() override {
        StopWindow();
        VellumUI::Platform::Install(nullptr);
    }
    // Fixtures that attach the simulated keyboard start the window later.
    virtual bool StartsUnplugged() const { return true; }
    void OpenWindow(const std::string& simulate) {
        env.Set("QUILLON_SIMULATE", simulate);
        session = std::make_unique<KeyboardSession>(
            CreateSessionServices(std::filesystem::path(Common::WideToUtf8(GetProgramFolder())),
                                  std::filesystem::path(Common::WideToUtf8(GetDataFolder()))),
            WindowSystemPoster());
        dlg = std::make_unique<KeyboardDlg>(*session);
        ASSERT_TRUE(dlg->CreateMainWindow());
        dlg->ShowWindow(VellumUI::SW_SHOW);
    }
    void StartWindow(const std::string& simulate) {
        OpenWindow(simulate);
        if (dlg && dlg->GetSafeHwnd() != VellumUI::kNoWindow) {
            SettleFirstConnection();
        }
    }
    // The first connection attempt ends by closing every dialog and box and
    // choosing the page: on a loaded machine it can end well after the
    // window is up, in the middle of a test. Let it end first.
    void SettleFirstConnection() {
        ASSERT_TRUE(session);
        ASSERT_TRUE(PumpUntil([&] { return session->IsIdle(); }));
        Pump(); // what the last task handed to the window
    }
    void StopWindow() {
        if (dlg) {
            dlg->DestroyWindow();
        }
        dlg.reset();
        session.reset();
    }
    void Pump() {
        headless->Pump([this](const VellumUI::Msg& m) { return dlg->PreTranslateMessage(m); });
    }
    VellumUI::MControl* Control(unsigned id) const { return dlg->GetControl(id); }
    // Pumps the window until `done` holds (the device threads run in real
    // time meanwhile); false once `patience` ran out.
    template <typename Done>
    bool PumpUntil(Done done, std::chrono::milliseconds patience = std::chrono::seconds(15)) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    QuillonTesting::TempHome home;
    QuillonTesting::ScopedEnv env;
    VellumUI::HeadlessPlatform* headless = nullptr;
    // The session outlives the window over it.
    std::unique_ptr<KeyboardSession> session;
    std::unique_ptr<KeyboardDlg> dlg;
};

} // namespace Quillon::Testing

// Cost of a tab switch in the main window (1280 × 720) on the headless back
// end: the tab bar's selection, the pages shown and hidden, and the frame
// painted after it.
#include "app/base/AppPaths.h"
#include "program/services/Services.h"
#include "app/session/KeyboardSession.h"
#include "app/ui/window/KeyboardDlg.h"
#include "app/ui/window/MainRoutes.h"
#include "toolkit/controls/StandardControls.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/platform/Messages.h"
#include "common/Utf.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"
#include "tools/testing/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Quillon;

// Tab bar control id and its entries: keys, macros, light, configuration.
constexpr unsigned kTabBarId = 49;
constexpr int kFirstTab = 1;
constexpr int kLastTab = 4;
// Virtual time for the start-up work (first connection, first frames).
constexpr int kSettleMs = 500;
// One frame of the virtual clock: the pending paint runs in it.
constexpr int kFrameMs = 17;

struct Fixture {
    Fixture() {
        env.Set("QUILLON_SIMULATE", "wired");
        env.Unset("QUILLON_SIM_CONTROL");
        env.Unset("QUILLON_SIM_LOG");
        auto owned = std::make_unique<VellumUI::HeadlessPlatform>();
        headless = owned.get();
        VellumUI::Platform::Install(std::move(owned));
        VellumUI::RegisterStandardControls();
        VellumUI::RegisterDeviceControls();
        session = std::make_unique<KeyboardSession>(
            CreateSessionServices(std::filesystem::path(Common::WideToUtf8(GetProgramFolder())),
                                  std::filesystem::path(Common::WideToUtf8(GetDataFolder()))),
            WindowSystemPoster());
        dlg = std::make_unique<KeyboardDlg>(*session);
        ok = dlg->CreateMainWindow();
        if (ok) {
            dlg->ShowWindow(VellumUI::SW_SHOW);
            Run(kSettleMs);
        }
    }
    ~Fixture() {
        if (dlg) {
            dlg->DestroyWindow();
        }
        dlg.reset();
        session.reset();
        VellumUI::Platform::Install(nullptr);
    }
    void Run(int ms) {
        headless->RunFor(ms,
                         [this](const VellumUI::Msg& m) { return dlg->PreTranslateMessage(m); });
    }

    QuillonTesting::TempHome home;
    QuillonTesting::ScopedEnv env;
    VellumUI::HeadlessPlatform* headless = nullptr;
    std::unique_ptr<KeyboardSession> session;
    std::unique_ptr<KeyboardDlg> dlg;
    bool ok = false;
};

void BM_TabSwitchRepaint(benchmark::State& state) {
    Fixture fixture;
    if (!fixture.ok) {
        state.SkipWithError("the main window was not created");
        return;
    }
    int tab = kFirstTab;
    for (auto _ : state) {
        tab = tab == kLastTab ? kFirstTab : tab + 1;
        fixture.dlg->OnMessage(kTabBarId, kNotifyTabSelect, tab, 0);
        fixture.Run(kFrameMs);
    }
}
BENCHMARK(BM_TabSwitchRepaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

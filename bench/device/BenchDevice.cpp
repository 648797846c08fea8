// Costs of the keyboard view with the full Q400 layout (105 keys) on the
// headless back end. Goals: a preview tick under 2 ms, a full repaint under
// 4 ms.
#include "toolkit/core/MDialog.h"
#include "toolkit/device/DeviceControls.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/device/LightPreview.h"
#include "toolkit/device/tests/ViewLoad.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

namespace VellumUI {
namespace {

constexpr Rect kViewRect{20, 40, 940, 360};

// A shown dialog with the Q400 view in `mode`.
struct ViewRig {
    explicit ViewRig(int mode) {
        auto platform = std::make_unique<HeadlessPlatform>();
        headless = platform.get();
        Platform::Install(std::move(platform));
        RegisterDeviceControls();
        dialog = std::make_unique<MDialog>();
        hwnd = dialog->Create(kNoWindow, L"Bench", 0, 0, {50, 50, 1050, 470});
        dialog->ShowWindow(SW_SHOW);
        view = dynamic_cast<KeyboardCtrl*>(
            dialog->CreateControl(KeyboardCtrl::kClassName, 1, kViewRect, L"", 1, 1));
        Testing::LoadIntoView(definition, *view);
        view->SetKeyboardCtrlMode(mode);
        headless->RunFor(20);
    }
    ~ViewRig() {
        dialog.reset();
        Platform::Install(nullptr);
    }

    HeadlessPlatform* headless = nullptr;
    std::unique_ptr<MDialog> dialog;
    HWND hwnd = kNoWindow;
    Quillon::KeyboardDef definition;
    KeyboardCtrl* view = nullptr;
};

// One tick of an effect's preview: the frame advances and the view redraws
// its picture and all 105 outlines into its cache and onto the window.
void BM_PreviewTick(benchmark::State& state) {
    const int effect = static_cast<int>(state.range(0));
    ViewRig rig(KeyboardCtrl::kModePreview);
    rig.view->SetLightSpeed(4); // a frame every tick
    rig.view->SetLightPreview(effect);
    Surface window = Surface::CreateARGB32(1000, 420);
    Context cr(window.Get());
    const Rect all{0, 0, 1000, 420};
    for (auto _ : state) {
        rig.view->OnTimer();
        rig.view->Draw(cr.Get(), all);
    }
    state.SetLabel(rig.view->GetKeyCount() == 105 ? "105 keys" : "layout missing");
}
BENCHMARK(BM_PreviewTick)
    ->Arg(LightPreview::kWave)
    ->Arg(LightPreview::kSpectrumCycle)
    ->Arg(LightPreview::kBreathing)
    ->Arg(LightPreview::kReactive)
    ->Arg(LightPreview::kRipple)
    ->Unit(benchmark::kMicrosecond);

// Building an effect's frames when the user picks it.
void BM_PreviewFrames(benchmark::State& state) {
    ViewRig rig(KeyboardCtrl::kModePreview);
    for (auto _ : state) {
        rig.view->SetLightPreview(static_cast<int>(state.range(0)));
    }
}
BENCHMARK(BM_PreviewFrames)
    ->Arg(LightPreview::kWave)
    ->Arg(LightPreview::kRipple)
    ->Unit(benchmark::kMicrosecond);

// A full repaint: the view marked dirty, then the window's paint (the
// background, the view's cache rebuilt, the picture presented).
void BM_FullRepaint(benchmark::State& state) {
    ViewRig rig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rig.view->UpdateControl(true);
        // Virtual time: past the frame pacing, without sleeping.
        rig.headless->RunFor(20);
    }
    state.SetLabel("paints " + std::to_string(rig.dialog->GetManager().GetPaintCount()));
}
BENCHMARK(BM_FullRepaint)
    ->Arg(KeyboardCtrl::kModeSelect)
    ->Arg(KeyboardCtrl::kModePaint)
    ->Arg(KeyboardCtrl::kModeBlocks)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace VellumUI

BENCHMARK_MAIN();

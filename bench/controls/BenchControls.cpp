// Paint cost of the gallery window (1280 × 720, every control) on the
// headless back end: a full frame with every control's cached picture
// rebuilt, and the repaint after one button's hover change; each also on a
// screen at 200 % (the ...Scale2 ones: four times the pixels).
#include "toolkit/controls/StandardControls.h"
#include "toolkit/gallery/Gallery.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"

#include <benchmark/benchmark.h>

namespace {

using namespace VellumUI;

// The headless gallery, shown and painted once.
struct Fixture {
    explicit Fixture(int scale = 1) {
        auto owned = std::make_unique<HeadlessPlatform>();
        headless = owned.get();
        headless->SetScaleFactor(scale);
        Platform::Install(std::move(owned));
        Gallery::RegisterControls();
        dialog = std::make_unique<Gallery::GalleryDialog>();
        dialog->CreateGallery(0, 0);
        dialog->ShowWindow(SW_SHOW);
        headless->RunFor(50);
    }
    ~Fixture() {
        dialog.reset();
        Platform::Install(nullptr);
    }
    // Moves the virtual clock over one frame, so that the pending paint
    // runs (no real time passes).
    void Paint() { headless->RunFor(kFrameMs); }
    static constexpr int kFrameMs = 17;

    HeadlessPlatform* headless = nullptr;
    std::unique_ptr<Gallery::GalleryDialog> dialog;
};

void GalleryFullFrame(benchmark::State& state, int scale) {
    Fixture f(scale);
    PaintManager& manager = f.dialog->GetManager();
    const int before = manager.GetPaintCount();
    for (auto _ : state) {
        for (MControl* c : manager.GetControls()) {
            c->SetUpdate(false, 0);
        }
        manager.Invalidate();
        f.Paint();
    }
    state.counters["frames"] = manager.GetPaintCount() - before;
}
void BM_GalleryFullFrame(benchmark::State& state) {
    GalleryFullFrame(state, 1);
}
BENCHMARK(BM_GalleryFullFrame)->Unit(benchmark::kMillisecond);

void BM_GalleryFullFrameScale2(benchmark::State& state) {
    GalleryFullFrame(state, 2);
}
BENCHMARK(BM_GalleryFullFrameScale2)->Unit(benchmark::kMillisecond);

void ButtonHoverRepaint(benchmark::State& state, int scale) {
    Fixture f(scale);
    PaintManager& manager = f.dialog->GetManager();
    // The first push button of the gallery, in its normal state.
    MButton* button = nullptr;
    for (MControl* c : manager.GetControls()) {
        auto* b = dynamic_cast<MButton*>(c);
        if (b && typeid(*b) == typeid(MButton) && b->IsEnabled() && b->GetState() == 0) {
            button = b;
            break;
        }
    }
    if (!button) {
        state.SkipWithError("no button in the gallery");
        return;
    }
    const Rect r = button->GetRect();
    const HWND hwnd = f.dialog->GetSafeHwnd();
    const int before = manager.GetPaintCount();
    bool inside = false;
    for (auto _ : state) {
        inside = !inside;
        // In and out of the button: each move changes its hover state.
        if (inside) {
            f.headless->MouseMove(hwnd, r.left + 5, r.top + 5);
        } else {
            f.headless->MouseMove(hwnd, r.left - 3, r.top + 5);
        }
        f.Paint();
    }
    state.counters["frames"] = manager.GetPaintCount() - before;
}
void BM_ButtonHoverRepaint(benchmark::State& state) {
    ButtonHoverRepaint(state, 1);
}
BENCHMARK(BM_ButtonHoverRepaint)->Unit(benchmark::kMicrosecond);

void BM_ButtonHoverRepaintScale2(benchmark::State& state) {
    ButtonHoverRepaint(state, 2);
}
BENCHMARK(BM_ButtonHoverRepaintScale2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

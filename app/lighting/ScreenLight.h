// The screen light: a worker that, while an effect with the screen bit is
// shown, samples the screen and shrinks it to 480 x 270 and then to 18 x 6
// average colours, which fill the colour grid the task runner's idle step
// paints the keys with (the key at matrix column c, row r takes cell (c, r)).
//
// Ownership: the main window owns it; the destructor stops and joins the
// worker. Threads: Start, SetSampling and Stop from any thread; the worker
// writes the grid, readers take single 32-bit cells without a lock (a key may
// show the previous sample's colour while a sample is written). The screen
// source is opened and used on the worker thread only; without one (no X
// server, as in a Wayland session without XWayland) the grid keeps its
// colours, the worker says so once on stderr and tries again once a second.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "app/lighting/LightWorker.h"
#include "app/lighting/ScreenSource.h"

namespace Quillon {

class ScreenLight {
public:
    static constexpr int kGridColumns = 32;
    static constexpr int kGridRows = 8;
    static constexpr int kReducedWidth = 480;
    static constexpr int kReducedHeight = 270;
    static constexpr int kSampleWidth = 18;
    static constexpr int kSampleHeight = 6;
    // Samples follow each other at the task runner's pace: the keys cannot
    // show them faster.
    static constexpr int kSamplePeriodMs = 16;
    // While no screen effect is shown, the worker checks once a second.
    static constexpr int kIdleMs = 1000;
    // What the worker prints (once) when the screen cannot be opened.
    static constexpr const char* kUnavailableNotice =
        "screen capture is unavailable (it needs an X11 session); the screen light keeps its "
        "colours";

    using SourceFactory = std::function<std::unique_ptr<ScreenSource>()>;
    using Reduced = std::array<std::uint32_t, kReducedWidth * kReducedHeight>;
    using Sample = std::array<std::uint32_t, kSampleWidth * kSampleHeight>;

    // `open_source` is called on the worker thread when it samples without a
    // source; a null answer is tried again a second later.
    explicit ScreenLight(SourceFactory open_source);
    ~ScreenLight();
    ScreenLight(const ScreenLight&) = delete;
    ScreenLight& operator=(const ScreenLight&) = delete;

    // Takes the key matrix's size (at most 32 x 8) and starts the worker; a
    // running worker is kept and takes the new size.
    void Start(int columns, int rows);
    // The key matrix's size alone.
    void SetGridSize(int columns, int rows);
    void Stop();
    bool IsRunning() const { return m_worker.IsRunning(); }
    // On while the shown effect has the screen bit. Turning it off stops
    // sampling after the sample in progress.
    void SetSampling(bool on);
    // Asked before each sample: while it answers false (the light page is
    // not shown, the window is hidden) the worker idles as if sampling were
    // off, looking again once a second or at the next SetSampling. Called
    // on the worker thread.
    void SetViewerCheck(std::function<bool()> is_seen);
    bool IsSampling() const { return m_worker.IsOn(); }

    // The grid cell of matrix column `column`, row `row` as 0x00BBGGRR; 0
    // outside the grid.
    std::uint32_t GetCell(int column, int row) const;

    // One sample from `source` into the grid; false when the screen could
    // not be read (the grid keeps its colours). Worker thread, or a caller
    // that has not started the worker.
    bool SampleOnce(ScreenSource& source);

    // The two reductions, by area averaging. Colours stay 0x00RRGGBB.
    static void ReduceScreen(const ScreenFrame& frame, Reduced& reduced);
    static void ReduceToSample(const Reduced& reduced, Sample& sample);

private:
    // One sample, opening the screen first when needed; answers when the
    // next may start.
    LightWorker::Clock::time_point SampleStep();

    SourceFactory m_openSource;
    std::unique_ptr<ScreenSource> m_source; // worker thread
    std::unique_ptr<Reduced> m_reduced;     // worker thread
    Sample m_sample{};                      // worker thread
    bool m_toldUnavailable = false;         // worker thread

    std::array<std::atomic<std::uint32_t>, kGridColumns * kGridRows> m_grid{};
    std::atomic<int> m_columns{0};
    std::atomic<int> m_rows{0};
    // Last: its thread ends before the fields it uses go.
    LightWorker m_worker{std::chrono::milliseconds(kIdleMs)};
};

} // namespace Quillon

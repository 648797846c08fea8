// Key event → virtual device write latency of a remapped key. The simulated
// key filter takes the event, the monitor thread wakes, looks the key up and
// writes the other key through VHidev into the recording device, whose
// observer stamps the write. Reported: median, 99th percentile and maximum in
// microseconds over every press and release of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "app/softkeys/RecordingDevice.h"
#include "app/softkeys/SimKeyFilter.h"
#include "app/softkeys/SoftKeys.h"
#include "app/softkeys/VHidev.h"

namespace {

using namespace Quillon;
using Clock = std::chrono::steady_clock;

constexpr int kKeyA = 0x04;
constexpr int kKeyB = 0x05;

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

void BM_RemappedKeyLatency(benchmark::State& state) {
    auto device = std::make_shared<RecordingDevice>();
    std::mutex lock;
    std::condition_variable written;
    Clock::time_point writtenAt;
    bool done = false;
    device->SetObserver([&](const InputEvents&) {
        const Clock::time_point now = Clock::now();
        {
            std::lock_guard guard(lock);
            writtenAt = now;
            done = true;
        }
        written.notify_one();
    });
    VHidev vhid(device);
    SimKeyFilter filter(device);
    SoftKeys softKeys(vhid, filter, nullptr);
    softKeys.Start();
    KeyMacroInfo row;
    row.key_code = kKeyA;
    row.macro_type = kAssignKey;
    row.macro_value = kKeyB;
    softKeys.ReloadKeyFilter({row});

    std::vector<double> latencies;
    bool pressed = false;
    for (auto _ : state) {
        pressed = !pressed;
        {
            std::lock_guard guard(lock);
            done = false;
        }
        const Clock::time_point sent = Clock::now();
        filter.InjectKey(kKeyA, pressed);
        std::unique_lock guard(lock);
        written.wait(guard, [&] { return done; });
        latencies.push_back(std::chrono::duration<double, std::micro>(writtenAt - sent).count());
        device->TakeEvents();
    }
    softKeys.Stop();
    state.counters["p50_us"] = Percentile(latencies, 0.50);
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["max_us"] = Percentile(latencies, 1.0);
}
BENCHMARK(BM_RemappedKeyLatency)->Iterations(20000)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

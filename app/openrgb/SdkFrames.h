// The lighting server's way to the keyboard: colour frames from clients are
// coalesced (only the newest waiting frame is kept) and handed on at most
// once per frame period, on a thread of their own, so that a client
// streaming faster than the keyboard takes frames queues no work and the
// server's thread never waits for the keyboard. Other device work of the
// server (reading the firmware version) runs on the same thread, in order.
//
// Ownership: the lighting service owns one. Threads: Submit and Post from
// any thread; the sink and the jobs run on the frame thread, which sleeps
// on a condition variable while there is nothing to do.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Quillon {

class SdkFrames {
public:
    using Frame = std::vector<std::uint32_t>;
    using Sink = std::function<void(const Frame&)>;

    // The task runner's pass: the rate the keyboard's live colours flow at.
    static constexpr std::chrono::milliseconds kFramePeriod{16};

    SdkFrames(Sink sink, std::chrono::milliseconds period = kFramePeriod);
    ~SdkFrames();
    SdkFrames(const SdkFrames&) = delete;
    SdkFrames& operator=(const SdkFrames&) = delete;

    // Replaces the waiting frame, if any.
    void Submit(Frame frame);
    void Post(std::function<void()> job);
    // Frames handed to the sink and frames replaced before they were.
    std::uint64_t GetSentCount() const;
    std::uint64_t GetCoalescedCount() const;

private:
    void Run();

    Sink m_sink;
    std::chrono::milliseconds m_period;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Frame> m_frame;
    std::deque<std::function<void()>> m_jobs;
    std::uint64_t m_sent = 0;
    std::uint64_t m_coalesced = 0;
    bool m_stop = false;
    std::thread m_thread; // last: starts after the members it reads
};

} // namespace Quillon

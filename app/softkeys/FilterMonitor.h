// The key filter monitor: one thread that waits on the key filter for the
// events of withheld keys and hands each to the subscribers, in order, until
// one of them takes it (returns non-zero).
//
// Ownership: the software key controller owns it. Threads: Subscribe, Start
// and Stop from the window thread or the task runner; the subscribers are
// called on the monitor thread under the subscriber lock, which Subscribe
// takes too. The thread blocks in the filter; nothing polls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/softkeys/KeyFilter.h"

namespace Quillon::HidUsbFilter {

class IMonitorProxy {
public:
    virtual ~IMonitorProxy() = default;
    // Non-zero stops the delivery to later subscribers.
    virtual int Handle(int page, int key_code, bool pressed) = 0;
    // True when `other` forwards to the same owner and callback.
    virtual bool IsSame(const IMonitorProxy& other) const = 0;
};

// Forwards events to a member function of `T`, which must outlive it.
template <class T> class MonitorProxy final : public IMonitorProxy {
public:
    using Callback = int (T::*)(int page, int key_code, bool pressed);

    MonitorProxy(T& owner, Callback callback) : m_owner(&owner), m_callback(callback) {}

    int Handle(int page, int key_code, bool pressed) override {
        return (m_owner->*m_callback)(page, key_code, pressed);
    }
    bool IsSame(const IMonitorProxy& other) const override {
        const auto* same = dynamic_cast<const MonitorProxy*>(&other);
        return same != nullptr && same->m_owner == m_owner && same->m_callback == m_callback;
    }

private:
    T* m_owner;
    Callback m_callback;
};

class Monitor {
public:
    explicit Monitor(KeyFilter& filter);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Adds a subscriber unless one with the same owner and callback is
    // listed; true when added.
    bool Subscribe(std::unique_ptr<IMonitorProxy> proxy);

    // Starts the thread (after stopping a running one).
    void Start();
    // Ends the thread: clears its mark, cancels its wait, joins it.
    void Stop();
    bool IsRunning() const;

private:
    void Run(std::uint64_t mark);
    void Deliver(const KeyEventRecord& record);

    KeyFilter& m_filter;
    std::mutex m_subscriberLock;
    std::vector<std::unique_ptr<IMonitorProxy>> m_subscribers;
    // The thread runs while this equals its own mark; 0 = stop.
    std::atomic<std::uint64_t> m_current{0};
    std::uint64_t m_lastMark = 0;
    std::thread m_thread;
};

} // namespace Quillon::HidUsbFilter

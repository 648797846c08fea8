#include "app/softkeys/FilterMonitor.h"

namespace Quillon::HidUsbFilter {

Monitor::Monitor(KeyFilter& filter) : m_filter(filter) {}

Monitor::~Monitor() {
    Stop();
}

bool Monitor::Subscribe(std::unique_ptr<IMonitorProxy> proxy) {
    if (!proxy) {
        return false;
    }
    std::lock_guard lock(m_subscriberLock);
    for (const auto& listed : m_subscribers) {
        if (listed->IsSame(*proxy)) {
            return false;
        }
    }
    m_subscribers.push_back(std::move(proxy));
    return true;
}

void Monitor::Start() {
    Stop();
    // The mark is set before the thread starts, so its first test sees it.
    const std::uint64_t mark = ++m_lastMark;
    m_current = mark;
    m_thread = std::thread([this, mark] { Run(mark); });
}

void Monitor::Stop() {
    m_current = 0;
    if (m_thread.joinable()) {
        m_filter.CancelWait();
        m_thread.join();
    }
}

bool Monitor::IsRunning() const {
    return m_current != 0;
}

void Monitor::Run(std::uint64_t mark) {
    KeyEventRecord record;
    while (m_current == mark) {
        // An event taken while a stop is under way is still delivered: the
        // stop waits for this thread before anything it uses changes.
        if (m_filter.WaitKeyEvent(record)) {
            Deliver(record);
        }
    }
}

void Monitor::Deliver(const KeyEventRecord& record) {
    std::lock_guard lock(m_subscriberLock);
    for (const auto& subscriber : m_subscribers) {
        if (subscriber->Handle(record.page, record.key_code, record.pressed) != 0) {
            break;
        }
    }
}

} // namespace Quillon::HidUsbFilter

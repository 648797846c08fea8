/*
 * Sorts one grabbed node's events: each key press or release is offered to the filter and withheld
 * when the offer returns true, while other events gather in a pending batch that goes to the
 * virtual device, closed by a SYN_REPORT, at the node's own SYN_REPORT.
 */
#include "app/softkeys/EvdevRouter.h"

#include "app/softkeys/EvdevCodes.h"

namespace Quillon {

EvdevRouter::EvdevRouter(KeyOffer offer, VirtualDevice& passthrough)
    : m_offer(std::move(offer)), m_passthrough(passthrough) {}

void EvdevRouter::Handle(const InputEvent& event, std::int64_t time_us) {
    switch (event.type) {
    case EV_SYN:
        // A report made only of withheld keys leaves the batch empty, so nothing is written for
        // it.
        if (event.code == SYN_REPORT && !m_pending.empty()) {
            m_pending.push_back(SynReport());
            m_passthrough.WriteEvents(m_pending);
        }
        // SYN_DROPPED discards the half-gathered batch unsent.
        if (event.code == SYN_REPORT || event.code == SYN_DROPPED) {
            m_pending.clear();
        }
        return;
    case EV_KEY:
        if (event.value == kKeyRepeated || event.code >= m_held.size()) {
            return;
        }
        // Set before the offer, so withheld keys count as held too; ReleaseHeld then offers their
        // releases the same way.
        m_held.set(event.code, event.value != kKeyReleased);
        if (m_offer(KeyCodeFromEvdev(event.code), event.code, event.value != kKeyReleased,
                    time_us)) {
            return;
        }
        break;
    case EV_MSC:
    case EV_LED:
    case EV_REP:
    case EV_SND:
        return;
    default:
        break;
    }
    m_pending.push_back(event);
}

void EvdevRouter::ReleaseHeld(std::int64_t time_us) {
    m_pending.clear();
    for (std::size_t code = 0; code < m_held.size(); ++code) {
        if (m_held.test(code)) {
            Handle(KeyEvent(static_cast<int>(code), false), time_us);
        }
    }
    Handle(SynReport(), time_us);
}

} // namespace Quillon

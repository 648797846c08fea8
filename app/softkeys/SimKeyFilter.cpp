#include "app/softkeys/SimKeyFilter.h"

#include "app/device/Clock.h"
#include "app/softkeys/EvdevCodes.h"

namespace Quillon {

SimKeyFilter::SimKeyFilter(std::shared_ptr<VirtualDevice> passthrough)
    : m_passthrough(std::move(passthrough)) {}

bool SimKeyFilter::Open() {
    m_open = true;
    return true;
}

void SimKeyFilter::Close() {
    m_active = false;
    m_open = false;
    ClearQueue();
}

bool SimKeyFilter::AttachDevices() {
    return m_open;
}

bool SimKeyFilter::Activate() {
    if (!m_open) {
        return false;
    }
    m_active = true;
    return true;
}

void SimKeyFilter::SetPresence(std::function<bool()> present) {
    m_present = std::move(present);
}

bool SimKeyFilter::InjectKey(int key_code, bool pressed) {
    if (m_present && !m_present()) {
        return false;
    }
    const int evdev = key_code >= kFirstMediaKeyCode && key_code <= kLastMediaKeyCode
                          ? EvdevFromConsumerUsage(ConsumerUsageFromKeyCode(key_code))
                          : EvdevFromUsage(key_code);
    if ((m_active || IsRecording()) && OfferKey(key_code, evdev, pressed, SystemClock().NowUs())) {
        return true;
    }
    if (m_passthrough && evdev != 0) {
        m_passthrough->WriteEvents({KeyEvent(evdev, pressed), SynReport()});
    }
    return false;
}

} // namespace Quillon

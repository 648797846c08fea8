/*
 * InjectKey maps a layout key code to an evdev code, then checks the panic chord, then the
 * presence callback. Next it offers the key to the shared base, and if the key is not withheld it
 * writes it to the passthrough device. Two bitsets record which evdev codes are down on each side,
 * so GiveBack can send a release for each one before the filter is marked released.
 */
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
    // After a release this refuses until Resume clears the flag.
    if (!m_open || IsReleased()) {
        return false;
    }
    m_active = true;
    return true;
}

bool SimKeyFilter::Resume() {
    // Clears the chord's held keys, so after a resume the chord has to be pressed again from the
    // start.
    m_chord.Reset();
    ClearReleased();
    return true;
}

void SimKeyFilter::SetPresence(std::function<bool()> present) {
    m_present = std::move(present);
}

bool SimKeyFilter::InjectKey(int key_code, bool pressed) {
    // Codes in the media range are converted through their consumer usage; every other code is
    // treated as a keyboard usage.
    const int evdev = key_code >= kFirstMediaKeyCode && key_code <= kLastMediaKeyCode
                          ? EvdevFromConsumerUsage(ConsumerUsageFromKeyCode(key_code))
                          : EvdevFromUsage(key_code);
    // The panic chord before anything else, as on the evdev reading thread.
    if (m_active && m_chord.Update(evdev, pressed)) {
        GiveBack();
        return true;
    }
    // While the keyboard is absent the event is dropped completely and reported as not withheld.
    if (m_present && !m_present()) {
        return false;
    }
    const bool filtering = m_active || IsRecording();
    // Evdev code 0 and codes of KEY_CNT or more never enter the held sets and are never written to
    // the passthrough device.
    const bool inRange = evdev > 0 && static_cast<std::size_t>(evdev) < KEY_CNT;
    if (filtering && OfferKey(key_code, evdev, pressed, SystemClock().NowUs())) {
        if (inRange) {
            std::lock_guard lock(m_heldLock);
            // A press sets the bit and a release clears it, so the set holds exactly the keys
            // currently down on the monitor's side.
            m_withheldHeld.set(static_cast<std::size_t>(evdev), pressed);
        }
        return true;
    }
    if (m_passthrough && inRange) {
        std::lock_guard lock(m_heldLock);
        m_passedHeld.set(static_cast<std::size_t>(evdev), pressed);
        m_passthrough->WriteEvents({KeyEvent(evdev, pressed), SynReport()});
    }
    return false;
}

void SimKeyFilter::GiveBack() {
    // Cleared before the releases go out, so injected keys stop being chord-checked and filtered
    // while GiveBack runs.
    m_active = false; // from here on every key goes straight through
    {
        std::lock_guard lock(m_heldLock);
        const std::int64_t now = SystemClock().NowUs();
        for (std::size_t code = 0; code < KEY_CNT; ++code) {
            if (m_withheldHeld.test(code)) {
                // The monitor lets go of what the key's assignment holds.
                OfferKey(KeyCodeFromEvdev(static_cast<int>(code)), static_cast<int>(code), false,
                         now);
            }
            if (m_passedHeld.test(code) && m_passthrough) {
                m_passthrough->WriteEvents({KeyEvent(static_cast<int>(code), false), SynReport()});
            }
        }
        m_withheldHeld.reset();
        m_passedHeld.reset();
    }
    // Marked only after every held key has been let go, so the handler runs with both sides
    // already released.
    MarkReleased(KeyboardRelease::PanicChord);
}

} // namespace Quillon

/*
 * Adapts MacroOutput to VHidev. Key and media steps go straight to its report calls, and pauses
 * sleep on the system clock.
 */
#include "app/softkeys/VirtualKeyOutput.h"

#include "app/device/Clock.h"
#include "app/softkeys/VHidev.h"

namespace Quillon {

void VirtualKeyOutput::SendKey(int usage, bool pressed) {
    m_vhid.SendUsage(kUsageKeyboard, usage, pressed);
}

void VirtualKeyOutput::SendConsumerKey(int code, bool pressed) {
    m_vhid.SendConsumerKey(code, pressed);
}

void VirtualKeyOutput::ReleaseAll() {
    m_vhid.ReleaseAll();
}

void VirtualKeyOutput::Pause(int ms) {
    SystemClock().SleepMs(ms);
}

} // namespace Quillon

// Macro playback and typed texts through a virtual input device: the steps'
// keys and media keys go out as the device's reports; the pauses sleep.
//
// Ownership: made by whoever plays (the task runner's session, the window's
// software actions) over a VHidev that outlives it. Threads: the playing
// thread only; the VHidev serialises its reports.
#pragma once

#include "app/keys/MacroPlayback.h"

namespace Quillon {

class VHidev;

class VirtualKeyOutput final : public MacroOutput {
public:
    explicit VirtualKeyOutput(VHidev& vhid) : m_vhid(vhid) {}

    void SendKey(int usage, bool pressed) override;
    void SendConsumerKey(int code, bool pressed) override;
    void ReleaseAll() override;
    void Pause(int ms) override;

private:
    VHidev& m_vhid;
};

} // namespace Quillon

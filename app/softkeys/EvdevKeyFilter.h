// The key filter on Linux: an exclusive grab (EVIOCGRAB) of the keyboard's
// evdev nodes, read by one thread of its own.
// Provides: keys of the intercept table go to the monitor; every other event
// (keys, pointer motion, wheels) is passed on unchanged through the virtual
// device, batch by batch at each SYN_REPORT (EvdevRouter); recording mode. The grab waits
// until no key of a node is held, so no key stays down in the system's view;
// it ends with Close or the object, and the kernel ends it when the process
// dies, so a crash never leaves the keyboard grabbed.
// Leaves out: the kernel's repeat events (the virtual device repeats held
// keys itself), scan codes and LED events (the LEDs stay with the keyboard).
//
// Needs read access to the keyboard's /dev/input/event* nodes (the driver
// helper grants it) and an open virtual device: without one nothing is
// grabbed, so the keyboard never goes dead. The panic chord and the stall
// guard (FilterSafety.h) give the keyboard back while the program runs.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/softkeys/InputNodes.h"
#include "app/softkeys/KeyFilter.h"
#include "app/softkeys/VirtualDevice.h"

namespace Quillon {

class EvdevKeyFilter final : public KeyFilterBase {
public:
    EvdevKeyFilter(std::vector<UsbIds> ids, std::shared_ptr<VirtualDevice> passthrough,
                   std::string sysfs_root = "/sys", std::string dev_root = "/dev");
    ~EvdevKeyFilter() override;
    EvdevKeyFilter(const EvdevKeyFilter&) = delete;
    EvdevKeyFilter& operator=(const EvdevKeyFilter&) = delete;

    bool Open() override;
    void Close() override;
    bool AttachDevices() override;
    bool Activate() override;
    bool Resume() override;
    bool SetRecorder(KeyRecorder recorder) override;

    // The nodes opened by the last AttachDevices.
    std::vector<std::string> GetAttachedNodes() const;

private:
    struct Input;
    void StopReader();
    void CloseInputs();
    void ReadLoop();
    // False when the node is gone.
    bool ReadInput(Input& input);
    void HandleEvent(Input& input, const InputEvent& event, std::int64_t time_us);
    static void TryGrab(Input& input);
    // Ends every grab with the bare ioctl: safe from the guard's thread
    // while the reader is stuck.
    void UngrabAll();
    // Reader thread: every key still held on the virtual device goes up.
    void ReleaseAllHeld();
    void OnStall();

    // Held by the control calls (window thread, task runner, the recorder's
    // owner), never by the reader.
    mutable std::recursive_mutex m_control;
    std::vector<UsbIds> m_ids;
    std::shared_ptr<VirtualDevice> m_passthrough;
    std::string m_sysfsRoot;
    std::string m_devRoot;
    bool m_open = false; // control thread only
    std::vector<std::unique_ptr<Input>> m_inputs;
    std::vector<std::string> m_nodes;
    int m_wake = -1; // eventfd that ends the reader
    std::thread m_reader;
    std::atomic<bool> m_readerDone{false}; // set by the reader as it ends
    PanicChord m_chord;                    // reader thread
    StallGuard m_guard;
};

} // namespace Quillon

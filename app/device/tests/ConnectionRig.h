// The connection code over the simulated Q400, with a window that records
// what it is told and a task queue that only remembers codes.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/device/DeviceConnection.h"
#include "app/device/tests/ProtocolRig.h"

namespace Quillon::Testing {

// Records every value the connection reports, and keeps the last marks and
// the last display.
class RecordingConnectionHost final : public ConnectionHost {
public:
    void ShowConnectionState(const ConnectionState& state) override {
        std::lock_guard lock(m_lock);
        shown.push_back(state);
        if (state.connected_types) {
            marks = *state.connected_types;
        }
        if (state.display) {
            display = *state.display;
            status = display.status_text;
        }
    }
    // Values that came from scans.
    std::size_t Scans() const {
        std::lock_guard lock(m_lock);
        return static_cast<std::size_t>(
            std::count_if(shown.begin(), shown.end(),
                          [](const ConnectionState& s) { return s.connected_types; }));
    }

    std::vector<ConnectionState> shown;
    std::vector<int> marks; // device types the last scan marked connected
    ConnectionState::Display display;
    int status = 0;

private:
    mutable std::mutex m_lock;
};

class RecordingTaskPoster final : public TaskPoster {
public:
    void PostTask(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// The Q400's three connection modes as config.xml lists them.
inline std::vector<DeviceRecord> Q400Modes() {
    std::vector<DeviceRecord> modes;
    const struct {
        int mode;
        int pid;
        const wchar_t* text;
    } list[] = {{0, 0x4A01, L"0003:37F1:4A01"},
                {1, 0x4A02, L"0003:37F1:4A02"},
                {2, 0x4A03, L"0005:37F1:4A03"}};
    for (const auto& entry : list) {
        DeviceRecord record;
        record.device_type = 201;
        record.device_info = L"q400";
        record.mode = entry.mode;
        record.vid = 0x37F1;
        record.pid = entry.pid;
        record.hid_interface = entry.text;
        modes.push_back(record);
    }
    return modes;
}

} // namespace Quillon::Testing

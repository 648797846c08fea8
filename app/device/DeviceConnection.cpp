/*
 * Tracks whether a keyboard from the mode list is reachable and turns that into ConnectionState
 * values for the host window. ScanDevices closes and rescans the HID manager in one locked
 * sequence, records whether any interface came back and marks each mode record whose interface was
 * found. UpdateConnectionState then builds the shown state from the flags that scan left and from
 * the manager's best mode, and queues follow-up tasks. OnDeviceChange only filters notifications
 * by path and queues arrival or removal tasks. The present marks in the definition's mode list are
 * shared between threads and touched only under m_presentLock.
 */
#include "app/device/DeviceConnection.h"

#include <algorithm>
#include <cwctype>

#include "app/base/UITextIds.h"
#include "app/device/DeviceFamily.h"
#include "app/device/DeviceMonitor.h"

namespace Quillon {

namespace {

// Bluetooth HID-over-GATT service: its notifications are not the keyboard's.
constexpr wchar_t kGattHidService[] = L"00001812-0000-1000-8000-00805F9B34FB";
constexpr wchar_t kDevicePicture[] = L"icon\\icon_keyboard.png";

// Pages.
constexpr int kHomePage = 0;
constexpr int kKeyPage = 1;

bool IsWireless(int mode) {
    return mode == 1 || mode == 2;
}

// Takes the string by value and upper-cases it, so OnDeviceChange can match the upper-case GUID in
// any letter case; hid_interface values are compared as stored, so only upper-case ones can match.
std::wstring UpperCase(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return text;
}

} // namespace

DeviceConnection::DeviceConnection(HidDeviceManager& manager, KeyboardDef& definition,
                                   ConnectionHost& host, TaskPoster& tasks)
    : m_manager(manager), m_definition(definition), m_host(host), m_tasks(tasks) {}

int DeviceConnection::GetPresent(std::size_t index) const {
    std::lock_guard lock(m_presentLock);
    // An index past the end of the mode list reads as 0, the same as an unmarked record.
    return index < m_definition.mode_list.size() ? m_definition.mode_list[index].present : 0;
}

void DeviceConnection::ScanDevices() {
    // Cleared first, so a scan that matches no record leaves the gate closed.
    m_modeMatched = false;
    {
        // One sequence, so that no transfer slips in between close and scan.
        auto sequence = m_manager.LockSequence();
        m_manager.CloseAll();
        m_manager.Scan();
        m_manager.SetOpen(true);
        // Type 0 makes CollectInterfaces return every interface rather than those of one device
        // type.
        m_manager.SetSelectedDeviceType(0);
    }
    std::vector<HidInterfaceSummary> interfaces;
    m_manager.CollectInterfaces(interfaces);
    // CollectInterfaces leaves the fresh list empty when the manager is closed or found nothing;
    // only that emptiness is kept.
    m_deviceOpen = !interfaces.empty();

    // The marks are set under the lock, the window is told after it: the
    // window thread takes the same lock in OnDeviceChange.
    std::vector<int> matched_types;
    {
        std::lock_guard lock(m_presentLock);
        for (DeviceRecord& record : m_definition.mode_list) {
            // A negative index means no interface with this record's vid, pid and mode. Unmatched
            // records keep their earlier mark; only a removal notice clears one.
            if (m_manager.FindInterface(record.vid, record.pid, record.name, record.mode) < 0) {
                continue;
            }
            m_modeMatched = true;
            record.present = 1;
            matched_types.push_back(record.device_type);
        }
    }
    ConnectionState marks;
    marks.connected_types = std::move(matched_types);
    // Only connected_types is filled; no display is sent with the scan result.
    m_host.ShowConnectionState(marks);
}

void DeviceConnection::UpdateConnectionState() {
    if (!m_deviceOpen) {
        m_connectionMode = -1;
        m_host.ShowConnectionState(Disconnected(-1));
        return;
    }
    // BestMode counts only interfaces of the selected type, so the command type is selected first;
    // this also drops the cached current interface.
    m_manager.SetSelectedDeviceType(kCommandDeviceType);
    const int mode = m_manager.BestMode();
    m_connectionMode = mode;
    const int device_type = m_definition.current_device_type;
    // For example, mode 1 with no matched record shows Disconnected(1), yet the pages are still
    // set up for the type.
    if (IsWireless(mode) && !m_modeMatched) {
        // The receiver answers, but no keyboard behind it does.
        ConnectionState state = Disconnected(mode);
        SetUpPages(device_type, mode, *state.display);
        m_host.ShowConnectionState(state);
        return;
    }
    ConnectionState state;
    state.close_dialogs = true;
    ConnectionState::Display& display = state.display.emplace();
    display.status_text = kTextConnected;
    display.connection_mode = mode;
    SetUpPages(device_type, mode, display);
    display.device_controls_visible = true;
    display.device_name_text = kTextConnectedDeviceName;
    display.device_picture = kDevicePicture;
    // Types up to 299 open the key page; higher types keep the page the host already shows.
    if (device_type <= kFamilyBLastType) {
        display.page = kKeyPage;
    }
    m_host.ShowConnectionState(state);
    // Follow-up tasks are queued only on this connected path.
    m_tasks.PostTask(kTaskFirmwareVersion);
    m_tasks.PostTask(kTaskRefreshPages);
}

void DeviceConnection::SetUpPages(int device_type, int connection_mode,
                                  ConnectionState::Display& state) {
    // Types above 299 leave both the display and page_flags untouched.
    if (device_type > kFamilyBLastType) {
        return;
    }
    const bool family_b = IsFamilyBType(device_type);
    if (family_b) {
        m_definition.page_flags = 0;
    }
    state.device_tabs_shown = true;
    if (!family_b) {
        state.selected_tab = 1;
        return;
    }
    // For type 250, wireless mode 2 selects tab 0 and cable mode 0 selects tab 1; family A types
    // always get tab 1 and keep the page_flags the layout set.
    state.selected_tab = IsWireless(connection_mode) ? 0 : 1;
    m_definition.page_flags = kFamilyBPageFlags;
    state.factory_reset_shown = true;
}

ConnectionState DeviceConnection::Disconnected(int connection_mode) {
    ConnectionState state;
    state.close_dialogs = true;
    ConnectionState::Display& display = state.display.emplace();
    display.status_text = kTextDisconnected;
    display.connection_mode = connection_mode;
    display.page = kHomePage;
    return state;
}

void DeviceConnection::OnDeviceChange(int event, const std::wstring& path) {
    if (event != kDeviceArrival && event != kDeviceRemoveComplete) {
        return;
    }
    const std::wstring upper = UpperCase(path);
    // Paths of the GATT HID service are ignored before any record is searched.
    if (upper.find(kGattHidService) != std::wstring::npos) {
        return;
    }
    std::lock_guard lock(m_presentLock);
    for (DeviceRecord& record : m_definition.mode_list) {
        if (upper.find(record.hid_interface) == std::wstring::npos) {
            continue;
        }
        // An arrival posts one task for the first record whose interface text is in the path,
        // whatever its present mark.
        if (event == kDeviceArrival) {
            m_tasks.PostTask(kTaskDeviceArrived);
            return;
        }
        // A removal counts only for a marked record; an unmarked match lets the loop try later
        // records, so a second removal notice for the same record posts nothing.
        if (record.present == 1) {
            record.present = 0;
            m_tasks.PostTask(kTaskDeviceRemoved);
            return;
        }
    }
}

} // namespace Quillon

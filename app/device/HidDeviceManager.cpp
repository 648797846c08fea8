/*
 * Keeps the HID interfaces opened from a backend's enumeration that match registered vid/pid
 * rules, and sends and reads keyboard reports through one cached current interface. Scan opens
 * each matching interface, keeps vendor-usage ones as entries tagged with a rule's device type and
 * mode, and holds the aux interface apart; CloseAll drops them all. Transfers use the entry chosen
 * for the selected device type, preferring mode 0, then 1, then 2, cached until the selection
 * changes, the list closes or the backend is replaced. Methods take the recursive m_lock, so a
 * caller holding LockSequence can chain calls with no other thread's transfer in between.
 */
#include "app/device/HidDeviceManager.h"

#include "common/Log.h"

#include <algorithm>
#include <cstdio>

namespace Quillon {

namespace {

// Report id of the keyboard's 8-byte feature reports.
constexpr std::uint8_t kFeatureReportId = 0x07;
// Feature request that pages through the 28-byte answer of a block query.
constexpr std::uint8_t kBlockReadCommand = 0xFB;
constexpr std::uint8_t kBlockReadSub = 0x01;
constexpr int kBlockCount = 4;
constexpr int kBlockBytes = 7;
// Firmware version request: 07 FD 00 00 00 00 00 00.
constexpr std::uint8_t kFirmwareVersionCommand = 0xFD;
// A version reply carries the report id and the two version bytes.
constexpr int kVersionReplyBytes = 3;

// Zero-padded upper-case hex of the given width; Hex(0x7, 2) gives "07".
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// What a failed transfer was: its kind, report id and command byte (the
// keyboard's commands carry no user data worth hiding, but only these two
// bytes are needed to find the step).
void LogTransferFault(const char* what, std::span<const std::uint8_t> report) {
    // Reads the first two bytes, so the report must hold at least two.
    Common::LogDeviceFault(std::string("HID ") + what + " failed (report " + Hex(report[0], 2) +
                           ", command " + Hex(report[1], 2) + ")");
}

} // namespace

// device_type and mode come from the first rule with the same vid and pid, which need not be the
// rule that let the interface through.
struct HidDeviceManager::Entry {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::string path;
    std::wstring product; // never read from the device, so always empty
    std::unique_ptr<HidDevice> device;
    int device_type = 0;
    int mode = 0;
};

HidDeviceManager& HidDeviceManager::Instance() {
    static HidDeviceManager manager;
    return manager;
}

HidDeviceManager::HidDeviceManager(std::unique_ptr<HidBackend> backend, Clock& clock)
    : m_backend(std::move(backend)), m_clock(&clock) {}

HidDeviceManager::~HidDeviceManager() {
    CloseAll();
}

// m_current is cleared here as well, because CloseAll returns early when the manager is not open.
void HidDeviceManager::SetBackend(std::unique_ptr<HidBackend> backend) {
    std::lock_guard lock(m_lock);
    CloseAll();
    m_current = nullptr;
    m_backend = std::move(backend);
}

void HidDeviceManager::SetClock(Clock& clock) {
    std::lock_guard lock(m_lock);
    m_clock = &clock;
}

// The lock covers only reading the pointer; the reference stays usable after it is released.
Clock& HidDeviceManager::GetClock() const {
    std::lock_guard lock(m_lock);
    return *m_clock;
}

// Because the mutex is recursive, the methods called while this lock is held still lock it without
// blocking.
std::unique_lock<std::recursive_mutex> HidDeviceManager::LockSequence() const {
    return std::unique_lock(m_lock);
}

void HidDeviceManager::AddRule(int vid, int pid, const std::wstring& product_name, int device_type,
                               int mode, const std::wstring& interface_text) {
    std::lock_guard lock(m_lock);
    m_rules.push_back({vid, pid, product_name, device_type, mode, interface_text});
}

std::vector<HidMatchRule> HidDeviceManager::GetRules() const {
    std::lock_guard lock(m_lock);
    return m_rules;
}

const HidMatchRule* HidDeviceManager::FirstRuleFor(int vid, int pid) const {
    // Has no lock of its own; Scan calls it while holding m_lock.
    for (const HidMatchRule& rule : m_rules) {
        if (rule.vid == vid && rule.pid == pid) {
            return &rule;
        }
    }
    return nullptr;
}

bool HidDeviceManager::RuleMatches(const HidInterfaceInfo& info) const {
    // The enumeration reads no product string, so only rules without a
    // product name can match.
    const std::wstring product;
    // The product compared is always empty, so a rule with a product name never matches.
    return std::any_of(m_rules.begin(), m_rules.end(), [&](const HidMatchRule& rule) {
        return rule.vid == info.vid && rule.pid == info.pid &&
               (rule.product_name.empty() || rule.product_name == product);
    });
}

// Entries are appended and earlier ones kept, so callers close the list first, as ScanDevices
// does.
void HidDeviceManager::Scan() {
    std::lock_guard lock(m_lock);
    if (!m_backend) {
        return;
    }
    for (const HidInterfaceInfo& info : m_backend->Enumerate()) {
        if (!RuleMatches(info)) {
            continue;
        }
        // Every rule-matching interface is opened before its usage is checked; a non-vendor one is
        // closed when device leaves scope.
        std::unique_ptr<HidDevice> device = m_backend->Open(info.path);
        if (!device) {
            Common::LogDeviceFault("cannot open HID interface " + info.path + " (" +
                                   Hex(info.vid, 4) + ":" + Hex(info.pid, 4) + ", interface " +
                                   std::to_string(info.interface_number) + ")");
            continue;
        }
        if (info.usage_page != kVendorUsagePage || info.usage != kVendorUsage) {
            continue; // not a vendor interface: closed again at once
        }
        if (info.interface_number == kAuxInterfaceNumber) {
            m_aux = std::move(device); // a later one replaces (and closes) an earlier one
            continue;
        }
        auto entry = std::make_unique<Entry>();
        entry->vid = info.vid;
        entry->pid = info.pid;
        // The stored path is cut to kMaxPathBytes bytes.
        entry->path = info.path.substr(0, kMaxPathBytes);
        entry->device = std::move(device);
        if (const HidMatchRule* rule = FirstRuleFor(info.vid, info.pid)) {
            entry->device_type = rule->device_type;
            entry->mode = rule->mode;
        }
        m_interfaces.push_back(std::move(entry));
    }
}

void HidDeviceManager::CloseAll() {
    std::lock_guard lock(m_lock);
    if (!m_open) {
        return;
    }
    // With m_open false, CanTransfer fails until SetOpen(true).
    m_open = false;
    // The cached current interface dies with the list; forget it now rather
    // than leave it dangling until the next scan.
    m_current = nullptr;
    m_interfaces.clear();
    m_aux.reset();
}

void HidDeviceManager::SetOpen(bool open) {
    std::lock_guard lock(m_lock);
    m_open = open;
}

bool HidDeviceManager::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_open;
}

void HidDeviceManager::SetSelectedDeviceType(int device_type) {
    std::lock_guard lock(m_lock);
    m_selectedDeviceType = device_type;
    // Dropping the cache makes the next CurrentInterface choose among the new type's entries.
    m_current = nullptr;
}

int HidDeviceManager::GetSelectedDeviceType() const {
    std::lock_guard lock(m_lock);
    return m_selectedDeviceType;
}

void HidDeviceManager::ResetCurrentInterface() {
    std::lock_guard lock(m_lock);
    m_current = nullptr;
}

bool HidDeviceManager::CollectInterfaces(std::vector<HidInterfaceSummary>& list) const {
    std::lock_guard lock(m_lock);
    // On false the list is left as it was; on true matching summaries are appended, not replacing
    // its contents.
    if (!m_open || m_interfaces.empty()) {
        return false;
    }
    for (const auto& entry : m_interfaces) {
        if (m_selectedDeviceType == 0 || entry->device_type == m_selectedDeviceType) {
            list.push_back({entry->vid, entry->pid, entry->path, entry->device_type, entry->mode});
        }
    }
    return true;
}

int HidDeviceManager::BestMode() const {
    std::lock_guard lock(m_lock);
    auto has_mode = [&](int mode) {
        return std::any_of(m_interfaces.begin(), m_interfaces.end(), [&](const auto& entry) {
            return entry->device_type == m_selectedDeviceType && entry->mode == mode;
        });
    };
    // Cable first, then Bluetooth, then the receiver.
    for (int mode : {0, 2, 1}) {
        if (has_mode(mode)) {
            return mode;
        }
    }
    return -1;
}

int HidDeviceManager::FindInterface(int vid, int pid, const std::wstring& product_name,
                                    int mode) const {
    std::lock_guard lock(m_lock);
    // The index is a position in m_interfaces and holds only until the next scan or close.
    for (std::size_t i = 0; i < m_interfaces.size(); ++i) {
        const Entry& entry = *m_interfaces[i];
        if (entry.vid != vid || entry.pid != pid || entry.mode != mode) {
            continue;
        }
        if (product_name.empty() || entry.product == product_name) {
            return static_cast<int>(i);
        }
        return -1; // the first interface of the mode decides
    }
    return -1;
}

HidDevice* HidDeviceManager::CurrentInterface() {
    std::lock_guard lock(m_lock);
    // The cached pointer is owned by an entry's unique_ptr; CloseAll, SetBackend,
    // SetSelectedDeviceType and ResetCurrentInterface clear it.
    if (m_current) {
        return m_current;
    }
    for (int mode : {0, 1, 2}) {
        for (const auto& entry : m_interfaces) {
            if (entry->device_type == m_selectedDeviceType && entry->mode == mode) {
                m_current = entry->device.get();
                return m_current;
            }
        }
    }
    return nullptr;
}

bool HidDeviceManager::HasAuxInterface() const {
    std::lock_guard lock(m_lock);
    return m_aux != nullptr;
}

bool HidDeviceManager::CanTransfer() {
    // Locks nothing itself; its callers hold m_lock. m_open is tested first, so a closed manager
    // never picks an interface.
    return m_open && CurrentInterface() != nullptr;
}

bool HidDeviceManager::SendFeatureDelayed(const FeatureReport& report) {
    std::lock_guard lock(m_lock);
    if (!CanTransfer()) {
        return false;
    }
    // The delay runs while m_lock is held, so other transfers wait through it too.
    m_clock->SleepMs(kFeatureDelayMs);
    // A result of 0 or less counts as failure.
    if (m_current->SendFeature(report) <= 0) {
        LogTransferFault("feature report", report);
        return false;
    }
    return true;
}

bool HidDeviceManager::SendFeature(const FeatureReport& report) {
    std::lock_guard lock(m_lock);
    if (!CanTransfer()) {
        return false;
    }
    if (m_current->SendFeature(report) <= 0) {
        LogTransferFault("feature report", report);
        return false;
    }
    return true;
}

bool HidDeviceManager::QueryFeatureBlocks(FeatureBlocks& buffer) {
    std::lock_guard lock(m_lock);
    if (!CanTransfer()) {
        return false;
    }
    FeatureReport request{};
    // The request is the first FeatureReport-sized bytes of the caller's buffer.
    std::copy_n(buffer.begin(), request.size(), request.begin());
    // A failed request is not fatal: the reads below still run.
    if (m_current->SendFeature(request) <= 0) {
        LogTransferFault("block query request", request);
    }

    // Only bytes 0 to 2 are rewritten each round; the rest carry over from the request or the
    // previous reply.
    FeatureReport reply = request;
    for (int block = 0; block < kBlockCount; ++block) {
        reply[0] = kFeatureReportId;
        reply[1] = kBlockReadCommand;
        reply[2] = kBlockReadSub;
        m_clock->SleepMs(kFeatureDelayMs);
        const int got = m_current->GetFeature(reply);
        if (got <= 0) {
            LogTransferFault(("block " + std::to_string(block) + " read").c_str(), reply);
            continue; // this block of the buffer stays as it was
        }
        // Only the bytes the keyboard actually returned are taken; a short
        // reply must not smuggle the previous block's bytes into this one.
        const int received = std::min(got, static_cast<int>(reply.size())) - 1;
        std::copy_n(reply.begin() + 1, std::min(received, kBlockBytes),
                    buffer.begin() + block * kBlockBytes);
    }
    // True whenever a transfer was possible, even if every block read failed.
    return true;
}

int HidDeviceManager::WriteOnce(HidDevice& device, const OutputReport& report) {
    // Pads with zeros only when the device declares a longer output report; the hidapi device
    // declares 0, so reports go out at their own size.
    const int length = std::max(static_cast<int>(report.size()), device.OutputReportLength());
    if (length == static_cast<int>(report.size())) {
        return device.Write(report);
    }
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(length), 0);
    std::copy(report.begin(), report.end(), padded.begin());
    return device.Write(padded);
}

bool HidDeviceManager::WriteWithRetry(HidDevice& device, const OutputReport& report,
                                      int retry_delay_ms) {
    // Two attempts, with the caller's delay between them.
    if (WriteOnce(device, report) > 0) {
        return true;
    }
    m_clock->SleepMs(retry_delay_ms);
    if (WriteOnce(device, report) > 0) {
        return true;
    }
    LogTransferFault("output report write (tried twice)", report);
    return false;
}

bool HidDeviceManager::WritePayload(const Payload& payload) {
    std::lock_guard lock(m_lock);
    if (!CanTransfer()) {
        return false;
    }
    OutputReport report{}; // report id 0
    // The payload goes after byte 0, which stays 0 as the report id; it must fit in one byte less
    // than the report.
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    return WriteWithRetry(*m_current, report, kPayloadRetryDelayMs);
}

bool HidDeviceManager::WriteReport(const OutputReport& report) {
    std::lock_guard lock(m_lock);
    if (!CanTransfer()) {
        return false;
    }
    return WriteWithRetry(*m_current, report, kReportRetryDelayMs);
}

bool HidDeviceManager::WriteAuxReport(const OutputReport& report) {
    std::lock_guard lock(m_lock);
    if (!m_open || !m_aux) {
        return false;
    }
    // Once the aux interface exists this reports success whatever the write gave; a failure is
    // only logged.
    WriteWithRetry(*m_aux, report, kReportRetryDelayMs);
    return true;
}

bool HidDeviceManager::QueryFirmwareVersion(std::uint16_t& version) {
    std::lock_guard lock(m_lock);
    if (!CanTransfer()) {
        return false;
    }
    // The request carries the report id and command, with the remaining bytes zero.
    FeatureReport reply{kFeatureReportId, kFirmwareVersionCommand};
    m_clock->SleepMs(kFeatureDelayMs);
    if (m_current->SendFeature(reply) <= 0) {
        LogTransferFault("firmware version request", reply);
        return false;
    }
    m_clock->SleepMs(kFeatureDelayMs);
    int got = m_current->GetFeature(reply);
    // When the first reply does not start with the feature report id, it is read once more.
    if (reply[0] != kFeatureReportId) {
        m_clock->SleepMs(kFeatureDelayMs);
        got = m_current->GetFeature(reply);
    }
    // A failed, short or foreign reply would leave the request bytes (or
    // garbage) in the buffer; it is not taken as a version.
    if (got < kVersionReplyBytes || reply[0] != kFeatureReportId) {
        Common::LogDeviceFault("firmware version reply unusable (" + std::to_string(got) +
                               " bytes, report " + Hex(reply[0], 2) + ")");
        return false;
    }
    // Big-endian: reply bytes 0x01 0x23 give version 0x0123.
    version = static_cast<std::uint16_t>(reply[1] * 256 + reply[2]);
    return true;
}

} // namespace Quillon

/*
 * Connects the key filter to the virtual HID device. ReloadKeyFilter loads up to 256 assignment
 * rows into both a key-code map and the filter's intercept table, and the monitor calls
 * OnFilterKey for each withheld event. OnFilterKey carries out the row's assignment on the virtual
 * device or posts a macro. Start must come before any reload: it subscribes the monitor, installs
 * the release handler and opens the filter. Stop and the destructor let go of held virtual keys
 * and stop the monitor.
 */
#include "app/softkeys/SoftKeys.h"

#include "app/base/SafetyNotice.h"
#include "app/base/UITextIds.h"
#include "app/softkeys/EvdevCodes.h"
#include "app/storage/KeyboardDB.h"

namespace Quillon {

SoftKeys::SoftKeys(VHidev& vhid, KeyFilter& filter, MacroPoster post_macro)
    : m_vhid(vhid), m_filter(filter), m_postMacro(std::move(post_macro)), m_monitor(filter) {}

SoftKeys::~SoftKeys() {
    // The handler captures this. Clearing it first keeps a later release from calling into a
    // destroyed object.
    m_filter.SetReleaseHandler({}); // the filter outlives this object
    m_monitor.Stop();
}

bool SoftKeys::Start() {
    if (!m_vhid.LocateVirtualDevice()) {
        return false;
    }
    m_vhid.ReleaseAll();
    m_monitor.Subscribe(
        std::make_unique<HidUsbFilter::MonitorProxy<SoftKeys>>(*this, &SoftKeys::OnFilterKey));
    // Installed before Open, and so before any Activate, as the filter requires.
    m_filter.SetReleaseHandler([this](KeyboardRelease why) { OnKeyboardReleased(why); });
    return m_filter.Open();
}

void SoftKeys::ClearTable() {
    const std::vector<std::uint8_t> clear = ClearInterceptTable();
    m_filter.SetInterceptTable(clear.data(), clear.size());
}

void SoftKeys::ReloadKeyFilter(const std::vector<KeyMacroInfo>& rows) {
    m_vhid.ReleaseAll();
    // The monitor is stopped before the map and table change, so OnFilterKey never sees a
    // half-built map. Meanwhile the clear table withholds nothing.
    m_monitor.Stop();
    ClearTable();
    m_keyMap.clear();
    // Uses the same 256-row cap as BuildInterceptTable, so map and table hold the same keys. For a
    // repeated key code the later row wins in the map.
    const std::size_t count = std::min(rows.size(), kInterceptEntries);
    for (std::size_t i = 0; i < count; ++i) {
        m_keyMap[rows[i].key_code] = rows[i];
    }
    const std::vector<std::uint8_t> table = BuildInterceptTable(rows);
    m_filter.SetInterceptTable(table.data(), table.size());
    // Devices are attached again on every reload, so a keyboard plugged in since the last one is
    // picked up.
    m_filter.AttachDevices();
    m_filter.Activate();
    m_monitor.Start();
}

void SoftKeys::OnKeyboardReleased(KeyboardRelease why) {
    // Whatever an assignment or a macro holds on the virtual device goes up
    // too; the keyboard's own keys already reach the system directly.
    m_vhid.ReleaseAll();
    PostSafetyNotice(
        {kTextKeyboardReleasedTitle,
         why == KeyboardRelease::PanicChord ? kTextPanicChordReleased : kTextFilterStalled,
         {}});
}

bool SoftKeys::ResumeKeyboard() {
    // When Resume fails the keyboard stays free and nothing else is done.
    if (!m_filter.Resume()) {
        return false;
    }
    m_vhid.ReleaseAll();
    // Resume keeps the table, so attaching and activating again restores withholding with the
    // existing map.
    return m_filter.AttachDevices() && m_filter.Activate();
}

void SoftKeys::ReloadKeyFilter(KeyboardDB& db, int profile, int layer) {
    std::vector<KeyMacroInfo> rows;
    db.GetKeyAssignments(profile, layer, rows);
    ReloadKeyFilter(rows);
}

void SoftKeys::Stop() {
    m_vhid.ReleaseAll();
    m_monitor.Stop();
    ClearTable();
    m_filter.Close();
}

// Returns 1 for any key in the map and 0 otherwise; the page is ignored.
int SoftKeys::OnFilterKey(int /*page*/, int key_code, bool pressed) {
    const auto found = m_keyMap.find(key_code);
    if (found == m_keyMap.end()) {
        return 0;
    }
    const KeyMacroInfo& row = found->second;
    switch (row.macro_type) {
    case kAssignKey:
        if (!m_vhid.LocateVirtualDevice()) {
            break;
        }
        // Values below the media range are keyboard usages; values at or above it are sent as
        // consumer keys.
        if (row.macro_value < kFirstMediaKeyCode) {
            m_vhid.SendUsage(kUsageKeyboard, row.macro_value, pressed);
        } else {
            m_vhid.SendConsumerKey(row.macro_value, pressed);
        }
        break;
    case kAssignMouse:
        if (m_vhid.LocateVirtualDevice()) {
            m_vhid.SendMouseButton(row.macro_value, pressed);
        }
        break;
    case kAssignShortcut:
        // Shortcuts and macros act on the press only, and their release is ignored. ReleaseAll
        // after the shortcut also lets go of keys held by other assignments.
        if (pressed && m_vhid.LocateVirtualDevice()) {
            m_vhid.PlayShortcut(row.macro_value);
            m_vhid.ReleaseAll();
        }
        break;
    case kAssignMacro:
        if (pressed && m_postMacro) {
            m_postMacro(row.macro_value);
        }
        break;
    default:
        // Disabled keys and the kinds the filter does not carry out stay
        // withheld and do nothing.
        break;
    }
    // A mapped key reports 1 even when the virtual device could not be located and nothing was
    // sent.
    return 1;
}

} // namespace Quillon

/*
 * Keeps a locked list of device entries, each with a type, state and connection mode, and paints
 * the entries that are not absent as rows. The program changes entries through AddDevice,
 * SetDeviceState, SetDeviceMode, ResetAllState and ClearList. Each of these takes m_lock, then
 * repaints through UpdateControl after releasing it. DrawControl assigns each shown entry its row
 * rectangle under the same lock. Mouse handling then hit-tests against those stored rectangles, so
 * an entry can only be hovered or pressed once it has been drawn. m_connected is a cached count of
 * connected entries that the setters keep up to date.
 */
#include "toolkit/device/CDeviceCtrl.h"

#include "toolkit/core/Manager.h"

#include <cairo.h>

#include <algorithm>

namespace VellumUI {

namespace {

constexpr int kCorner = 12;
constexpr std::uint32_t kGreyText = 0xFF808080;
constexpr int kIconLeft = 10;
// Skin cells: known entries, connected entries.
constexpr int kKnownCell = 0;
constexpr int kConnectedCell = 1;

} // namespace

void CDeviceCtrl::AddDevice(const std::wstring& name, int vid, int pid, int type, bool flag) {
    std::lock_guard guard(m_lock);
    // A flagged device starts as known (drawn grey once anything is connected); an unflagged one
    // starts absent and is not drawn.
    m_entries.push_back({name, vid, pid, type, flag ? kKnown : kAbsent, flag, -1, {}});
}

// Only the first entry with a matching type changes. Any state other than absent makes that entry
// current. m_connected is then recounted over the whole list, so it stays right whatever the
// earlier state was.
void CDeviceCtrl::SetDeviceState(int type, int state) {
    {
        std::lock_guard guard(m_lock);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].type == type) {
                m_entries[i].state = state;
                if (state != kAbsent) {
                    m_current = static_cast<int>(i);
                }
                break;
            }
        }
        m_connected = static_cast<int>(
            std::count_if(m_entries.begin(), m_entries.end(),
                          [](const DeviceEntry& e) { return e.state == kConnected; }));
    }
    UpdateControl(true);
}

void CDeviceCtrl::SetDeviceMode(int type, int mode) {
    {
        std::lock_guard guard(m_lock);
        for (auto& entry : m_entries) {
            if (entry.type == type) {
                entry.mode = mode;
                break;
            }
        }
    }
    UpdateControl(true);
}

// Each icon is looked up through the skin path; an empty path leaves that mode without an icon.
// The return value is true only when all three icons loaded.
bool CDeviceCtrl::SetModeIcons(const std::wstring& cable, const std::wstring& receiver,
                               const std::wstring& bluetooth) {
    const std::wstring files[kModeCount] = {cable, receiver, bluetooth};
    bool all = true;
    for (int i = 0; i < kModeCount; ++i) {
        const std::wstring path = Manager::GetSkinPath(files[i]);
        m_modeIcons[static_cast<size_t>(i)] =
            path.empty() ? nullptr : MRender::LoadImageFromFile(path);
        all = all && m_modeIcons[static_cast<size_t>(i)];
    }
    UpdateControl(true);
    return all;
}

void CDeviceCtrl::ResetAllState() {
    {
        std::lock_guard guard(m_lock);
        for (auto& entry : m_entries) {
            entry.state = kAbsent;
        }
        // Nothing is connected any more: the current type must not outlive
        // the connection it came from.
        m_connected = 0;
    }
    UpdateControl(true);
}

int CDeviceCtrl::GetCurDeviceType() const {
    std::lock_guard guard(m_lock);
    // With nothing connected this returns 0 even if m_current still points at an entry, so a stale
    // index is never reported as the current type.
    if (m_current < 0 || m_current >= static_cast<int>(m_entries.size()) || m_connected == 0) {
        return 0;
    }
    return m_entries[static_cast<size_t>(m_current)].type;
}

void CDeviceCtrl::ClearList() {
    {
        std::lock_guard guard(m_lock);
        m_entries.clear();
        m_connected = 0;
        m_hover = m_current = -1;
    }
    UpdateControl(true);
}

std::vector<DeviceEntry> CDeviceCtrl::GetDevices() const {
    std::lock_guard guard(m_lock);
    return m_entries;
}

// Caller must hold m_lock. The point is in window coordinates and is made control-relative before
// comparing. Absent entries and entries that have not been drawn (empty rect) never match.
int CDeviceCtrl::EntryAt(Point p) const {
    const Point local{p.x - m_rect.left, p.y - m_rect.top};
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].state != kAbsent && m_entries[i].rect.Contains(local)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CDeviceCtrl::OnControlMouseMove(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    const int before = m_hover;
    {
        std::lock_guard guard(m_lock);
        if (m_rect.Contains(p)) {
            const Point local{p.x - m_rect.left, p.y - m_rect.top};
            // If the pointer is still inside the hovered entry's rect, the list search is skipped.
            const bool stays = m_hover >= 0 && m_hover < static_cast<int>(m_entries.size()) &&
                               m_entries[static_cast<size_t>(m_hover)].rect.Contains(local);
            if (!stays) {
                m_hover = EntryAt(p);
            }
        } else {
            m_hover = -1;
        }
    }
    SetCursorEx(m_hover >= 0 ? L"hand" : L"arrow");
    // Only a change of hovered entry triggers a repaint; the cursor is set on every move.
    if (m_hover != before) {
        UpdateControl(true);
    }
    return false;
}

bool CDeviceCtrl::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p) || m_hover < 0) {
        return false;
    }
    m_current = m_hover;
    // wParam carries the entry's list index, not its type.
    SendMessageW(kNotifyButtonDown, static_cast<WPARAM>(m_hover), 0);
    return true;
}

void CDeviceCtrl::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            std::lock_guard guard(m_lock);
            // All rects are cleared first, so entries that are not drawn this time cannot be
            // hit-tested.
            for (auto& entry : m_entries) {
                entry.rect = {};
            }
            // When no entry is connected nothing is drawn, not even known entries, and every rect
            // stays empty.
            if (m_connected > 0) {
                const MFont font{L"", m_fontPixels, m_fontStyle};
                constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
                int top = 0;
                // Connected entries first, then the known ones, in list order.
                for (int pass : {kConnected, kKnown}) {
                    for (auto& entry : m_entries) {
                        if (entry.state != pass) {
                            continue;
                        }
                        // Rows are 38 high at a step of 50, leaving a 12 pixel gap. For example,
                        // the second row drawn spans y 50 to 88.
                        entry.rect = {0, top, m_rect.Width(), top + kRowHeight};
                        const Rect at = entry.rect.Offset(m_rect.left, m_rect.top);
                        if (m_image) {
                            // The skin holds two cells side by side: the connected cell at offset
                            // 1 * m_frameWidth, the known cell at 0. Both are drawn with 12 pixel
                            // corners.
                            MRender::DrawImageFrame(
                                cr, m_image.get(), at,
                                (pass == kConnected ? kConnectedCell : kKnownCell) * m_frameWidth,
                                0, m_frameWidth, m_frameHeight, kCorner);
                        }
                        if (pass == kConnected && entry.mode >= 0 && entry.mode < kModeCount) {
                            if (const ImagePtr& icon =
                                    m_modeIcons[static_cast<size_t>(entry.mode)]) {
                                const int w = GetImageSize(icon.get()).cx;
                                const int h = GetImageSize(icon.get()).cy;
                                // The icon is centred vertically in the row. For example, a 20
                                // pixel icon starts (38 - 20) / 2 = 9 below the row's top, 10
                                // pixels in from the left.
                                const int y = at.top + (kRowHeight - h) / 2;
                                MRender::DrawImage(
                                    cr, icon.get(),
                                    {at.left + kIconLeft, y, at.left + kIconLeft + w, y + h}, 0, 0,
                                    w, h);
                            }
                        }
                        MRender::DrawTextW(cr, at, entry.name,
                                           pass == kConnected ? m_textColour : kGreyText, font,
                                           kCentred);
                        top += kRowStep;
                    }
                }
            }
        }
    }
    DrawMemDC(dc);
}

} // namespace VellumUI

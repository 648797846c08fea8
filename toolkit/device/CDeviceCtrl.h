// The device list: the keyboard models the program knows, connected ones on
// top with the icon of their connection (cable, 2.4 GHz receiver,
// Bluetooth), known but absent ones greyed below. The program adds one entry
// per model from the device description and sets the states as the
// connection changes; a press on an entry makes it current.
//
// Threads: the entries are under their own lock because the program may set
// states while the window paints; the rest runs on the UI thread.
#pragma once

#include "toolkit/core/MControlFont.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace VellumUI {

struct DeviceEntry {
    std::wstring name;
    int vid = 0; // stored only
    int pid = 0; // stored only
    int type = 0;
    int state = 0; // 0 absent, 1 connected, 2 known but not connected
    bool flag = false;
    int mode = -1; // connection mode: 0 cable, 1 receiver, 2 Bluetooth, -1 unknown
    Rect rect;     // where it was last drawn, relative to the control
};

class CDeviceCtrl : public MControlFont {
public:
    static constexpr const wchar_t* kClassName = L"CDeviceCtrl";
    static constexpr int kRowStep = 50;
    static constexpr int kRowHeight = 38;
    static constexpr int kModeCount = 3;
    enum State : int { kAbsent = 0, kConnected = 1, kKnown = 2 };

    std::wstring GetClassNameW() const override { return kClassName; }
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    int GetAccessibleItemCount() const override;
    bool DescribeAccessibleItem(int index, AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;
    int GetAccessibleFocusItem() const override { return m_keyFocus; }
    // Up and Down move between the entries shown; Enter and Space choose.
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;

    void AddDevice(const std::wstring& name, int vid, int pid, int type, bool flag);
    void SetDeviceState(int type, int state);
    // The connection mode of the first entry of that type, for its icon.
    void SetDeviceMode(int type, int mode);
    // Icons of the three connection modes, from the skin folder; false when
    // one cannot be loaded (that mode then shows none).
    bool SetModeIcons(const std::wstring& cable, const std::wstring& receiver,
                      const std::wstring& bluetooth);
    void ResetAllState();
    int GetCurDeviceType() const;
    int GetConnectCount() const { return m_connected; }
    void ClearList();
    std::vector<DeviceEntry> GetDevices() const;
    int GetHoverIndex() const { return m_hover; }
    int GetCurIndex() const { return m_current; }

private:
    int EntryAt(Point p) const;

    mutable std::mutex m_lock;
    std::vector<DeviceEntry> m_entries;
    std::array<ImagePtr, kModeCount> m_modeIcons;
    int m_hover = -1;
    int m_current = -1;
    int m_keyFocus = -1; // the entry the keyboard is on
    int m_connected = 0;
};

} // namespace VellumUI

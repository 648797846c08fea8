// The keyboard view: the keyboard picture with one clickable item per key
// laid over it. It hit-tests the pointer against the key rectangles,
// highlights hovered, selected and checked keys, selects several keys with a
// rubber band, shows a key tip, paints per-key colours and plays the light
// effect previews on the window's animation tick.
//
// The view knows nothing of the program: it takes its keys as plain data
// (value, rect in picture coordinates, light index) and its colours per key
// value as 0x00BBGGRR, the same values the program writes to the keyboard.
//
// Threads: the key list and the frame data are under m_keysLock, because the
// program may change colours from its task thread and the tick arrives on
// the window's tick thread. Everything else runs on the UI thread. The lock
// is taken inside the manager's list locks, never the other way round.
#pragma once

#include "toolkit/core/MPanel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace VellumUI {

class CKeyboardTips;

// One key of the view.
struct KEY_INFO {
    int index = 0;
    std::uint32_t keyValue = 0;
    std::wstring label;
    std::wstring desc;
    std::wstring tipTitle;
    std::wstring tipText;
    Rect rect; // relative to the picture's top-left corner
    int lightIndex = -1;
    int checked = 0;
    std::uint32_t colour = 0x00E1FF; // 0x00BBGGRR
    ImagePtr icon;
    int iconWidth = 0;
    int iconHeight = 0;
};

// A key colour as the program keeps it for the keyboard.
struct KeyColorValue {
    std::uint32_t keyValue = 0;
    std::uint32_t colour = 0; // 0x00BBGGRR
};

class KeyboardCtrl : public MPanel {
public:
    static constexpr const wchar_t* kClassName = L"KeyboardCtrl";

    enum Mode : int {
        kModeBlocks = 100,
        kModeSelect = 101,
        kModePreview = 102,
        kModePaint = 103,
        kModeMusic = 104,
    };
    enum Notify : unsigned { kNotifyKeyClick = 2, kNotifyKeyRightClick = 5, kNotifyBandDone = 24 };
    static constexpr std::uint32_t kDefaultKeyColour = 0x00E1FF;

    KeyboardCtrl();
    ~KeyboardCtrl() override;

    std::wstring GetClassNameW() const override { return kClassName; }
    void InitControl(PaintManager* manager) override;
    void SetControlRect(const Rect& rect) override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;
    bool OnControlRButtonDown(WPARAM flags, Point p) override;
    bool OnControlRButtonUp(WPARAM flags, Point p) override;
    void OnControlTimer() override;
    void DescribeAccessible(AccessibleNode& node) const override;
    int GetAccessibleItemCount() const override;
    bool DescribeAccessibleItem(int index, AccessibleNode& node) const override;
    bool DoAccessibleAction(int item, AccessibleAction action) override;
    int GetAccessibleFocusItem() const override;
    // The arrows move the keyboard's key by position; Enter and Space
    // click it.
    bool OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;

    // Keys.
    int AddKeyItem(const std::wstring& label, const std::wstring& desc, std::uint32_t keyValue,
                   const Rect& rect, const std::wstring& iconFile);
    // The same with the key's index in the keyboard's light tables.
    int AddKeyItem(const std::wstring& label, const std::wstring& desc, std::uint32_t keyValue,
                   const Rect& rect, const std::wstring& iconFile, int lightIndex);
    void ClearItem();
    std::vector<KEY_INFO> GetKeyItems() const;
    int GetKeyCount() const;
    // Index of the first key whose rect (in window coordinates) holds p; −1.
    int HitTest(Point p) const;
    // A key's rect in window coordinates; empty for a bad index.
    Rect GetKeyWindowRect(int index) const;

    // Picture.
    bool SetKeyboardImage(const std::wstring& file);
    void SetWidthAndHeight(int width, int height);
    Point GetImageOffset() const { return {m_offsetX, m_offsetY}; }

    void SetKeyboardCtrlMode(int mode);
    int GetKeyboardCtrlMode() const { return m_mode; }

    // Light effect preview: `frames` bytes per key per frame (key i of
    // frame f at f × keys + i) are the keys' brightness.
    void SetLightModeData(const std::uint8_t* bytes, int length);
    // Frames of one of the keyboard's light effects (by mode number, see
    // LightPreview) for the keys now in the view.
    void SetLightPreview(int effect);
    void SetLightSpeed(int speed);
    int GetSpeedDivisor() const;
    int GetFrameCount() const;
    int GetCurrentFrame() const;
    void SetLightModeColor(bool white, std::uint32_t colour);
    void SetMusicBrightness(int value);
    void SetCustomColor(std::uint32_t colour) { m_customColour = colour; }
    std::uint32_t GetCustomColor() const { return m_customColour; }

    // Selection and checks.
    void SetSelectItem(int index) { m_selected = index; }
    int GetSelectItem() const { return m_selected; }
    int GetHoverItem() const { return m_hover; }
    int GetCheckItemCount() const;
    void SetAllSelectColor(std::uint32_t colour);
    void ResetAllItemCheck();
    void ResetAllItemCheck(int value);
    void ResetAllItemsColor(std::uint32_t colour);

    // Per key, by key value; an unknown value changes nothing.
    void SetKeyCheck(std::uint32_t keyValue, int checked);
    void SetKeyColor(std::uint32_t keyValue, std::uint32_t colour);
    std::uint32_t GetKeyColor(std::uint32_t keyValue) const;
    void SetKeyDesc(std::uint32_t keyValue, const std::wstring& text);
    void SetTipKey(std::uint32_t keyValue, const std::wstring& title, const std::wstring& text);
    void ResetTipKey();
    // Every listed key takes its colour, one repaint; what the program
    // hands the keyboard is what the view shows.
    void SetKeyColors(std::span<const KeyColorValue> colours);
    std::vector<KeyColorValue> GetKeyColors() const;

    void EnableFrameSelect(bool on) { m_frameSelect = on; }
    void EnableKBTips(bool on) { m_tipsEnabled = on; }
    CKeyboardTips* GetTipWindow() const { return m_tips.get(); }
    std::uint32_t GetCurrentKeyValue() const { return m_currentKeyValue; }
    bool IsBandActive() const { return m_bandActive; }

private:
    Rect HitRect(const KEY_INFO& key) const;
    // What a click on key `index` does (selection, paint, notification).
    void ClickKey(int index);
    Rect DrawRect(const KEY_INFO& key) const;
    int HitTestLocked(Point p) const;
    void Repaint();
    void Recentre();
    void CalFrameSelect();
    void ShowTip(int index);
    void HideTip();
    // The tick runs only while a preview has frames to play.
    void UpdateRunTimer();
    void DrawKeys(cairo_t* cr);
    void DrawBlocks(cairo_t* cr);
    void DrawBand(cairo_t* dc) const;

    mutable std::recursive_mutex m_keysLock;
    std::vector<std::unique_ptr<KEY_INFO>> m_keys;
    std::vector<std::uint8_t> m_frameData;
    int m_frameCount = 0;
    int m_currentFrame = 0;
    int m_tickCount = 0;
    int m_speedDivisor = 0;

    ImagePtr m_picture;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_offsetX = 6;
    int m_offsetY = 6;
    double m_scale = 1.0;
    std::atomic<int> m_mode{kModeBlocks}; // read by the tick
    int m_hover = -1;
    int m_selected = -1;
    int m_keyFocus = -1; // the key the keyboard is on
    int m_musicBrightness = 255;
    std::uint32_t m_customColour = 0x0000FF;
    std::uint32_t m_currentKeyValue = 0;

    bool m_tipsEnabled = false;
    std::unique_ptr<CKeyboardTips> m_tips;

    bool m_frameSelect = false;
    bool m_bandActive = false;
    Point m_bandStart;
    Point m_bandPoint;
};

} // namespace VellumUI

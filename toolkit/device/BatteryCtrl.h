// The battery indicator: a body picture, the level picture cut to the level
// and the level as "%d%%" (smaller where it would cross the outline), or a
// charging sign while charging. UI thread.
#pragma once

#include "toolkit/core/MControlFont.h"

namespace VellumUI {

class BatteryCtrl : public MControlFont {
public:
    static constexpr const wchar_t* kClassName = L"BatteryCtrl";
    static constexpr int kChargeGap = 5;

    BatteryCtrl();

    std::wstring GetClassNameW() const override { return kClassName; }
    void DrawControl(cairo_t* dc, const Rect& rect) override;
    void DescribeAccessible(AccessibleNode& node) const override;

    // The body, straight from the skin folder at its own size.
    bool SetImage(const std::wstring& file, int frames) override;
    int SetBatteryIcon(const std::wstring& levelFile, const std::wstring& chargingFile);
    void SetBatteryInfo(int level, int charging);
    int GetLevel() const { return m_level; }
    int IsCharging() const { return m_charging; }

    // The largest text size up to the control's own at which the level's
    // text fits inside the body's outline.
    int FittingPixels(int width, int height) const;

private:
    ImagePtr m_body;
    ImagePtr m_levelImage;
    ImagePtr m_chargeIcon;
    int m_level = 100;
    int m_charging = 0;
};

} // namespace VellumUI

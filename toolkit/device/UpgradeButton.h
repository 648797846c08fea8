// A push button that carries a red "1" badge at its top-right corner while
// an upgrade is available, in every look (normal, hover, pressed, disabled).
// Otherwise an MButton. UI thread.
#pragma once

#include "toolkit/controls/MButton.h"

namespace VellumUI {

class UpgradeButton : public MButton {
public:
    static constexpr const wchar_t* kClassName = L"UpgradeButton";
    static constexpr int kBadgeSize = 16;
    static constexpr std::uint32_t kBadgeColour = 0xFFFF0000;

    UpgradeButton();

    std::wstring GetClassNameW() const override { return kClassName; }
    void SetUpgradeStatus(int status);
    int GetUpgradeStatus() const { return m_upgradeStatus; }

protected:
    void DrawCell(cairo_t* cr, int cell, const Rect& at) override;

private:
    int m_upgradeStatus = 0;
};

} // namespace VellumUI

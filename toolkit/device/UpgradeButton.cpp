#include "toolkit/device/UpgradeButton.h"

#include "toolkit/device/DeviceDraw.h"

namespace VellumUI {

namespace {

constexpr int kFrameCorner = 8;
constexpr int kBadgeFontPixels = 8;

} // namespace

UpgradeButton::UpgradeButton() {
    m_frameSize = kFrameCorner;
    m_hAlign = DT_CENTER;
}

void UpgradeButton::SetUpgradeStatus(int status) {
    if (status == m_upgradeStatus) {
        return;
    }
    m_upgradeStatus = status;
    UpdateControl(true);
}

void UpgradeButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    MButton::DrawCell(cr, cell, at);
    if (m_upgradeStatus == 0) {
        return;
    }
    const int left = at.right - kBadgeSize;
    DeviceDraw::Ellipse(cr, left, at.top, kBadgeSize, kBadgeSize, kBadgeColour, true);
    MRender::DrawTextW(cr, {left + 1, at.top + 1, left + 1 + kBadgeSize, at.top + 1 + kBadgeSize},
                       L"1", cell == kStateDisabled ? kDisabledText : m_textColour,
                       MFont{L"", kBadgeFontPixels, 0},
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace VellumUI

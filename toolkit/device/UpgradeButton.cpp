/*
 * Both buttons draw the MButton cell first and then paint over it: UpgradeButton a badge while its
 * status is nonzero, DownloadButton the icon strip's progress frame and a bottom bar sized by the
 * percentage. Their setters repaint only when the value changes.
 */
#include "toolkit/device/UpgradeButton.h"

#include "toolkit/device/DeviceDraw.h"

#include <algorithm>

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
    // Any nonzero status shows the badge.
    if (m_upgradeStatus == 0) {
        return;
    }
    // The badge looks the same in every cell, the disabled one included.
    const int left = at.right - kBadgeSize;
    // The badge square sits against the cell's right edge at its top, and the text box is shifted
    // one pixel down and right inside it.
    DeviceDraw::Ellipse(cr, left, at.top, kBadgeSize, kBadgeSize, kBadgeColour, true);
    MRender::DrawTextW(cr, {left + 1, at.top + 1, left + 1 + kBadgeSize, at.top + 1 + kBadgeSize},
                       L"1", m_textColour, MFont{L"", kBadgeFontPixels, 0},
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DownloadButton::SetDownloadProcess(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == m_percent) {
        return;
    }
    m_percent = percent;
    UpdateControl(true);
}

void DownloadButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    MButton::DrawCell(cr, cell, at);
    if (m_icon && m_iconFrames > 0) {
        // The strip's cells run from no progress to done.
        const int frame = m_percent * (m_iconFrames - 1) / 100;
        const int left = at.left + (at.Width() - m_iconWidth) / 2;
        const int top = at.top + (at.Height() - m_iconHeight) / 2;
        MRender::DrawImage(cr, m_icon.get(), {left, top, left + m_iconWidth, top + m_iconHeight},
                           frame * m_iconWidth, 0, m_iconWidth, m_iconHeight);
    }
    // Rounded down: a 90-pixel cell at 33 percent fills 29 pixels.
    const int filled = at.Width() * m_percent / 100;
    MRender::DrawColor(cr, {at.left, at.bottom - kBarHeight, at.left + filled, at.bottom},
                       kBarColour);
}

} // namespace VellumUI

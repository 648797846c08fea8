/*
 * Draws a battery indicator from up to three skin pictures: a body, a level bar cut to the charge
 * percentage, and a charging sign placed right of the body. Each setter loads its pictures through
 * Manager::GetSkinPath and then calls UpdateControl(true). DrawControl repaints into the cached
 * memory context only when GetUpdate() is false, and always copies that cache to the target. While
 * charging, the level bar and text are left out and the sign is drawn instead. Otherwise the
 * percentage is written inside the body's outline, at the largest size FittingPixels finds.
 */
#include "toolkit/device/BatteryCtrl.h"

#include "toolkit/core/Manager.h"

#include <cairo.h>

#include <algorithm>
#include <string>

namespace VellumUI {

namespace {

// Starting text size; FittingPixels only ever shrinks from it.
constexpr int kFontPixels = 14;
// The body picture of the skin: an outline (stroke and padding) of 3 px
// around the level bar, and the terminal, 4 px wide, at its right end.
constexpr int kOutlineInset = 3;
constexpr int kTerminalWidth = 4;

// A name with no skin path gives a null picture rather than a load attempt, so every later use
// must allow for null.
ImagePtr LoadSkin(const std::wstring& file) {
    const std::wstring path = Manager::GetSkinPath(file);
    return path.empty() ? nullptr : MRender::LoadImageFromFile(path);
}

// A missing picture counts as 0 wide, so the level cut and the sign's position still come out as
// plain numbers.
int WidthOf(const ImagePtr& image) {
    return image ? GetImageSize(image.get()).cx : 0;
}
int HeightOf(const ImagePtr& image) {
    return image ? GetImageSize(image.get()).cy : 0;
}

} // namespace

BatteryCtrl::BatteryCtrl() {
    // Sets the upper bound for FittingPixels.
    m_fontPixels = kFontPixels;
}

// The second argument is ignored; the control is updated even when loading fails, and the return
// value tells whether a body was loaded.
bool BatteryCtrl::SetImage(const std::wstring& file, int) {
    m_body = LoadSkin(file);
    UpdateControl(true);
    return m_body != nullptr;
}

// Returns 1 whether or not either picture loaded; a missing one is simply not drawn.
int BatteryCtrl::SetBatteryIcon(const std::wstring& levelFile, const std::wstring& chargingFile) {
    m_levelImage = LoadSkin(levelFile);
    m_chargeIcon = LoadSkin(chargingFile);
    UpdateControl(true);
    return 1;
}

void BatteryCtrl::SetBatteryInfo(int level, int charging) {
    // Unchanged values return early, so repeated reports of the same state cause no update.
    if (level == m_level && charging == m_charging) {
        return;
    }
    m_level = level;
    m_charging = charging;
    UpdateControl(true);
}

// Steps down one pixel at a time from m_fontPixels and returns the first size whose bounds fit
// both limits. If nothing above 7 fits, or m_fontPixels is 7 or less, it returns 7 without
// measuring, so the text may overflow.
int BatteryCtrl::FittingPixels(int width, int height) const {
    // The smallest readable size.
    constexpr int kMinPixels = 7;
    const unsigned format = DT_SINGLELINE | DT_NOPREFIX;
    for (int pixels = m_fontPixels; pixels > kMinPixels; --pixels) {
        const Size bounds =
            MRender::GetTextBounds(MFont{L"", pixels, m_fontStyle}, format, m_title, width);
        if (bounds.cx <= width && bounds.cy <= height) {
            return pixels;
        }
    }
    return kMinPixels;
}

void BatteryCtrl::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            const int bodyWidth = WidthOf(m_body);
            if (m_body) {
                MRender::DrawImage(cr, m_body.get(),
                                   {m_rect.left, m_rect.top, m_rect.left + bodyWidth,
                                    m_rect.top + HeightOf(m_body)},
                                   0, 0, bodyWidth, HeightOf(m_body));
            }
            // While charging no level shows: the charging sign stands in.
            const int level = m_charging ? 0 : std::clamp(m_level, 0, 100);
            // The level picture is cut from its left edge in proportion to the level, e.g. 40 px
            // wide at 55 % gives 40 * 55 / 100 = 22 px. The clamp keeps the cut between 0 and the
            // full width.
            const int cut = WidthOf(m_levelImage) * level / 100;
            if (m_levelImage && cut > 0) {
                MRender::DrawImage(cr, m_levelImage.get(),
                                   {m_rect.left, m_rect.top, m_rect.left + cut,
                                    m_rect.top + HeightOf(m_levelImage)},
                                   0, 0, cut, HeightOf(m_levelImage));
            }
            if (m_charging) {
                if (m_chargeIcon) {
                    // The sign sits kChargeGap right of the body and is centred vertically in the
                    // whole control, not in the body.
                    const int left = m_rect.left + bodyWidth + kChargeGap;
                    const int top = m_rect.top + (m_rect.Height() - HeightOf(m_chargeIcon)) / 2;
                    MRender::DrawImage(
                        cr, m_chargeIcon.get(),
                        {left, top, left + WidthOf(m_chargeIcon), top + HeightOf(m_chargeIcon)}, 0,
                        0, WidthOf(m_chargeIcon), HeightOf(m_chargeIcon));
                }
            } else if (m_level != 0) {
                // Uses the unclamped level, so 120 reads "120%" even though the bar is full; a
                // level of 0 shows no text.
                m_title = std::to_wstring(m_level) + L"%";
                // Inside the outline, left of the terminal.
                const int bodyHeight = m_body ? HeightOf(m_body) : m_rect.Height();
                // For a 50 px body: 50 - 4 - 2 * 3 = 40 px of text width, starting 3 px in; a body
                // narrower than 10 px gives 0.
                const int inner = std::max(0, bodyWidth - kTerminalWidth - 2 * kOutlineInset);
                const Rect text{m_rect.left + kOutlineInset, m_rect.top,
                                m_rect.left + kOutlineInset + inner, m_rect.top + bodyHeight};
                MRender::DrawTextW(cr, text, m_title, m_textColour,
                                   MFont{L"", FittingPixels(inner, bodyHeight), m_fontStyle},
                                   DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
        }
    }
    // Runs even when nothing was repainted, so an unchanged state reuses the cached picture.
    DrawMemDC(dc);
}

} // namespace VellumUI

/*
 * Implements check state, input handling and painting for the two-state buttons. Each button
 * paints the cell its PaintCell picks. CCheckButton draws one frame of its image strip plus its
 * title, CColorButton draws nested rectangles or an image with an outline, and CColorCombo draws a
 * swatch. Radio and colour buttons find their group through GroupSiblings and clear the matching
 * siblings when they become checked. A click or key toggles the flag, repaints, raises an
 * accessible state change and sends a notify message, in that order.
 */
#include "toolkit/controls/CCheckButton.h"

#include "toolkit/core/PaintManager.h"
#include "toolkit/platform/Messages.h"

#include <cairo.h>

namespace VellumUI {

namespace {

// The colour button's border look: light ring, dark ring, then the colour.
constexpr std::uint32_t kBorderOuter = 0xEBEBEB;
// Fills start at these insets: the light ring is 1 px wide and the dark ring 2 px, from 1 to 3.
constexpr std::uint32_t kBorderInner = 0x050505;
constexpr int kBorderInnerInset = 1;
constexpr int kBorderColourInset = 3;
constexpr int kPlainColourInset = 2;
constexpr std::uint32_t kOutlineHover = 0xFFF5F5F5;
constexpr std::uint32_t kOutlineDisabled = 0xFF808080;
constexpr double kOutlinePen = 2;
// CColorCombo's outline and the red stroke of its disabled cell.
constexpr std::uint32_t kSwatchOutline = 0xFE050505;
constexpr std::uint32_t kSwatchOutlineDisabled = 0xFE808080;
constexpr std::uint32_t kSwatchStrike = 0xFEFF0000;

// Moves every side inward by d: {0,0,20,20} inset by 3 gives {3,3,17,17}.
Rect Inset(const Rect& r, int d) {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

void StrokeRect(cairo_t* cr, const Rect& r, std::uint32_t argb, double pen) {
    // Save and restore keep the colour and pen width from leaking into later drawing.
    cairo_save(cr);
    MRender::SetSourceArgb(cr, argb);
    cairo_set_line_width(cr, pen);
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

// Tries a control parent's list first, then the manager's list for any other parent. With no
// parent, or no manager, the result is empty.
std::vector<MControl*> GroupSiblings(const MControl& control) {
    MObject* parent = control.GetParent();
    if (auto* owner = dynamic_cast<MControl*>(parent)) {
        return owner->GetControls();
    }
    if (parent && control.GetManager()) {
        return control.GetManager()->GetControls();
    }
    return {};
}

// CCheckButton.

CCheckButton::CCheckButton() {
    m_imageFrames = kFrames;
    m_tabStop = true;
}

bool CCheckButton::SetCheck(bool check) {
    // A disabled button ignores the call and returns its current flag; unlike a click, no message
    // is sent.
    if (m_enabled && check != m_check) {
        m_check = check;
        UpdateControl(false);
    }
    return m_check;
}

void CCheckButton::SetControlFocus(bool focus) {
    MButton::SetControlFocus(focus);
    // Remembered so that Space in OnControlKeyDown acts only on the focused button.
    m_focused = focus;
}

bool CCheckButton::OnControlLButtonDown(WPARAM flags, Point p) {
    // A press focuses the button, so that Space works on it next.
    if (!MButton::OnControlLButtonDown(flags, p)) {
        return false;
    }
    m_focused = true;
    return true;
}

void CCheckButton::OnClicked() {
    m_check = !m_check;
    UpdateControl(false);
    NotifyAccessible(AccessibleEvent::StateChanged);
    SendMessageW(kNotifyClick, 0, 0);
}

void CCheckButton::OnKeyCheck() {
    m_check = !m_check;
    UpdateControl(false);
    NotifyAccessible(AccessibleEvent::StateChanged);
    // The last argument carries the new flag, 1 for checked.
    SendMessageW(kNotifyKeyCheck, 0, m_check ? 1 : 0);
}

bool CCheckButton::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    if (!m_enabled) {
        return false;
    }
    // Unmodified Space on the focused button toggles at once. Any other key, Shift+Space included,
    // toggles only when MButton accepts it.
    const bool space = key == VK_SPACE && modifiers == 0 && m_focused;
    if (!space && !MButton::OnControlKeyDown(key, repeat, modifiers)) {
        return false;
    }
    OnKeyCheck();
    return true;
}

void CCheckButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    // The frame is centred vertically: in a 24 px cell a 16 px frame starts 4 px down.
    DrawStripFrameAt(cr, m_image.get(), m_frameWidth, m_frameHeight, cell,
                     {at.left, at.top + (at.Height() - m_frameHeight) / 2});
    if (!m_title.empty()) {
        const Rect box{at.left + m_frameWidth + kTitleGap, at.top, at.right, at.bottom};
        // cell % kStateCount strips the checked offset, so a title greys whenever the button is
        // disabled.
        const bool grey = cell % kStateCount == kStateDisabled;
        MRender::DrawTextW(cr, box, m_title, grey ? kDisabledCheckText : m_textColour,
                           GetDrawFont(), kSingleLineFormat | DT_VCENTER);
    }
}

// CRadioButton.

bool CRadioButton::SetCheck(bool check) {
    // Unchecking leaves the group alone; checking clears it after the repaint.
    if (!m_enabled || check == m_check) {
        return m_check;
    }
    m_check = check;
    UpdateControl(false);
    if (check) {
        ResetGroupCheck();
    }
    return m_check;
}

void CRadioButton::SetControlCheck(bool check) {
    // Skips the enabled test and the group, so a caller can set several flags directly.
    m_check = check;
    UpdateControl(false);
}

bool CRadioButton::ResetGroupCheck() {
    if (!m_parent) {
        return false;
    }
    for (MControl* sibling : GroupSiblings(*this)) {
        // The class-name test comes first, so the static_cast only sees radio buttons.
        if (sibling == this || !sibling->IsClass(kClassName)) {
            continue;
        }
        auto* radio = static_cast<CRadioButton*>(sibling);
        if (radio->m_group != m_group) {
            continue;
        }
        radio->m_check = false;
        // A disabled sibling loses its check but keeps its disabled state.
        if (radio->m_enabled) {
            radio->m_state = kStateNormal;
        }
        radio->UpdateControl(false);
    }
    return true;
}

void CRadioButton::OnClicked() {
    m_check = true;
    ResetGroupCheck();
    UpdateControl(false);
    NotifyAccessible(AccessibleEvent::StateChanged);
    SendMessageW(kNotifyClick, 0, 0);
}

void CRadioButton::OnKeyCheck() {
    m_check = true;
    ResetGroupCheck();
    UpdateControl(false);
    NotifyAccessible(AccessibleEvent::StateChanged);
    SendMessageW(kNotifyKeyCheck, 0, 1);
}

// CColorButton.

void CColorButton::SetColor(std::uint32_t colorref) {
    if (colorref == m_colour) {
        return;
    }
    m_colour = colorref;
    UpdateControl(true);
}

bool CColorButton::SetCheck(bool check) {
    if (!m_enabled || check == m_check) {
        return m_check;
    }
    m_check = check;
    // Unlike CRadioButton, the group is cleared before this button repaints.
    if (check) {
        ResetGroupCheck();
    }
    UpdateControl(false);
    return m_check;
}

void CColorButton::SetControlCheck(bool check) {
    m_check = check;
    UpdateControl(false);
}

bool CColorButton::ResetGroupCheck() {
    if (!m_parent) {
        return false;
    }
    for (MControl* sibling : GroupSiblings(*this)) {
        // Hidden or disabled colour buttons are skipped and keep their check.
        if (sibling == this || !sibling->IsClass(kClassName) || !sibling->IsVisible() ||
            !sibling->IsEnabled()) {
            continue;
        }
        auto* button = static_cast<CColorButton*>(sibling);
        if (button->m_group != m_group) {
            continue;
        }
        button->m_check = false;
        button->m_state = kStateNormal;
        button->UpdateControl(false);
    }
    return true;
}

void CColorButton::SetVisibleBorder(bool on) {
    if (on != m_border) {
        m_border = on;
        UpdateControl(true);
    }
}

bool CColorButton::OnControlMouseMove(WPARAM, Point p) {
    // Moves while pressed are ignored, so the pressed look stays.
    if (!m_enabled || m_state == kStatePressed) {
        return false;
    }
    // The hover look shows at the next repaint made for another reason.
    const bool inside = m_rect.Contains(p);
    m_state = inside ? kStateHover : kStateNormal;
    return inside;
}

bool CColorButton::OnControlLButtonDown(WPARAM flags, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    // The check and group reset happen before MButton sees the press, and they stand whatever it
    // returns.
    m_check = true;
    ResetGroupCheck();
    return MButton::OnControlLButtonDown(flags, p);
}

void CColorButton::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    // A bordered button draws only the rings and colour, with no image and no outline.
    if (m_border) {
        MRender::FillSolidRect(cr, at, kBorderOuter);
        MRender::FillSolidRect(cr, Inset(at, kBorderInnerInset), kBorderInner);
        MRender::FillSolidRect(cr, Inset(at, kBorderColourInset), m_colour);
        return;
    }
    if (m_image) {
        // The whole image is scaled into the cell.
        MRender::DrawImage(cr, m_image.get(), at, 0, 0, GetImageSize(m_image.get()).cx,
                           GetImageSize(m_image.get()).cy);
    } else {
        MRender::FillSolidRect(cr, Inset(at, kPlainColourInset), m_colour);
    }
    // A checked button paints the pressed cell, so it always gets the light outline.
    if (cell == kStateHover || cell == kStatePressed || cell == kStateDisabled) {
        // Cairo centres a stroke on its path, so a 2 px pen on a path 1 px in covers the outermost
        // 2 px.
        const Rect outline{at.left + 1, at.top + 1, at.right - 1, at.bottom - 1};
        StrokeRect(cr, outline, cell == kStateDisabled ? kOutlineDisabled : kOutlineHover,
                   kOutlinePen);
    }
}

// CColorCombo.

void CColorCombo::SetAreaColor(std::uint32_t argb) {
    if (argb != m_area) {
        m_area = argb;
        UpdateControl(true);
    }
}

void CColorCombo::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    MRender::DrawColor(cr, at, m_area);
    const bool disabled = cell == kStateDisabled;
    // An inset of 0 gives the full cell; the outline is 1 px.
    StrokeRect(cr, Inset(at, 0), disabled ? kSwatchOutlineDisabled : kSwatchOutline, 1);
    if (disabled) {
        // A disabled swatch is struck through from bottom-left to top-right.
        MRender::DrawLine(cr, {at.left, at.bottom}, {at.right, at.top}, kSwatchStrike);
    }
}

} // namespace VellumUI

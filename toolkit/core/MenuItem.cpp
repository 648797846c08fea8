/*
 * A menu entry control that renders every state as one cell of a cached strip and shows the cell
 * for m_state. DrawControl rebuilds the cache through DrawCell only when GetUpdate reports it
 * stale, then copies one cell. State changes go through SetState, which asks only for a repaint.
 * Mouse moves switch between hover and the resting state, and a press marks the item pressed. A
 * release over the item that was pressed calls Activate, which toggles a checkable item and sends
 * kNotifyClick. A separator has one cell, draws a tiled image and takes no mouse input.
 */
#include "toolkit/core/MenuItem.h"

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/PaintManager.h"

#include <algorithm>
#include <cairo.h>
#include <mutex>

namespace VellumUI {

void MenuItem::RegisterClass() {
    // call_once registers the factory entry once, however many times this is called.
    static std::once_flag once;
    std::call_once(once, [] {
        ControlFactory::Register<MenuItem>(kClassName, ControlFactory::kDialogAndPanel,
                                           ControlFactory::Args::TextVisibleEnabled);
    });
}

void MenuItem::SetState(int state) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    // Every state's cell is in the cache already: only the copy changes.
    UpdateControl(false);
}

void MenuItem::SetCheck(bool check) {
    if (!m_checkable || check == m_check) {
        return;
    }
    m_check = check;
    // The cell is refreshed only when the item is enabled and not hovered, so a hovered item keeps
    // its hover cell until the pointer leaves.
    if (m_enabled && m_state != kHover) {
        SetState(RestingState());
    }
}

void MenuItem::SetHoverImage(const ImgResInfo* image) {
    // A null image clears the hover image and its size, and DrawCell then falls back to
    // m_hoverColour.
    m_hoverImage = image ? image->image : nullptr;
    m_hoverWidth = image ? GetImageSize(image->image.get()).cx : 0;
    m_hoverHeight = image ? GetImageSize(image->image.get()).cy : 0;
}

bool MenuItem::LoadIcon(unsigned resourceId) {
    const ImgResInfo* info =
        m_manager ? m_manager->AddImgResInfo(resourceId, L"PNG", kIconFrames, true) : nullptr;
    if (info) {
        TakeImage(*info);
    }
    return info != nullptr;
}

bool MenuItem::LoadIcon(const std::wstring& file) {
    const ImgResInfo* info =
        m_manager && !file.empty() ? m_manager->AddImgResInfo(file, kIconFrames) : nullptr;
    if (info) {
        TakeImage(*info);
    }
    return info != nullptr;
}

bool MenuItem::LoadSeparatorImage(const std::wstring& file) {
    const ImgResInfo* info =
        m_manager && !file.empty() ? m_manager->AddImgResInfo(file, 1) : nullptr;
    if (info) {
        TakeImage(*info);
    }
    return info != nullptr;
}

void MenuItem::SetKeyHover(bool on) {
    if (IsSelectable()) {
        // Keyboard hover applies only to selectable items.
        SetState(on ? kHover : RestingState());
    }
}

void MenuItem::Activate() {
    if (m_checkable) {
        m_check = !m_check;
    }
    SetState(kHover);
    // A check-able item tells its new check in wparam.
    SendMessageW(kNotifyClick, m_checkable && m_check ? 1 : 0, 0);
}

void MenuItem::SetControlEnabled(bool enabled) {
    MControlFont::SetControlEnabled(enabled);
    // Clearing m_pressed stops a press that was in progress when the item was disabled from
    // activating on release. m_state is set directly, with no repaint request from here.
    m_pressed = false;
    m_state = enabled ? RestingState() : kDisabled;
}

bool MenuItem::OnControlMouseMove(WPARAM, Point p) {
    // Moves are ignored while pressed, so the pressed cell stays until release.
    if (!m_enabled || m_pressed || m_separator) {
        return false;
    }
    const bool inside = m_rect.Contains(p);
    SetState(inside ? kHover : RestingState());
    return inside;
}

bool MenuItem::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || m_separator || !m_rect.Contains(p)) {
        return false;
    }
    // The pressed cell shows at the next paint.
    m_pressed = true;
    m_state = kPressed;
    return true;
}

bool MenuItem::OnControlLButtonUp(WPARAM, Point p) {
    const bool wasPressed = m_pressed;
    // Any release ends the press, even when the item then ignores it.
    m_pressed = false;
    if (!m_enabled || m_separator) {
        return false;
    }
    if (!m_rect.Contains(p)) {
        SetState(RestingState());
    } else if (wasPressed) {
        Activate();
    } else {
        // Pressed somewhere else and released here: no click.
        SetState(kHover);
    }
    return true;
}

void MenuItem::DrawControl(cairo_t* dc, const Rect&) {
    const int cells = m_separator ? 1 : kCellCount;
    if (!GetUpdate()) {
        // The cache is the number of cells times the item's width. Each cell is drawn shifted
        // right by the cell index times the width; for example, in a 200-wide item, cell 2 starts
        // 400 px in.
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width() * cells, m_rect.Height())) {
            for (int cell = 0; cell < cells; ++cell) {
                cairo_save(cr);
                cairo_translate(cr, cell * m_rect.Width(), 0);
                DrawCell(cr, cell);
                cairo_restore(cr);
            }
        }
    }
    // The state is clamped to a valid cell; a separator always shows cell 0.
    DrawMemDC(dc, m_separator ? 0 : std::clamp(m_state, 0, kCellCount - 1));
}

void MenuItem::DrawCell(cairo_t* cr, int cell) {
    const Rect& r = m_rect;
    if (m_separator) {
        // A band of the image's height across the middle, tiled.
        if (m_image && m_frameWidth > 0) {
            const int top = r.top + (r.Height() - m_frameHeight) / 2;
            // Example: for a 100 px wide item and a 32 px frame, the tiles at 0, 32 and 64 are
            // full and the last one, at 96, is cut to 4 px.
            for (int x = r.left; x < r.right; x += m_frameWidth) {
                const int w = std::min(m_frameWidth, r.right - x);
                MRender::DrawImage(cr, m_image.get(), {x, top, x + w, top + m_frameHeight}, 0, 0, w,
                                   m_frameHeight);
            }
        }
        return;
    }
    if (cell == kHover || cell == kPressed) {
        // The hover and pressed background is inset by m_itemFrame on both sides.
        const Rect back{r.left + m_itemFrame, r.top, r.right - m_itemFrame, r.bottom};
        if (m_hoverImage) {
            MRender::DrawImage(cr, m_hoverImage.get(), back, 0, 0, m_hoverWidth, m_hoverHeight);
        } else {
            MRender::DrawColor(cr, back, m_hoverColour);
        }
    }
    if (m_image && m_frameWidth > 0) {
        // The icon frame matching the cell is used when the image has that many frames, otherwise
        // frame 0; the icon is centred in the icon column.
        const int frame = cell < m_imageFrames ? cell : 0;
        const int x = r.left + (m_iconColumn - m_frameWidth) / 2;
        const int y = r.top + (r.Height() - m_frameHeight) / 2;
        MRender::DrawImage(cr, m_image.get(), {x, y, x + m_frameWidth, y + m_frameHeight},
                           frame * m_frameWidth, 0, m_frameWidth, m_frameHeight);
    }
    const std::uint32_t colour = cell == kDisabled ? kDisabledTextColour : kTextColour;
    // The text starts after the icon column and is drawn in the disabled colour only for the
    // disabled cell.
    MRender::DrawTextW(cr, {r.left + m_iconColumn, r.top, r.right, r.bottom}, m_title, colour,
                       GetDrawFont(),
                       static_cast<unsigned>(m_hAlign | m_vAlign) | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace VellumUI

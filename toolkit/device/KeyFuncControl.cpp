/*
 * Builds the picker's items from t_key_func_items and keeps them in m_items under m_itemsLock.
 * Hover, pressed, checked and tooltip state are indices into that list, so every path that
 * rebuilds it resets all four to -1. Mouse moves set m_hover; a button press copies it into
 * m_pressed and sends kNotifyButtonDown, and GetCurItemData then reads the pressed item.
 * Descriptions arrive through SetItemDesc or ApplyItemTexts, which match items by value, so
 * InitItemInfo must run first. DrawControl draws each item's skin cell, then its icon or a caption
 * that FitCaption has sized to the key.
 */
#include "toolkit/device/KeyFuncControl.h"

#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/device/KeyFuncTable.h"

#include <cairo.h>
#include <cmath>

#include <utility>

namespace VellumUI {

namespace {

// Items this wide or narrower stretch their skin cell; wider ones take it
// as a nine-grid with this corner.
constexpr int kStretchLimit = 60;
constexpr int kCorner = 8;
// Function button icons are drawn at this square size, centred in the key, whatever the icon
// file's own size.
constexpr int kIconSize = 20;
// Sent as the button-down index when the press lands on no item.
constexpr WPARAM kNoIndex = 0xFFFFFFFF;

// Function button value → UI text id of its description.
constexpr std::pair<int, int> t_func_desc_text[] = {
    {249, 252}, {242, 270}, {240, 271}, {232, 272}, {238, 230}, {236, 231},
    {237, 232}, {239, 233}, {234, 234}, {233, 235}, {235, 236}, {241, 273},
    {246, 274}, {245, 275}, {243, 276}, {244, 277}, {248, 278}, {247, 279},
};

} // namespace

// Scrolling is switched off, and OnControlScroll reports scroll input handled without moving
// anything.
KeyFuncControl::KeyFuncControl() {
    EnableScroll(false);
}

void KeyFuncControl::InitItemInfo() {
    // Any earlier items go, and every index is reset to -1 because it would point into the old
    // list.
    std::lock_guard guard(m_itemsLock);
    m_items.clear();
    m_hover = m_pressed = m_checked = m_lastTip = -1;
    for (const KeyFuncRow& row : t_key_func_items) {
        auto item = std::make_unique<KeyFuncItem>();
        item->value = row.value;
        item->rect = {row.left, row.top, row.left + row.width, row.top + row.height};
        // Function buttons (values above kLastKeyValue) take their table text as an icon file. An
        // unresolved skin path or a failed load leaves icon null, so only the skin cell is drawn.
        // Keys take the text as their caption.
        if (item->IsFunction()) {
            item->iconFile = row.captionOrIcon;
            const std::wstring path = Manager::GetSkinPath(item->iconFile);
            item->icon = path.empty() ? nullptr : MRender::LoadImageFromFile(path);
        } else {
            item->caption = row.captionOrIcon;
        }
        m_items.push_back(std::move(item));
    }
}

void KeyFuncControl::ClearItems() {
    std::lock_guard guard(m_itemsLock);
    m_items.clear();
    m_hover = m_pressed = m_checked = m_lastTip = -1;
}

// Only the first item with this value changes; an unknown value, or a list not yet built, changes
// nothing.
void KeyFuncControl::SetItemDesc(int value, const std::wstring& text) {
    std::lock_guard guard(m_itemsLock);
    for (auto& item : m_items) {
        if (item->value == value) {
            item->caption = text;
            // Zeroing fittedFrom makes the next draw refit the new caption instead of reusing the
            // old size.
            item->fittedFrom = 0;
            return;
        }
    }
}

int KeyFuncControl::DescTextId(int value) {
    // Linear search of the small table: value 249 gives 252, and any value not in the table,
    // including every key value, gives 0.
    for (auto [v, id] : t_func_desc_text) {
        if (v == value) {
            return id;
        }
    }
    return 0;
}

void KeyFuncControl::ApplyItemTexts(const std::function<std::wstring(int textId)>& lookup) {
    if (!lookup) {
        return;
    }
    // Each table entry is looked up once; a button whose text comes back empty keeps its current
    // description.
    for (auto [value, id] : t_func_desc_text) {
        std::wstring text = lookup(id);
        if (!text.empty()) {
            SetItemDesc(value, text);
        }
    }
}

bool KeyFuncControl::GetCurItemData(int*, int& value, int& data1, int& data2,
                                    std::wstring& caption) const {
    std::lock_guard guard(m_itemsLock);
    // Nothing is pressed after a press between items, a list rebuild or SetItemCheckByItemData; in
    // that case the outputs are left untouched.
    if (m_pressed < 0 || m_pressed >= static_cast<int>(m_items.size())) {
        return false;
    }
    const KeyFuncItem& item = *m_items[static_cast<size_t>(m_pressed)];
    value = item.value;
    data1 = item.data1;
    data2 = item.data2;
    caption = item.caption;
    return true;
}

void KeyFuncControl::SetItemCheckByItemData(int value, int data1, int data2) {
    {
        std::lock_guard guard(m_itemsLock);
        // Both the pressed and the checked mark are cleared first. A value of 0, or no item
        // matching all three of value, data1 and data2, therefore leaves nothing checked.
        m_pressed = m_checked = -1;
        if (value != 0) {
            for (size_t i = 0; i < m_items.size(); ++i) {
                const KeyFuncItem& item = *m_items[i];
                if (item.value == value && item.data1 == data1 && item.data2 == data2) {
                    m_checked = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    // Redraws after the lock scope has closed.
    UpdateControl(true);
}

// Returns copies of the items taken under the lock, so callers can read them while the list
// changes.
std::vector<KeyFuncItem> KeyFuncControl::GetItems() const {
    std::lock_guard guard(m_itemsLock);
    std::vector<KeyFuncItem> out;
    for (const auto& item : m_items) {
        out.push_back(*item);
    }
    return out;
}

Rect KeyFuncControl::HitRect(const KeyFuncItem& item) const {
    // Item rects are relative to the control; this moves them into window coordinates and up by
    // the scroll position. For example, an item at (10, 5) in a control at (100, 200) with scroll
    // 0 hits at (110, 205).
    return item.rect.Offset(m_rect.left, m_rect.top - GetVerticalScroll()->GetScrollCurrentPos());
}

Rect KeyFuncControl::GetItemWindowRect(int index) const {
    std::lock_guard guard(m_itemsLock);
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return {};
    }
    return HitRect(*m_items[static_cast<size_t>(index)]);
}

bool KeyFuncControl::OnControlMouseMove(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    const int before = m_hover;
    // Inside the control, a move that stays on the current hover item only refreshes the hand
    // cursor. Once per item, it also shows a function button's caption as its tooltip; m_lastTip
    // stops that repeating on every move.
    if (m_rect.Contains(p)) {
        std::lock_guard guard(m_itemsLock);
        if (m_hover >= 0 && m_hover < static_cast<int>(m_items.size()) &&
            HitRect(*m_items[static_cast<size_t>(m_hover)]).Contains(p)) {
            SetCursorEx(L"hand");
            const KeyFuncItem& item = *m_items[static_cast<size_t>(m_hover)];
            if (item.IsFunction() && !item.caption.empty() && m_lastTip != m_hover) {
                SetTooltip(item.caption, HitRect(item));
                m_lastTip = m_hover;
            }
            return false;
        }
        // Leaving the hovered item drops its tooltip and cursor, then looks for a new item. The
        // new one gets its hand cursor and tooltip on the next move, through the branch above.
        m_hover = m_lastTip = -1;
        SetCursorEx(L"arrow");
        if (m_manager) {
            m_manager->ClearTooltip();
        }
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (HitRect(*m_items[i]).Contains(p)) {
                m_hover = static_cast<int>(i);
                break;
            }
        }
    } else {
        // Outside the control the tooltip is cleared only when this control owns it, so another
        // control's tooltip survives.
        SetCursorEx(L"arrow");
        if (m_manager && m_manager->GetTooltipOwner() == this) {
            m_manager->ClearTooltip();
            m_lastTip = -1;
        }
        m_hover = -1;
    }
    // Repaints only when the hovered item changed, not on every move.
    if (m_hover != before) {
        UpdateControl(true);
    }
    return false;
}

bool KeyFuncControl::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    // A press where no item is hovered sets m_pressed to -1 and sends kNoIndex. GetCurItemData
    // then fails until the next press.
    m_pressed = m_hover;
    SendMessageW(kNotifyButtonDown, m_pressed < 0 ? kNoIndex : static_cast<WPARAM>(m_pressed), 0);
    UpdateControl(true);
    return false;
}

// Kept on purpose: a caption wider than its key is drawn smaller, or on two
// lines, instead of being clipped at the key's edges.
void KeyFuncControl::FitCaption(KeyFuncItem& item, Size room) const {
    // Room kept between a caption and the key's edges, and the smallest size
    // a caption shrinks to (below it the text is no longer readable).
    constexpr int kCaptionMargin = 2;
    constexpr int kMinCaptionPixels = 7;
    // The fitted size is reused while the control's font size matches the size it was fitted from.
    if (item.fittedFrom == m_fontPixels) {
        return;
    }
    // A 40 pixel wide key leaves 36 pixels of text width.
    const int width = room.cx - 2 * kCaptionMargin;
    const auto fits = [&](int pixels, bool twoLines) {
        const unsigned format = DT_NOPREFIX | (twoLines ? DT_WORDBREAK : DT_SINGLELINE);
        const Size bounds =
            MRender::GetTextBounds(MFont{L"", pixels, 0}, format, item.caption, width);
        return bounds.cx <= width && bounds.cy <= room.cy;
    };
    item.fittedFrom = m_fontPixels;
    item.fittedOnTwoLines = false;
    // Single-line sizes are tried first, from the control's size down to 7 (for example 12, 11,
    // ... 7). The first size that fits both width and height wins.
    for (int pixels = m_fontPixels; pixels >= kMinCaptionPixels; --pixels) {
        if (fits(pixels, false)) {
            item.fittedPixels = pixels;
            return;
        }
    }
    // Two lines are tried only when the caption has a space to break at, again largest size first.
    if (item.caption.find(L' ') != std::wstring::npos) {
        for (int pixels = m_fontPixels; pixels >= kMinCaptionPixels; --pixels) {
            if (fits(pixels, true)) {
                item.fittedPixels = pixels;
                item.fittedOnTwoLines = true;
                return;
            }
        }
    }
    item.fittedPixels = kMinCaptionPixels; // clipped at the key's edges
}

void KeyFuncControl::DrawControl(cairo_t* dc, const Rect&) {
    // Drawn straight into the window's picture (only what its clip lets
    // through): any change redraws the whole table anyway, so a cache of
    // it would only add a copy and a picture of the control's size.
    cairo_t* cr = dc;
    // The clip is narrowed to the control, and its extents, rounded outward to whole pixels, give
    // the part that needs drawing. Items outside it are skipped.
    cairo_save(cr);
    cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    cairo_clip(cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const Rect clip{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                    static_cast<int>(std::ceil(x2)), static_cast<int>(std::ceil(y2))};
    std::lock_guard guard(m_itemsLock);
    for (size_t i = 0; i < m_items.size(); ++i) {
        KeyFuncItem& item = *m_items[i];
        const Rect r = HitRect(item);
        if (!r.Intersects(clip)) {
            continue;
        }
        const int index = static_cast<int>(i);
        // A checked or pressed item shows the down cell, which wins over hover. The skin holds the
        // cells side by side, each m_frameWidth wide, so with a 30 pixel frame the hover cell
        // starts at x 30.
        const int cell = (index == m_checked || index == m_pressed) ? kCellDown
                         : index == m_hover                         ? kCellHover
                                                                    : kCellNormal;
        if (m_image && m_frameWidth > 0) {
            // Narrow items stretch the whole cell. Wider ones keep 8 pixel corners and stretch
            // only the middle, so the corners keep their shape.
            if (r.Width() <= kStretchLimit) {
                MRender::DrawImage(cr, m_image.get(), r, cell * m_frameWidth, 0, m_frameWidth,
                                   m_frameHeight);
            } else {
                MRender::DrawImageFrame(cr, m_image.get(), r, cell * m_frameWidth, 0, m_frameWidth,
                                        m_frameHeight, kCorner);
            }
        }
        if (item.IsFunction()) {
            if (item.icon) {
                // The whole icon image is scaled into a 20 pixel square centred in the key, which
                // puts it 10 pixels in from each edge of a 40 by 40 key.
                const int left = r.left + (r.Width() - kIconSize) / 2;
                const int top = r.top + (r.Height() - kIconSize) / 2;
                MRender::DrawImage(
                    cr, item.icon.get(), {left, top, left + kIconSize, top + kIconSize}, 0, 0,
                    GetImageSize(item.icon.get()).cx, GetImageSize(item.icon.get()).cy);
            }
        } else {
            // Fitting runs at draw time with the item under the lock, and the result is cached in
            // the item.
            FitCaption(item, {r.Width(), r.Height()});
            const MFont font{L"", item.fittedPixels, 0};
            const unsigned lines = item.fittedOnTwoLines ? DT_WORDBREAK : DT_SINGLELINE;
            MRender::DrawTextW(cr, r, item.caption, m_textColour, font,
                               DT_CENTER | DT_VCENTER | lines | DT_NOPREFIX);
        }
    }
    cairo_restore(cr);
}

} // namespace VellumUI

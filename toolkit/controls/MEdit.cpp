/*
 * Implements the edit box. The control keeps its text in m_title and only paints it. On the first
 * ShowEdit it creates the platform TextEntry over the text rect; later edits just show and hide
 * that entry. The entry's change callback copies typed text back into m_title, and HideEdit copies
 * the final text back. Each option setter stores its flag and calls Restyle, which pushes the full
 * style to an entry that already exists. DrawControl renders one cell per state into a memory
 * surface only when a redraw is needed, then blits the cell for m_state with the icon frame on
 * top.
 */
#include "toolkit/controls/MEdit.h"

#include "toolkit/core/PaintManager.h"
#include "toolkit/platform/Messages.h"

#include <cairo.h>

namespace VellumUI {

namespace {

constexpr std::uint32_t kTipGrey = 0xFF808080;
// Text rect insets: wrapped text, and the single-line band.
constexpr int kMultiInsetX = 6;
constexpr int kMultiInsetY = 5;
constexpr int kSingleInsetX = 8;
// Single-line band heights for the two small font sizes.
constexpr int kSmallFont = 10, kSmallBand = 14;
constexpr int kMediumFont = 12, kMediumBand = 18;
// The icon: its gap to the text and its distance from the right edge.
constexpr int kIconGap = 6;
constexpr int kIconRight = 9;
// The native font's face name is cut to this many characters.
constexpr size_t kFaceLimit = 32;

// Keeps the low three bytes, swaps red and blue and drops alpha. For example, 0xFF112233 becomes
// 0x00332211.
std::uint32_t ColorrefFromArgb(std::uint32_t argb) {
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

} // namespace

MEdit::MEdit() {
    // The face the edit box has always asked for; the toolkit draws every
    // text with its own face whatever is stored.
    m_fontName = L"Arail";
    m_fontPixels = 14;
}

// The entry's callbacks capture this, so an empty listener is installed before the entry is
// destroyed with the control.
MEdit::~MEdit() {
    if (m_entry) {
        m_entry->SetListener({});
    }
}

void MEdit::SetEditText(const std::wstring& text) {
    m_title = text;
}

// While the entry is open, its live text is read directly instead of the last copy held in
// m_title.
std::wstring MEdit::GetEditText() const {
    if (m_entry && m_entry->IsVisible()) {
        return m_entry->GetText();
    }
    return m_title;
}

void MEdit::SetControlTitle(const std::wstring& text) {
    if (!m_manager) {
        // The text an edit box is created with is its tip.
        m_tip = text;
        return;
    }
    // The text is written into a visible entry only when it differs, so an unchanged title is not
    // pushed back into it.
    m_title = text;
    if (m_entry && m_entry->IsVisible() && m_entry->GetText() != text) {
        m_entry->SetText(text);
    }
    UpdateControl(true);
}

std::wstring MEdit::GetControlTitle() const {
    // Reading the title ends an edit under way, so that the caller gets
    // what the user typed; UI thread only like every edit operation.
    const_cast<MEdit*>(this)->HideEdit();
    return m_title;
}

void MEdit::SetTipInfo(const std::wstring& tip) {
    if (tip != m_tip) {
        m_tip = tip;
        UpdateControl(true);
    }
}

// The style goes to the entry only if one exists. An entry made later is styled by ShowEdit
// through ApplyStyle.
void MEdit::Restyle() {
    if (m_entry) {
        ApplyStyle();
    }
    UpdateControl(true);
}

void MEdit::EnablePassWord(bool on) {
    m_password = on;
    Restyle();
}
void MEdit::SetPassWordChar(wchar_t c) {
    m_passwordChar = c;
    Restyle();
}
void MEdit::EnableMultLine(bool on) {
    m_multiLine = on;
    // A computed text rect is dropped so that the next CalcTextRect or draw computes it again for
    // the new mode. A rect set by SetTextRect is kept.
    if (!m_textRectSet) {
        m_textRect = Rect{};
    }
    Restyle();
}
void MEdit::SetReadOnly(bool on) {
    m_readOnly = on;
    // Closing the open entry first copies what was typed into the title before input is refused.
    if (on) {
        HideEdit();
    }
    Restyle();
}
void MEdit::SetNumberOnly(bool on) {
    m_numberOnly = on;
    Restyle();
}
void MEdit::SetLimitText(int limit) {
    m_limit = limit < 0 ? 0 : limit;
    Restyle();
}
void MEdit::EnableCharMessage(bool on) {
    m_charMessage = on;
    Restyle();
}
void MEdit::SetEditBKColor(std::uint32_t colorref) {
    m_backColour = colorref;
    Restyle();
}

std::uint32_t MEdit::GetEditTextColor() const {
    return ColorrefFromArgb(m_textColour);
}

void MEdit::SetTextRect(const Rect& rect) {
    m_textRect = rect;
    m_textRectSet = true;
    if (m_entry) {
        m_entry->SetRect(rect);
    }
    UpdateControl(true);
}

Rect MEdit::GetTextRect() const {
    return m_textRect;
}

Rect MEdit::CalcTextRect(bool force) {
    // Without force, a rect set by SetTextRect, or any non-empty kept rect, is returned unchanged.
    if (!force && (m_textRectSet || !m_textRect.IsEmpty())) {
        return m_textRect;
    }
    Rect r;
    if (m_multiLine) {
        r = {m_rect.left + kMultiInsetX, m_rect.top + kMultiInsetY, m_rect.right - kMultiInsetX,
             m_rect.bottom - kMultiInsetY};
    } else {
        // Fonts of 10 and 12 pixels get bands of 14 and 18; any other size uses its own pixel
        // count. For a 12 pixel font in a control with top 100 and height 30, the band top is 100
        // + (30 - 18) / 2 = 106, giving 106 to 124, inset 8 on each side.
        const int band = m_fontPixels == kSmallFont    ? kSmallBand
                         : m_fontPixels == kMediumFont ? kMediumBand
                                                       : m_fontPixels;
        const int top = m_rect.top + (m_rect.Height() - band) / 2;
        r = {m_rect.left + kSingleInsetX, top, m_rect.right - kSingleInsetX, top + band};
    }
    if (m_icon) {
        // Room is reserved for the icon and its gap. With a 20 pixel icon the text ends 26 pixels
        // further left.
        r.right -= m_iconWidth + kIconGap;
    }
    m_textRect = r;
    return r;
}

// Fails without a manager, with a frame count of zero or less, or when the image does not load.
// The frames lie side by side, so an 80 pixel wide strip with 4 frames gives 20 pixel icons. With
// an empty control rect the icon is placed later by SetControlRect.
bool MEdit::SetIconImage(const std::wstring& file, int frames) {
    if (!m_manager || frames <= 0) {
        return false;
    }
    ImagePtr icon = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    if (!icon) {
        return false;
    }
    m_icon = std::move(icon);
    m_iconFrames = frames;
    m_iconWidth = GetImageSize(m_icon.get()).cx / frames;
    m_iconHeight = GetImageSize(m_icon.get()).cy;
    if (!m_rect.IsEmpty()) {
        PlaceIcon();
    }
    if (!m_textRectSet) {
        CalcTextRect(true);
    }
    UpdateControl(true);
    return true;
}

void MEdit::PlaceIcon() {
    if (!m_icon) {
        m_iconRect = Rect{};
        return;
    }
    // The icon's right edge sits 9 pixels inside the control and the icon is centred vertically.
    // For a control whose right edge is 200, the icon ends at 191.
    const int right = m_rect.right - kIconRight;
    const int top = m_rect.top + (m_rect.Height() - m_iconHeight) / 2;
    m_iconRect = {right - m_iconWidth, top, right, top + m_iconHeight};
}

// Freezes the control's current face, size and style as the entry's font. The face is cut to 32
// characters.
void MEdit::SetEditFont() {
    m_editFont = {m_fontName.substr(0, kFaceLimit), m_fontPixels, m_fontStyle};
    m_editFontSet = true;
    Restyle();
}

void MEdit::SetEditFont(const std::wstring& face, int size, bool bold, bool underline,
                        bool italic) {
    m_editFont = {face.substr(0, kFaceLimit), size,
                  (bold ? FontStyleBold : 0) | (underline ? FontStyleUnderline : 0) |
                      (italic ? FontStyleItalic : 0)};
    m_editFontSet = true;
    Restyle();
}

MFont MEdit::GetDefaultFont() const {
    if (m_editFontSet) {
        return m_editFont;
    }
    return {m_fontName.substr(0, kFaceLimit), m_fontPixels, m_fontStyle};
}

// Needs m_entry to be non-null; every caller checks this first. Only the size and style come from
// the chosen font, while the face is always the toolkit's.
void MEdit::ApplyStyle() {
    TextEntry::Style style;
    style.password = m_password;
    style.passwordChar = m_passwordChar;
    style.digitsOnly = m_numberOnly;
    // Without character input nothing typed reaches the text.
    style.readOnly = m_readOnly || !m_charMessage;
    style.multiLine = m_multiLine;
    style.limit = m_limit;
    style.alignment = m_hAlign;
    // The entry shows the toolkit's face, as every other text does.
    const MFont font = GetDefaultFont();
    style.fontFace = Manager::GetFontName();
    style.fontPixels = font.pixels;
    style.bold = (font.style & FontStyleBold) != 0;
    style.italic = (font.style & FontStyleItalic) != 0;
    style.underline = (font.style & FontStyleUnderline) != 0;
    style.textColor = m_textColour;
    // kNativeColours is passed as 0. Any other 0x00BBGGRR value is converted with alpha 0xFF.
    style.backColor =
        m_backColour == kNativeColours ? 0 : MRender::ArgbFromColorref(m_backColour, 0xFF);
    m_entry->SetStyle(style);
    m_entry->SetEnabled(m_enabled);
}

void MEdit::ShowEdit() {
    // Does nothing when the control is read-only, disabled or not attached. If the platform cannot
    // create an entry, the method returns without opening one.
    if (m_readOnly || !m_enabled || !m_manager) {
        return;
    }
    if (!m_entry) {
        m_entry = Manager::GetPlatform()->CreateTextEntry(m_manager->GetPaintWnd());
        if (!m_entry) {
            return;
        }
        m_entry->SetListener(
            {[this] { OnEntryChanged(); }, [this] { SendMessageW(kNotifyEditClosed, 0, 0); }, {}});
    }
    ApplyStyle();
    Rect at = m_textRectSet ? m_textRect : CalcTextRect(false);
    // Fallback for an empty text rect: a band of font size plus 2 pixels, inset 6 on each side.
    // For a 14 pixel font the band is 16 pixels high and centred.
    if (at.IsEmpty()) {
        const int band = m_fontPixels + 2;
        const int top = m_rect.top + (m_rect.Height() - band) / 2;
        at = m_multiLine
                 ? Rect{m_rect.left + kMultiInsetX, m_rect.top + kMultiInsetX,
                        m_rect.right - kMultiInsetX, m_rect.bottom - kMultiInsetX}
                 : Rect{m_rect.left + kMultiInsetX, top, m_rect.right - kMultiInsetX, top + band};
    }
    m_entry->SetRect(at);
    if (m_entry->GetText() != m_title) {
        m_entry->SetText(m_title);
    }
    m_entry->Show(true);
    m_entry->Focus();
    m_focused = true;
    SendMessageW(kNotifyEditOpened, 0, 0);
}

void MEdit::OnEntryChanged() {
    if (!m_entry) {
        return;
    }
    std::wstring text = m_entry->GetText();
    // A change that leaves the text equal to the title is ignored, so 26 is sent only when the
    // title actually changes.
    if (text == m_title) {
        return;
    }
    m_title = std::move(text);
    SendMessageW(kNotifyEditChanged, 0, 0);
    UpdateControl(true);
}

void MEdit::HideEdit() {
    // The focus flag is cleared even when no entry is open. Notification 29 is sent only when a
    // visible entry is actually hidden.
    m_focused = false;
    if (!m_entry || !m_entry->IsVisible()) {
        return;
    }
    std::wstring text = m_entry->GetText();
    if (text != m_title) {
        m_title = std::move(text);
        UpdateControl(true);
    }
    m_entry->Show(false);
    SendMessageW(kNotifyEditClosed, 0, 0);
}

bool MEdit::IsEditShown() const {
    return m_entry && m_entry->IsVisible();
}

bool MEdit::IsEditFocused() const {
    return m_entry && m_entry->IsVisible() && m_entry->HasFocus();
}

void MEdit::SetControlRect(const Rect& rect) {
    // The base class runs first so that m_rect is current before the icon and the text rect are
    // computed from it.
    MControlFont::SetControlRect(rect);
    PlaceIcon();
    if (!m_textRectSet) {
        CalcTextRect(true);
    }
    if (m_entry && m_entry->IsVisible()) {
        m_entry->SetRect(m_textRect);
    }
}

void MEdit::SetState(int state, bool redraw) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    UpdateControl(redraw);
}

void MEdit::SetControlEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    MControlFont::SetControlEnabled(enabled);
    // The entry is closed, saving its text, before the state becomes disabled. The repaint happens
    // only for a visible control.
    if (!enabled) {
        HideEdit();
    }
    if (m_entry) {
        m_entry->SetEnabled(enabled);
    }
    m_state = enabled ? kStateNormal : kStateDisabled;
    if (m_visible) {
        UpdateControl(false);
    }
}

void MEdit::SetControlFocus(bool focus) {
    MControlFont::SetControlFocus(focus);
    if (focus) {
        // Gaining focus while disabled changes nothing beyond the base class. Otherwise the
        // control shows pressed and opens the entry.
        if (!m_enabled) {
            return;
        }
        SetState(kStatePressed, true);
        ShowEdit();
    } else {
        SetState(m_enabled ? kStateNormal : kStateDisabled, true);
        HideEdit();
    }
}

bool MEdit::OnControlMouseMove(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    const int beforeState = m_state, beforeIcon = m_iconState;
    // A pressed state survives the pointer leaving the control. The icon shows hover (1) only
    // while the pointer is inside and the control is not pressed. A repaint happens only when
    // either state changes.
    if (!m_rect.Contains(p)) {
        if (m_state != kStatePressed) {
            m_state = kStateNormal;
        }
        m_iconState = 0;
    } else if (m_state != kStatePressed) {
        m_state = kStateHover;
        m_iconState = m_iconRect.Contains(p) ? 1 : 0;
    }
    if (beforeState != m_state || beforeIcon != m_iconState) {
        UpdateControl(false);
    }
    return m_rect.Contains(p);
}

bool MEdit::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    // A press on the icon sets icon state 2, closes the entry and sends 9 without entering the
    // pressed state. A press elsewhere opens the entry and sends 1.
    if (m_iconRect.Contains(p)) {
        m_iconState = 2;
        HideEdit();
        SendMessageW(kNotifyEditIconDown, 0, 0);
        UpdateControl(false);
        return true;
    }
    m_state = kStatePressed;
    ShowEdit();
    SendMessageW(kNotifyButtonDown, 0, 0);
    UpdateControl(false);
    return true;
}

bool MEdit::OnControlLButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    // A release outside the control resets both states and sends no click.
    if (!m_rect.Contains(p)) {
        m_state = kStateNormal;
        m_iconState = 0;
        UpdateControl(false);
        return false;
    }
    if (m_iconRect.Contains(p)) {
        m_iconState = 1;
        HideEdit();
        SendMessageW(kNotifyEditIconUp, 0, 0);
    }
    const int before = m_state;
    m_state = kStateHover;
    UpdateControl(false);
    // Notification 2 is sent only if the control was pressed beforehand, by a press on the text or
    // by gaining focus. A press and release on the icon alone sends 31 but no 2.
    if (before == kStatePressed) {
        SendMessageW(kNotifyClick, 0, 0);
    }
    return true;
}

bool MEdit::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    // Space with no modifiers while focused acts as a press and a click, sending 1 then 2, without
    // opening the entry.
    if (m_enabled && key == VK_SPACE && modifiers == 0 && m_focused) {
        SendMessageW(kNotifyButtonDown, 0, 0);
        SendMessageW(kNotifyClick, 0, 0);
        return true;
    }
    return MControlFont::OnControlKeyDown(key, repeat, modifiers);
}

void MEdit::DrawCell(cairo_t* cr, int cell, const Rect& at) {
    DrawStripFrame(cr, m_image.get(), m_frameWidth, m_frameHeight, cell, at, kFrameCorner);
    // An empty title shows the tip in grey. A password shows one mask character per character, so
    // "abc" is drawn as three.
    const bool showTip = m_title.empty();
    const std::wstring text = showTip      ? m_tip
                              : m_password ? std::wstring(m_title.size(), m_passwordChar)
                                           : m_title;
    if (text.empty()) {
        return;
    }
    const Rect tr = m_textRect.IsEmpty() ? m_rect : m_textRect;
    // Cells lie side by side in the cache, so only the horizontal position of the text rect is
    // moved into the cell.
    const int dx = at.left - m_rect.left;
    const Rect box{tr.left + dx, tr.top, tr.right + dx, tr.bottom};
    std::uint32_t colour = showTip ? kTipGrey : m_textColour;
    if (cell == kStateDisabled) {
        colour = kTipGrey;
    }
    unsigned format;
    // An alignment of 1 centres the text on one line even in multi-line mode.
    if (m_hAlign == 1) {
        format = kSingleLineFormat | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;
    } else if (m_multiLine) {
        format = kMultiLineFormat | DT_VCENTER;
    } else {
        format = kSingleLineFormat | DT_VCENTER | DT_END_ELLIPSIS;
    }
    MRender::DrawTextW(cr, box, text, colour, GetDrawFont(), format);
}

void MEdit::DrawControl(cairo_t* dc, const Rect&) {
    // The cache is rebuilt only when GetUpdate reports that no up-to-date cache exists. All state
    // cells are drawn, and DrawMemDC then shows the one for m_state.
    if (!GetUpdate()) {
        if (m_textRect.IsEmpty()) {
            CalcTextRect(false);
        }
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width() * kStateCount, m_rect.Height())) {
            for (int cell = 0; cell < kStateCount; ++cell) {
                DrawCell(cr, cell, CellRect(m_rect, cell));
            }
        }
    }
    DrawMemDC(dc, m_state);
    if (m_icon) {
        // The icon frame is limited to the last frame in the strip, so icon state 2 with only 2
        // frames draws frame 1.
        DrawStripFrameAt(dc, m_icon.get(), m_iconWidth, m_iconHeight,
                         std::min(m_iconState, m_iconFrames - 1),
                         {m_iconRect.left, m_iconRect.top});
    }
}

} // namespace VellumUI

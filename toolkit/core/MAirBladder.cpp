/*
 * Shows a hint bubble. SetAirBladderMsg stores the text, point, type and mode. Fit then measures
 * the text in the bubble's font and moves the window to the rect FitRect gives. DrawPicture paints
 * the background picture under the text, and the hide timer hides the window again. Create must
 * run first, because it makes the window, loads the background picture and picks the font family
 * that both Fit and DrawPicture use.
 */
#include "toolkit/core/MAirBladder.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/Resources.h"
#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

namespace {

// The background's nine-grid corner and the text's left inset.
constexpr int kCorner = 6;
constexpr int kTextLeft = 8;
// Top inset of text that is not centred (half the height added around it).
constexpr int kTextTop = 10;

} // namespace

bool MAirBladder::Create(HWND owner) {
    if (MWindow::Create(owner, L"AirBladder Window", WS_POPUP, WS_EX_TOPMOST | WS_EX_LAYERED, {}) ==
        kNoWindow) {
        return false;
    }
    // Pictures that fail to load do not fail creation; without a background only the text is
    // drawn.
    LoadBKImage(L"img_tip_bk.png");
    LoadArrowLImage(L"img_tip_arrow_left.png");
    LoadArrowRImage(L"img_tip_arrow_right.png");
    LoadArrowTImage(L"img_tip_arrow_top.png");
    // The embedded face is registered here; when that yields no family name, the manager's font is
    // used instead.
    m_fontFamily =
        Fonts::AddMemory(Resources::Find(false, PaintManager::kEmbeddedFontResId, L"ttf"));
    if (m_fontFamily.empty()) {
        m_fontFamily = Manager::GetFontName();
    }
    return true;
}

bool MAirBladder::LoadBKImage(const std::wstring& file) {
    m_back = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    return m_back != nullptr;
}

bool MAirBladder::LoadBKImage(unsigned resourceId, const std::wstring& type) {
    m_back = MRender::LoadImageFromIDResource(resourceId, type, true);
    return m_back != nullptr;
}

bool MAirBladder::LoadArrowLImage(const std::wstring& file) {
    m_arrowLeft = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    return m_arrowLeft != nullptr;
}

bool MAirBladder::LoadArrowRImage(const std::wstring& file) {
    m_arrowRight = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    return m_arrowRight != nullptr;
}

bool MAirBladder::LoadArrowTImage(const std::wstring& file) {
    m_arrowTop = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    return m_arrowTop != nullptr;
}

void MAirBladder::SetBackMode(int mode, int value) {
    m_backMode = mode;
    m_backValue = value;
}

Rect MAirBladder::FitRect(Point a, Size text, int mode) {
    const int w = text.cx;
    const int h = text.cy;
    Rect r;
    switch (mode) {
    case 1:
        r.left = a.x;
        r.right = a.x + w + 40;
        // Mode 1 pads 20 pixels in height and centres the rect on the anchor vertically. Anchor
        // (100, 200) with a 120 by 48 text gives (100, 166, 260, 234).
        r.top = a.y - (h / 2 + 10);
        r.bottom = r.top + h + 20;
        break;
    case 2:
        // Mode 2 ends at the anchor's x and starts 27 pixels above it, with a height of h + 20.
        r = {a.x - (w + 40), a.y - 27, a.x, a.y + h - 7};
        break;
    case 3:
        r = {a.x - 25, a.y, a.x + w + 15, a.y + h + 30};
        break;
    case 4:
        // Example: w = 100 and h = 20 give left x - 65, right x + 65 and top y - 40.
        r.left = a.x - (w + 30) / 2;
        r.right = r.left + w + 30;
        r.top = a.y - h - 20;
        r.bottom = a.y;
        break;
    case 5:
        // The height works out to h - 35, so h must be above 35 for the rect to be non-empty.
        r = {a.x, a.y - 10, a.x + w + 40, a.y + h - 45};
        break;
    default:
        return {};
    }
    // Mode 5 leaves nothing for a text of fewer than three lines: no window
    // turned inside out.
    return r.IsEmpty() ? Rect{} : r;
}

bool MAirBladder::SetAirBladderMsg(const std::wstring& text, Point point, int type, int mode) {
    if (text.empty() || !IsWindow()) {
        return false;
    }
    // The same bubble again stays as it is while it shows; once it has
    // hidden itself it comes back.
    if (text == m_text && point == m_point && type == m_type && mode == m_mode &&
        GetPlatform()->IsWindowVisible(m_hwnd)) {
        return true;
    }
    m_text = text;
    m_point = point;
    m_type = type;
    m_mode = mode;
    // Fit sets it again from the new text and mode.
    m_centred = false;
    Fit();
    // FitRect gave nothing, so Fit has moved the window to a zero-size rect at the anchor.
    if (GetWindowRect().IsEmpty()) {
        ShowWindow(SW_HIDE);
        KillTimer(kHideTimerId);
        return false;
    }
    ShowWindow(SW_SHOWNOACTIVATE);
    // A sticky bubble kills the timer so that a timer left by an earlier non-sticky bubble cannot
    // hide it.
    if (type != kTypeSticky) {
        // Setting the timer again restarts it.
        SetTimer(kHideTimerId, kHideAfterMs);
    } else {
        KillTimer(kHideTimerId);
    }
    return true;
}

void MAirBladder::Fit() {
    const MFont font{m_fontFamily, kFontPixels, 0};
    // Lines are counted by newlines, so "a\nb" is two lines and a trailing newline adds an empty
    // one.
    const int lines = 1 + static_cast<int>(std::count(m_text.begin(), m_text.end(), L'\n'));
    // Single-line texts, and bubbles placed above the anchor, are drawn centred in both
    // directions.
    m_centred = lines == 1 || m_mode == kModeAbove;
    // The line height comes from one capital letter, so h is lines times that height, whatever
    // glyphs the text holds.
    const int lineHeight = MRender::GetTextBounds(font, DT_SINGLELINE, L"X").cy;
    const int width = MRender::GetTextBounds(font, DT_LEFT | DT_NOPREFIX, m_text).cx;
    const Rect r = FitRect(m_point, {width, lines * lineHeight}, m_mode);
    // An empty rect keeps the window where it was at no size.
    MoveWindow(r.IsEmpty() ? Rect{m_point.x, m_point.y, m_point.x, m_point.y} : r);
    Redraw();
}

void MAirBladder::DrawPicture(cairo_surface_t* picture, const Rect& client) {
    Context context(picture);
    cairo_t* cr = context.Get();
    // One pixel short of the client on the right and at the bottom.
    const Rect inner{0, 0, client.right - 1, client.bottom - 1};
    if (cairo_surface_t* back = m_back.get()) {
        const int w = GetImageSize(back).cx;
        const int h = GetImageSize(back).cy;
        // The nine-grid mode keeps 6-pixel corners unstretched; any other mode stretches the whole
        // picture.
        if (m_backMode == BACK_MODE_NINEGRID) {
            MRender::DrawImageFrame(cr, back, inner, 0, 0, w, h, kCorner);
        } else {
            MRender::DrawImage(cr, back, inner, 0, 0, w, h);
        }
    }
    // Centred text uses the full height for vertical centring; other text starts 10 pixels down.
    const Rect textRect = m_centred ? Rect{kTextLeft, 0, inner.right, inner.bottom}
                                    : Rect{kTextLeft, kTextTop, inner.right, inner.bottom};
    const unsigned format = m_centred ? DT_CENTER | DT_VCENTER : DT_LEFT;
    MRender::DrawTextW(cr, textRect, m_text, kTextColour, {m_fontFamily, kFontPixels, 0},
                       format | DT_NOPREFIX);
}

LRESULT MAirBladder::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kHideTimerId) {
        // The hide timer is one-shot: it is killed before hiding so it does not fire again.
        KillTimer(kHideTimerId);
        ShowWindow(SW_HIDE);
        return 0;
    }
    return MPictureWnd::OnWindowMessage(msg, wParam, lParam);
}

} // namespace VellumUI

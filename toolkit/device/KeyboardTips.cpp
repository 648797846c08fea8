/*
 * Puts up the key tip popup. CreateTip makes the layered tool window once; OnInitDialog then
 * covers its whole area with one Body control that draws the background. SetTips stores the lines
 * and anchor, repaints the body, places the window topmost and shows it without activation. Body
 * reads the lines back from its owner on each paint, so SetTips stores them before asking for the
 * repaint. The tip hides when it loses focus or when its hide timer fires, and HideTips does
 * nothing while already hidden.
 */
#include "toolkit/device/KeyboardTips.h"

#include "toolkit/core/MControlFont.h"
#include "toolkit/core/MRender.h"
#include "toolkit/platform/Messages.h"

namespace VellumUI {

namespace {

constexpr const wchar_t* kBackground = L"img_tip_bk.png";
constexpr int kCorner = 6;
// The three text boxes: left, tops, height, margin on both sides.
constexpr int kTextLeft = 10;
// Each line box is kLineHeight tall from these offsets, so the third line spans 63 to 83 inside
// the 100-pixel-high window.
constexpr int kLineTops[3] = {8, 35, 63};
constexpr int kLineHeight = 20;
constexpr int kLineSizes[3] = {14, 14, 18};
constexpr std::uint32_t kLineColours[3] = {0xFFC8C8C8, 0xFFFFFFFF, 0xFFFFFFFF};
// The window stands this far left of and above its anchor.
constexpr int kAnchorDx = 95;
// kAnchorDx is half of kWidth and kAnchorDy equals kHeight. For an anchor at (500,300) the window
// spans (405,200) to (595,300): centred on the anchor, with its bottom edge on it.
constexpr int kAnchorDy = 100;
// The tip's own hide timer.
constexpr WPARAM kHideTimerId = 10;

} // namespace

// Paints the whole tip: the background as a nine-grid and the lines.
class CKeyboardTips::Body : public MControlFont {
public:
    explicit Body(const CKeyboardTips& owner) : m_owner(owner) {}
    void DrawControl(cairo_t* dc, const Rect&) override {
        const Rect r = m_rect;
        if (m_image) {
            MRender::DrawImageFrame(dc, m_image.get(), {r.left, r.top, r.right - 1, r.bottom - 1},
                                    0, 0, m_frameWidth, m_frameHeight, kCorner);
        }
        const Lines& lines = m_owner.GetLines();
        // An empty description line leaves only the background drawn.
        if (lines[0].empty()) {
            return;
        }
        for (int i = 0; i < 3; ++i) {
            const Rect box{r.left + kTextLeft, r.top + kLineTops[i], r.right - kTextLeft,
                           r.top + kLineTops[i] + kLineHeight};
            MRender::DrawTextW(dc, box, lines[i], kLineColours[i], MFont{L"", kLineSizes[i], 0},
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }

private:
    const CKeyboardTips& m_owner;
};

bool CKeyboardTips::CreateTip(HWND owner) {
    // A window that already exists counts as success, so the view may call this on every show.
    if (IsWindow()) {
        return true;
    }
    // The layered mode is set before Create.
    m_manager.SetLayeredWindow(true);
    return Create(owner, L"KeyboardTips", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_LAYERED,
                  {0, 0, kWidth, kHeight}) != kNoWindow;
}

bool CKeyboardTips::OnInitDialog() {
    MDialog::OnInitDialog();
    m_manager.AddGDITempFont(PaintManager::kEmbeddedFontResId);
    auto body = std::make_unique<Body>(*this);
    body->SetParent(this);
    body->SetRect(0, 0, kWidth, kHeight);
    body->InitControl(&m_manager);
    // The manager's list takes ownership of the body; m_body is only a pointer into it.
    m_body = static_cast<Body*>(m_manager.AddControl(kControlList, std::move(body)));
    m_body->SetImage(kBackground, 1);
    return true;
}

LRESULT CKeyboardTips::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if ((msg == WM_KILLFOCUS) || (msg == WM_TIMER && wParam == kHideTimerId)) {
        HideTips();
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

void CKeyboardTips::SetTips(const Lines& lines, Point anchor) {
    // Mouse moves within one key call this repeatedly; the window is only moved and repainted when
    // something changed or it was hidden.
    if (m_shown && lines == m_lines && anchor == m_anchor) {
        return;
    }
    m_lines = lines;
    m_anchor = anchor;
    const Rect at{anchor.x - kAnchorDx, anchor.y - kAnchorDy, anchor.x - kAnchorDx + kWidth,
                  anchor.y - kAnchorDy + kHeight};
    SetWindowPos(ZOrder::TopMost, &at);
    if (m_body) {
        m_body->UpdateControl(true);
    }
    // The window is shown without taking activation away from the keyboard view's window.
    ShowWindow(SW_SHOWNOACTIVATE);
    m_shown = true;
}

void CKeyboardTips::HideTips() {
    if (m_shown) {
        ShowWindow(SW_HIDE);
        m_shown = false;
    }
}

} // namespace VellumUI

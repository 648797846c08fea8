// The keyboard view's data, picture, operations, drawing and animation; the
// mouse is in KeyboardCtrlInput.cpp.
#include "toolkit/device/KeyboardCtrl.h"

#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/device/DeviceDraw.h"
#include "toolkit/device/KeyboardTips.h"
#include "toolkit/device/LightPreview.h"

#include <cairo.h>

#include <algorithm>

namespace VellumUI {

namespace {

// Colours drawn directly are ARGB. kWhiteKeys and kMusicKeys are key colours, which DrawKeys makes
// opaque through DeviceDraw::Opaque, so they are in colorref order.
constexpr std::uint32_t kBlockFill = 0xFF007ACC;
constexpr std::uint32_t kSelectOutline = 0xFFFF7D00;
constexpr std::uint32_t kBandPen = 0xFF4CFF29;
constexpr std::uint32_t kTextWhite = 0xFFFFFFFF;
constexpr std::uint32_t kTextShadow = 0xFF505050;
constexpr std::uint32_t kWhiteKeys = 0xFFFFFF;
constexpr std::uint32_t kMusicKeys = 0xFFFF00;
// Block-mode label size before scaling by m_scale.
constexpr int kLabelPixels = 10;
// An icon with a label sits in the key's last 20 pixels, under the label.
constexpr int kIconBand = 20;
// Speed 0, 1, 2, 3 → ticks per frame; faster speeds advance every tick.
constexpr int kSpeedDivisors[] = {5, 4, 3, 2};
// Used for any speed outside 0 to 3: the frame advances on every tick.
constexpr int kFastestDivisor = 1;

} // namespace

KeyboardCtrl::KeyboardCtrl() {
    EnableScroll(false);
}

KeyboardCtrl::~KeyboardCtrl() = default;

// Registers with the manager's timer list, but UpdateRunTimer decides whether ticks actually run.
void KeyboardCtrl::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    if (manager) {
        manager->AddMTimer(this);
    }
    UpdateRunTimer();
}

void KeyboardCtrl::SetControlRect(const Rect& rect) {
    // A new size moves the picture back to the horizontal centre.
    MPanel::SetControlRect(rect);
    Recentre();
}

// Keys.

int KeyboardCtrl::AddKeyItem(const std::wstring& label, const std::wstring& desc,
                             std::uint32_t keyValue, const Rect& rect,
                             const std::wstring& iconFile) {
    return AddKeyItem(label, desc, keyValue, rect, iconFile, -1);
}

int KeyboardCtrl::AddKeyItem(const std::wstring& label, const std::wstring& desc,
                             std::uint32_t keyValue, const Rect& rect, const std::wstring& iconFile,
                             int lightIndex) {
    // The icon's size is read once here, so drawing needs no size lookups. A missing skin path or
    // a failed load leaves the key without an icon.
    auto key = std::make_unique<KEY_INFO>();
    key->label = label;
    key->desc = desc;
    key->keyValue = keyValue;
    key->rect = rect;
    key->lightIndex = lightIndex;
    if (!iconFile.empty()) {
        const std::wstring path = Manager::GetSkinPath(iconFile);
        key->icon = path.empty() ? nullptr : MRender::LoadImageFromFile(path);
        if (key->icon) {
            key->iconWidth = GetImageSize(key->icon.get()).cx;
            key->iconHeight = GetImageSize(key->icon.get()).cy;
        }
    }
    std::lock_guard guard(m_keysLock);
    // index is the key's position in the list, the same value this method returns.
    key->index = static_cast<int>(m_keys.size());
    m_keys.push_back(std::move(key));
    // The frames hold one byte per key: fewer whole frames now.
    m_frameCount = static_cast<int>(m_frameData.size() / m_keys.size());
    // With 1040 bytes, 104 keys made 10 frames; a 105th key makes 9, so a current frame of 9 wraps
    // to 0. The list holds at least the new key, so the divisor is never zero.
    if (m_currentFrame >= m_frameCount) {
        m_currentFrame = 0;
    }
    UpdateRunTimer();
    return static_cast<int>(m_keys.size()) - 1;
}

void KeyboardCtrl::ClearItem() {
    // Frame data stays and only the count drops to 0; adding keys again recomputes frames from the
    // same bytes.
    std::lock_guard guard(m_keysLock);
    m_keys.clear();
    m_hover = m_selected = -1;
    m_frameCount = 0;
    m_currentFrame = 0;
    UpdateRunTimer();
}

std::vector<KEY_INFO> KeyboardCtrl::GetKeyItems() const {
    std::lock_guard guard(m_keysLock);
    std::vector<KEY_INFO> out;
    out.reserve(m_keys.size());
    for (const auto& key : m_keys) {
        out.push_back(*key);
    }
    return out;
}

int KeyboardCtrl::GetKeyCount() const {
    std::lock_guard guard(m_keysLock);
    return static_cast<int>(m_keys.size());
}

// Key rects are relative to the picture; this adds the control's corner and the centring offset. A
// key at (10, 10) in a control at (0, 0) with offset 50 draws at (60, 10).
Rect KeyboardCtrl::DrawRect(const KEY_INFO& key) const {
    return key.rect.Offset(m_rect.left + m_offsetX, m_rect.top + m_offsetY);
}

Rect KeyboardCtrl::HitRect(const KEY_INFO& key) const {
    return DrawRect(key);
}

// The caller holds m_keysLock. The first key in list order that contains the point wins.
int KeyboardCtrl::HitTestLocked(Point p) const {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (HitRect(*m_keys[i]).Contains(p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int KeyboardCtrl::HitTest(Point p) const {
    std::lock_guard guard(m_keysLock);
    return HitTestLocked(p);
}

// An index outside the list gives an empty rect.
Rect KeyboardCtrl::GetKeyWindowRect(int index) const {
    std::lock_guard guard(m_keysLock);
    if (index < 0 || index >= static_cast<int>(m_keys.size())) {
        return {};
    }
    return HitRect(*m_keys[static_cast<size_t>(index)]);
}

// Picture.

bool KeyboardCtrl::SetKeyboardImage(const std::wstring& file) {
    // The picture is replaced even on failure, leaving none, and the result says whether one
    // loaded.
    const std::wstring path = Manager::GetSkinPath(file);
    m_picture = path.empty() ? nullptr : MRender::LoadImageFromFile(path);
    return m_picture != nullptr;
}

void KeyboardCtrl::SetWidthAndHeight(int width, int height) {
    m_pictureWidth = width;
    m_pictureHeight = height;
    Recentre();
}

void KeyboardCtrl::Recentre() {
    // Until the control has a size and the picture size is set, the offsets stay as they were.
    if (m_rect.IsEmpty() || m_pictureWidth <= 0 || m_pictureHeight <= 0) {
        return;
    }
    m_scale = 1.0;
    m_offsetY = 0;
    // An 800 pixel control and a 700 pixel picture give an offset of 50. A picture wider than the
    // control gives a negative offset, shifting it left.
    m_offsetX = (m_rect.Width() - m_pictureWidth) / 2;
}

void KeyboardCtrl::SetKeyboardCtrlMode(int mode) {
    // The mode decides whether preview ticks run.
    m_mode = mode;
    UpdateRunTimer();
    Repaint();
}

void KeyboardCtrl::Repaint() {
    if (m_visible) {
        UpdateControl(true);
    }
}

// Preview.

void KeyboardCtrl::SetLightModeData(const std::uint8_t* bytes, int length) {
    {
        // The bytes are copied, one per key per frame, and play restarts at frame 0; null or a
        // non-positive length clears them. Bytes past the last whole frame are ignored, so 300
        // bytes for 104 keys give 2 frames.
        std::lock_guard guard(m_keysLock);
        if (bytes && length > 0) {
            m_frameData.assign(bytes, bytes + length);
        } else {
            m_frameData.clear();
        }
        m_currentFrame = 0;
        m_tickCount = 0;
        m_frameCount = m_keys.empty() ? 0 : static_cast<int>(m_frameData.size() / m_keys.size());
    }
    // UpdateRunTimer reads the frame count through its own locked getter, after this scope has
    // closed.
    UpdateRunTimer();
    Repaint();
}

void KeyboardCtrl::SetLightPreview(int effect) {
    std::vector<Rect> rects;
    {
        // Only the key rects are copied under the lock; the frames are generated outside it.
        std::lock_guard guard(m_keysLock);
        for (const auto& key : m_keys) {
            rects.push_back(key->rect);
        }
    }
    const std::vector<std::uint8_t> frames = LightPreview::MakeFrames(effect, rects);
    SetLightModeData(frames.data(), static_cast<int>(frames.size()));
}

int KeyboardCtrl::GetSpeedDivisor() const {
    std::lock_guard guard(m_keysLock);
    return m_speedDivisor;
}

void KeyboardCtrl::SetLightSpeed(int speed) {
    std::lock_guard guard(m_keysLock);
    // Speed 2 gives 3, so the frame advances every third tick.
    m_speedDivisor = (speed >= 0 && speed < static_cast<int>(std::size(kSpeedDivisors)))
                         ? kSpeedDivisors[speed]
                         : kFastestDivisor;
}

int KeyboardCtrl::GetFrameCount() const {
    std::lock_guard guard(m_keysLock);
    return m_frameCount;
}

int KeyboardCtrl::GetCurrentFrame() const {
    std::lock_guard guard(m_keysLock);
    return m_currentFrame;
}

// A single frame never changes, so the timer needs more than one.
void KeyboardCtrl::UpdateRunTimer() {
    // Only a preview with something to play takes ticks: an idle view
    // costs nothing on the tick thread.
    SetRunTimer(m_mode == kModePreview && GetFrameCount() > 1);
}

void KeyboardCtrl::OnControlTimer() {
    // Hidden views and other modes ignore ticks.
    if (!m_visible || m_mode != kModePreview) {
        return;
    }
    {
        std::lock_guard guard(m_keysLock);
        if (m_frameCount <= 0) {
            return;
        }
        // m_tickCount counts ticks since the last advance. With a divisor of 3, ticks 1 and 2
        // return here and tick 3 moves on, wrapping to frame 0 after the last frame.
        if (++m_tickCount < m_speedDivisor) {
            return;
        }
        m_tickCount = 0;
        m_currentFrame = (m_currentFrame + 1) % m_frameCount;
    }
    UpdateControl(true);
}

void KeyboardCtrl::SetLightModeColor(bool white, std::uint32_t colour) {
    // white ignores colour and paints every key with kWhiteKeys.
    ResetAllItemsColor(white ? kWhiteKeys : colour);
}

void KeyboardCtrl::SetMusicBrightness(int value) {
    // An unchanged value returns before touching the keys or repainting.
    if (value == m_musicBrightness) {
        return;
    }
    {
        std::lock_guard guard(m_keysLock);
        for (auto& key : m_keys) {
            key->colour = kMusicKeys;
        }
    }
    m_musicBrightness = value;
    Repaint();
}

// Selection, checks and colours.

int KeyboardCtrl::GetCheckItemCount() const {
    std::lock_guard guard(m_keysLock);
    return static_cast<int>(
        std::count_if(m_keys.begin(), m_keys.end(), [](const auto& k) { return k->checked != 0; }));
}

void KeyboardCtrl::SetAllSelectColor(std::uint32_t colour) {
    {
        std::lock_guard guard(m_keysLock);
        for (size_t i = 0; i < m_keys.size(); ++i) {
            // Only the selected key and the checked keys take the colour.
            if (static_cast<int>(i) == m_selected || m_keys[i]->checked) {
                m_keys[i]->colour = colour;
            }
        }
    }
    Repaint();
}

void KeyboardCtrl::ResetAllItemCheck() {
    ResetAllItemCheck(0);
}

void KeyboardCtrl::ResetAllItemCheck(int value) {
    {
        std::lock_guard guard(m_keysLock);
        for (auto& key : m_keys) {
            key->checked = value;
        }
        // The selection is cleared as well as every key's check.
        m_selected = -1;
    }
    Repaint();
}

void KeyboardCtrl::ResetAllItemsColor(std::uint32_t colour) {
    {
        std::lock_guard guard(m_keysLock);
        for (auto& key : m_keys) {
            key->colour = colour;
        }
    }
    Repaint();
}

void KeyboardCtrl::SetKeyCheck(std::uint32_t keyValue, int checked) {
    // Setters by key value change only the first matching key and do not repaint; an unknown value
    // changes nothing.
    std::lock_guard guard(m_keysLock);
    for (auto& key : m_keys) {
        if (key->keyValue == keyValue) {
            key->checked = checked;
            return;
        }
    }
}

void KeyboardCtrl::SetKeyColor(std::uint32_t keyValue, std::uint32_t colour) {
    std::lock_guard guard(m_keysLock);
    for (auto& key : m_keys) {
        if (key->keyValue == keyValue) {
            key->colour = colour;
            return;
        }
    }
}

std::uint32_t KeyboardCtrl::GetKeyColor(std::uint32_t keyValue) const {
    std::lock_guard guard(m_keysLock);
    for (const auto& key : m_keys) {
        if (key->keyValue == keyValue) {
            return key->colour;
        }
    }
    // An unknown key value gives 0, which is also a valid colour.
    return 0;
}

void KeyboardCtrl::SetKeyColors(std::span<const KeyColorValue> colours) {
    {
        // Each entry is a linear search by key value; the view repaints once, after all of them.
        std::lock_guard guard(m_keysLock);
        for (const KeyColorValue& c : colours) {
            SetKeyColor(c.keyValue, c.colour);
        }
    }
    Repaint();
}

std::vector<KeyColorValue> KeyboardCtrl::GetKeyColors() const {
    std::lock_guard guard(m_keysLock);
    std::vector<KeyColorValue> out;
    out.reserve(m_keys.size());
    for (const auto& key : m_keys) {
        out.push_back({key->keyValue, key->colour});
    }
    return out;
}

void KeyboardCtrl::SetKeyDesc(std::uint32_t keyValue, const std::wstring& text) {
    std::lock_guard guard(m_keysLock);
    for (auto& key : m_keys) {
        if (key->keyValue == keyValue) {
            // The label and the description both take the text.
            key->label = key->desc = text;
            return;
        }
    }
}

void KeyboardCtrl::SetTipKey(std::uint32_t keyValue, const std::wstring& title,
                             const std::wstring& text) {
    std::lock_guard guard(m_keysLock);
    for (auto& key : m_keys) {
        if (key->keyValue == keyValue) {
            key->tipTitle = title;
            key->tipText = text;
            return;
        }
    }
}

void KeyboardCtrl::ResetTipKey() {
    std::lock_guard guard(m_keysLock);
    for (auto& key : m_keys) {
        key->tipTitle.clear();
        key->tipText.clear();
    }
}

// Drawing.

void KeyboardCtrl::DrawControl(cairo_t* dc, const Rect&) {
    // Drawn straight into the window's picture: a preview frame or a colour
    // change redraws the whole view anyway, so a cache of it would only add
    // a copy per frame and a picture of the view's size.
    cairo_save(dc);
    // Everything but the band is clipped to the control, and antialiasing applies to the outlines
    // and text.
    cairo_rectangle(dc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    cairo_clip(dc);
    cairo_set_antialias(dc, CAIRO_ANTIALIAS_GOOD);
    if (m_mode == kModeBlocks) {
        DrawBlocks(dc);
    } else if (m_mode >= kModeSelect && m_mode <= kModeMusic && m_picture) {
        MRender::DrawImage(
            dc, m_picture.get(),
            {m_rect.left + m_offsetX, m_rect.top + m_offsetY,
             m_rect.left + m_offsetX + m_pictureWidth, m_rect.top + m_offsetY + m_pictureHeight},
            0, 0, GetImageSize(m_picture.get()).cx, GetImageSize(m_picture.get()).cy);
        DrawKeys(dc);
    }
    cairo_restore(dc);
    // The band is drawn after the clip is restored.
    if (m_mode == kModeSelect && m_bandActive) {
        DrawBand(dc);
    }
}

void KeyboardCtrl::DrawKeys(cairo_t* cr) {
    std::lock_guard guard(m_keysLock);
    // Frame f starts at byte f × key count; haveFrame checks that the whole frame lies inside the
    // data.
    const size_t frameBase = static_cast<size_t>(m_currentFrame) * m_keys.size();
    const bool haveFrame = m_frameCount > 0 && frameBase + m_keys.size() <= m_frameData.size();
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const KEY_INFO& key = *m_keys[i];
        const int index = static_cast<int>(i);
        switch (m_mode) {
        case kModeSelect:
            // Select mode outlines only checked, hovered or selected keys.
            if (key.checked || index == m_hover || index == m_selected) {
                DeviceDraw::KeyOutline(cr, DrawRect(key), kSelectOutline);
            }
            break;
        case kModePreview: {
            // The key's frame byte is the outline's alpha; without a frame the outline is fully
            // opaque.
            const std::uint32_t alpha = haveFrame ? m_frameData[frameBase + i] : 0xFF;
            DeviceDraw::KeyOutline(cr, DrawRect(key), (alpha << 24) | 0x0000FFFF);
            break;
        }
        default:
            // Other picture modes outline each key in its own colour, made opaque.
            DeviceDraw::KeyOutline(cr, DrawRect(key), DeviceDraw::Opaque(key.colour));
            break;
        }
    }
}

void KeyboardCtrl::DrawBlocks(cairo_t* cr) {
    std::lock_guard guard(m_keysLock);
    // The font size is the label size times m_scale, truncated.
    const MFont font{L"", static_cast<int>(kLabelPixels * m_scale), m_fontStyle};
    constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    auto label = [&](const Rect& r, const std::wstring& text) {
        // Each label is drawn twice: a grey copy one pixel down and right as a shadow, then white
        // on top.
        MRender::DrawTextW(cr, r.Offset(1, 1), text, kTextShadow, font, kCentred);
        MRender::DrawTextW(cr, r, text, kTextWhite, font, kCentred);
    };
    for (const auto& keyPtr : m_keys) {
        const KEY_INFO& key = *keyPtr;
        const Rect r = DrawRect(key);
        // The block is filled one pixel in from each edge, leaving a gap between neighbouring
        // keys.
        MRender::DrawColor(cr, r.Inflate(-1, -1), kBlockFill);
        if (!key.icon) {
            label(r, key.label);
            continue;
        }
        Rect iconAt;
        // With a label, the label sits above the last 20 pixels and the icon starts at the top of
        // that band, centred across. A key with top 0 and bottom 60 has its label in 0 to 40 and
        // its icon from 40.
        if (!key.label.empty()) {
            label({r.left, r.top, r.right, r.bottom - kIconBand}, key.label);
            const int left = r.left + r.Width() / 2 - key.iconWidth / 2;
            iconAt = {left, r.bottom - kIconBand, left + key.iconWidth,
                      r.bottom - kIconBand + key.iconHeight};
        } else {
            // Without a label the icon is centred both ways.
            const int left = r.left + (r.Width() - key.iconWidth) / 2;
            const int top = r.top + (r.Height() - key.iconHeight) / 2;
            iconAt = {left, top, left + key.iconWidth, top + key.iconHeight};
        }
        MRender::DrawImage(cr, key.icon.get(), iconAt, 0, 0, key.iconWidth, key.iconHeight);
    }
}

void KeyboardCtrl::DrawBand(cairo_t* dc) const {
    // The band is normalised from its two corners, so dragging up or left gives the same
    // rectangle.
    const double x = std::min(m_bandStart.x, m_bandPoint.x);
    const double y = std::min(m_bandStart.y, m_bandPoint.y);
    const double w = std::abs(m_bandStart.x - m_bandPoint.x);
    const double h = std::abs(m_bandStart.y - m_bandPoint.y);
    static const double kDots[] = {2.0, 2.0};
    cairo_save(dc);
    // Dashes of 2 pixels on, 2 off.
    cairo_set_dash(dc, kDots, 2, 0);
    cairo_set_line_width(dc, 2);
    MRender::SetSourceArgb(dc, kBandPen);
    cairo_rectangle(dc, x, y, w, h);
    cairo_stroke(dc);
    cairo_restore(dc);
}

} // namespace VellumUI

/*
 * Implements three pickers, each drawing into the control's memory picture and reporting picks
 * through SendMessageW. MPalette keeps its colour as hue, saturation and value doubles. A press
 * picks whether the field or the bar is dragged, and PickAt turns each pointer position into those
 * components. It notifies only when the resulting 0x00BBGGRR colour changes. CColorSelect splits
 * the width into equal cells, one per preset swatch, and DPIControl checks a cell on a click
 * inside it, unchecking its group's other cells among its siblings.
 */
#include "toolkit/device/Pickers.h"

#include "toolkit/controls/ControlState.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/device/DeviceDraw.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace VellumUI {

namespace {

constexpr double kFullCircle = 360.0;
constexpr double kSector = 60.0;
constexpr std::uint32_t kMarker = 0xFFFFFFFF;
constexpr std::uint32_t kMarkerShadow = 0xFF404040;
constexpr int kThumbRing = 10;

// Clamps to 0 … 1 before scaling and rounds, so 0.5 becomes lround(127.5) = 128.
std::uint32_t Byte(double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Hue in degrees, saturation and value 0 … 1, to 0x00BBGGRR.
std::uint32_t HsvToColorref(double hue, double s, double v) {
    // Wraps any hue, negative included, into 0 … 360 before dividing by 60: −30 gives 330 and h =
    // 5.5.
    const double h = std::fmod(std::fmod(hue, kFullCircle) + kFullCircle, kFullCircle) / kSector;
    // The modulo keeps the row index within the six-row table below.
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // One row per 60° sector giving red, green and blue; hue 90 at full s and v gives h = 1.5,
    // sector 1, f = 0.5, row {q, v, p} = {0.5, 1, 0}, hence 0x00FF80.
    const double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return Byte(rgb[sector][0]) | (Byte(rgb[sector][1]) << 8) | (Byte(rgb[sector][2]) << 16);
}

// Value is the largest channel and saturation the spread over it. A grey or black colour has no
// spread and gets hue 0.
void ColorrefToHsv(std::uint32_t c, double& hue, double& s, double& v) {
    const double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0,
                 b = ((c >> 16) & 0xFF) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    v = hi;
    s = hi > 0 ? d / hi : 0;
    if (d <= 0) {
        hue = 0;
    } else if (hi == r) {
        // Adding 6 before fmod keeps the hue non-negative when blue exceeds green: r = 1, g = 0, b
        // = 0.5 gives (−0.5 + 6) × 60 = 330.
        hue = kSector * std::fmod((g - b) / d + 6, 6);
    } else if (hi == g) {
        hue = kSector * ((b - r) / d + 2);
    } else {
        hue = kSector * ((r - g) / d + 4);
    }
}

// A fraction of a span of n pixels: 0 at the first, 1 at the last.
double Fraction(int offset, int n) {
    // A span of one pixel or none gives 0, and positions outside the span clamp: offset 180 in a
    // 361-pixel field is 0.5, hue 180.
    return n > 1 ? std::clamp(static_cast<double>(offset) / (n - 1), 0.0, 1.0) : 0.0;
}

} // namespace

// MPalette.

void MPalette::SetControlRect(const Rect& rect) {
    MControlFont::SetControlRect(rect);
    // Until SetPalletHeight is called the field follows the control's height, e.g. 100 − 14 − 6 =
    // 80, never below 1.
    if (!m_heightSet) {
        m_palletHeight = std::max(1, rect.Height() - kDefaultBarHeight - kBarGap);
    }
}

void MPalette::SetPalletHeight(int height) {
    // Clamped to the current control height. Once set, later SetControlRect calls no longer
    // recompute it.
    m_palletHeight = std::clamp(height, 1, std::max(1, m_rect.Height()));
    m_heightSet = true;
    UpdateControl(true);
}

Rect MPalette::GetFieldRect() const {
    return {m_rect.left, m_rect.top, m_rect.right, m_rect.top + m_palletHeight};
}

Rect MPalette::GetBarRect() const {
    // The bar's top is clamped to the bottom so a field filling the control leaves an empty bar
    // rather than an inverted one.
    return {m_rect.left, std::min(m_rect.bottom, m_rect.top + m_palletHeight + kBarGap),
            m_rect.right, m_rect.bottom};
}

bool MPalette::SetThumbImage(const std::wstring& file) {
    const std::wstring path = Manager::GetSkinPath(file);
    // With an empty resolved path no image is loaded, and DrawControl draws the ring marker
    // instead.
    m_thumb = path.empty() ? nullptr : MRender::LoadImageFromFile(path);
    UpdateControl(true);
    return m_thumb != nullptr;
}

void MPalette::SetSelectColor(std::uint32_t colorref) {
    // A grey colour resets the hue to 0, so the field thumb jumps to the left edge.
    ColorrefToHsv(colorref, m_hue, m_saturation, m_value);
    UpdateControl(true);
}

std::uint32_t MPalette::GetSelectColor() const {
    return HsvToColorref(m_hue, m_saturation, m_value);
}

void MPalette::PickAt(Point p) {
    // Compared as a whole colour: with saturation or value at 0, moving in the field changes no
    // pixel of the result and sends nothing.
    const std::uint32_t before = GetSelectColor();
    if (m_drag == Drag::Field) {
        const Rect f = GetFieldRect();
        m_hue = Fraction(p.x - f.left, f.Width()) * kFullCircle;
        // The top of the field is full saturation and the bottom none.
        m_saturation = 1.0 - Fraction(p.y - f.top, f.Height());
    } else if (m_drag == Drag::Bar) {
        const Rect b = GetBarRect();
        m_value = Fraction(p.x - b.left, b.Width());
    }
    // Repaints even when the colour is unchanged, since the thumb may still move (hue at zero
    // saturation).
    UpdateControl(true);
    if (GetSelectColor() != before) {
        SendMessageW(kNotifyColourPicked, 0, static_cast<LPARAM>(GetSelectColor()));
    }
}

bool MPalette::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    // The field is tested first; a press in the gap or outside both starts no drag and is not
    // claimed.
    m_drag = GetFieldRect().Contains(p) ? Drag::Field
             : GetBarRect().Contains(p) ? Drag::Bar
                                        : Drag::None;
    if (m_drag != Drag::None) {
        PickAt(p);
        return true;
    }
    return false;
}

bool MPalette::OnControlMouseMove(WPARAM, Point p) {
    // A drag set by the press lasts until the button comes up, so the pointer may leave its part
    // and the values pin at the edges.
    if (m_drag == Drag::None) {
        return false;
    }
    PickAt(p); // clamped to the field or the bar
    return true;
}

bool MPalette::OnControlLButtonUp(WPARAM, Point) {
    // Ends any drag; the release itself is never claimed.
    m_drag = Drag::None;
    return false;
}

void MPalette::DrawControl(cairo_t* dc, const Rect&) {
    // The memory picture is redrawn only when GetUpdate is false; DrawMemDC copies it in either
    // case.
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            const Rect f = GetFieldRect(), b = GetBarRect();
            // The field surface is at full value and doesn't depend on the chosen colour, so it is
            // rebuilt only when missing or resized.
            if (!m_field || m_field.Width() != f.Width() || m_field.Height() != f.Height()) {
                m_field = Surface::CreateARGB32(f.Width(), f.Height());
                if (m_field) {
                    // Cairo requires a flush before writing an image surface's data directly and
                    // mark_dirty afterwards.
                    cairo_surface_flush(m_field.Get());
                    unsigned char* data = cairo_image_surface_get_data(m_field.Get());
                    const int stride = cairo_image_surface_get_stride(m_field.Get());
                    for (int y = 0; y < f.Height(); ++y) {
                        for (int x = 0; x < f.Width(); ++x) {
                            const std::uint32_t c =
                                HsvToColorref(Fraction(x, f.Width()) * kFullCircle,
                                              1.0 - Fraction(y, f.Height()), 1.0);
                            const std::uint32_t argb = DeviceDraw::Opaque(c);
                            // Rows are addressed by the surface's stride, which may exceed four
                            // bytes per pixel times the width.
                            std::memcpy(data + y * stride + x * 4, &argb, 4);
                        }
                    }
                    cairo_surface_mark_dirty(m_field.Get());
                }
            }
            if (m_field) {
                MRender::DrawImage(cr, m_field.Get(), f, 0, 0, f.Width(), f.Height());
            }
            // The bar runs from black to the field's colour at full value.
            MRender::DrawGradient(cr, b, 0xFF000000,
                                  DeviceDraw::Opaque(HsvToColorref(m_hue, m_saturation, 1.0)),
                                  false);
            // The inverse of PickAt's mapping: hue 180 in a 361-pixel field lands 180 pixels in.
            // Hue 360 from the right edge stands there too, though its colour equals hue 0.
            const int fx =
                f.left +
                static_cast<int>(std::lround(m_hue / kFullCircle * std::max(0, f.Width() - 1)));
            const int fy =
                f.top +
                static_cast<int>(std::lround((1.0 - m_saturation) * std::max(0, f.Height() - 1)));
            // The thumb image is centred on the point; without one a ring of kThumbRing pixels is
            // drawn.
            if (m_thumb) {
                const int w = GetImageSize(m_thumb.get()).cx;
                const int h = GetImageSize(m_thumb.get()).cy;
                MRender::DrawImage(cr, m_thumb.get(),
                                   {fx - w / 2, fy - h / 2, fx - w / 2 + w, fy - h / 2 + h}, 0, 0,
                                   w, h);
            } else {
                DeviceDraw::Ellipse(cr, fx - kThumbRing / 2, fy - kThumbRing / 2, kThumbRing,
                                    kThumbRing, kMarker, false);
            }
            const int bx =
                b.left + static_cast<int>(std::lround(m_value * std::max(0, b.Width() - 1)));
            // A three-pixel line under a one-pixel line so the marker stays visible over both dark
            // and bright parts of the bar.
            MRender::DrawLine(cr, {bx, b.top}, {bx, b.bottom}, kMarkerShadow, 3);
            MRender::DrawLine(cr, {bx, b.top}, {bx, b.bottom}, kMarker, 1);
        }
    }
    DrawMemDC(dc);
}

// CColorSelect.

Rect CColorSelect::GetSwatchRect(int index) const {
    if (index < 0 || index >= kSwatchCount) {
        return {};
    }
    // Integer division leaves slack at the right: 100 pixels give cells of 12 and swatches 8 wide,
    // the last ending at left + 92; clicks in gaps hit nothing.
    const int cell = m_rect.Width() / kSwatchCount;
    const int left = m_rect.left + index * cell;
    return {left, m_rect.top, left + cell - kGap, m_rect.bottom};
}

bool CColorSelect::SetColorIndex(int index) {
    if (index < 0 || index >= kSwatchCount) {
        return false;
    }
    m_index = index;
    m_colour = t_preset_colours[static_cast<size_t>(index)];
    UpdateControl(true);
    return true;
}

void CColorSelect::SetSelectColor(std::uint32_t colorref) {
    // The top byte is dropped before matching the presets; a colour not among them keeps its value
    // with index −1 and no outline.
    m_colour = colorref & 0xFFFFFF;
    const auto at = std::find(t_preset_colours.begin(), t_preset_colours.end(), m_colour);
    m_index = at == t_preset_colours.end() ? -1 : static_cast<int>(at - t_preset_colours.begin());
    UpdateControl(true);
}

bool CColorSelect::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    for (int i = 0; i < kSwatchCount; ++i) {
        if (GetSwatchRect(i).Contains(p)) {
            SetColorIndex(i);
            // Sent on every swatch click, even when that swatch was already selected.
            SendMessageW(kNotifyColourPicked, 0, static_cast<LPARAM>(m_colour));
            return true;
        }
    }
    return false;
}

void CColorSelect::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            for (int i = 0; i < kSwatchCount; ++i) {
                const Rect r = GetSwatchRect(i);
                // Each swatch is inset by 2 pixels, leaving room for the selected one's outline
                // inset by 1.
                MRender::DrawColor(cr, r.Inflate(-2, -2),
                                   DeviceDraw::Opaque(t_preset_colours[static_cast<size_t>(i)]));
                if (i == m_index) {
                    DeviceDraw::KeyOutline(cr, r.Inflate(-1, -1), kMarker);
                }
            }
        }
    }
    DrawMemDC(dc);
}

// DPIControl.

void DPIControl::SetColor(std::uint32_t colorref) {
    m_colour = colorref;
    UpdateControl(true);
}

void DPIControl::SetDPIValue(int value) {
    m_value = value;
    UpdateControl(true);
}

void DPIControl::SetCheck(bool check) {
    if (check) {
        // Only checking reaches the group; unchecking touches this cell alone.
        ResetGroupCheck();
    }
    if (check != m_check) {
        m_check = check;
        UpdateControl(true);
    }
}

void DPIControl::ResetGroupCheck() {
    std::vector<MControl*> siblings;
    // Siblings are the parent control's children, or the manager's controls when the parent isn't
    // a control. Cells elsewhere are not reached, and cells whose group names are both empty count
    // as one group.
    if (auto* parent = dynamic_cast<MControl*>(m_parent)) {
        siblings = parent->GetControls();
    } else if (m_manager) {
        siblings = m_manager->GetControls();
    }
    for (MControl* c : siblings) {
        auto* cell = dynamic_cast<DPIControl*>(c);
        if (cell && cell != this && cell->m_group == m_group && cell->m_check) {
            // The other cells are changed directly and repainted; none of them sends a
            // notification.
            cell->m_check = false;
            cell->UpdateControl(true);
        }
    }
}

bool DPIControl::OnControlLButtonDown(WPARAM, Point p) {
    // Only an enabled cell takes a press, and only inside its rect.
    m_pressed = m_enabled && m_rect.Contains(p);
    return m_pressed;
}

bool DPIControl::OnControlLButtonUp(WPARAM, Point p) {
    // A click needs the release inside the rect after such a press; dragging out cancels it.
    // Clicking an already checked cell still notifies.
    const bool click = m_pressed && m_rect.Contains(p);
    m_pressed = false;
    if (click) {
        SetCheck(true);
        SendMessageW(kNotifyClick, 0, 0);
    }
    return click;
}

void DPIControl::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            // Strip frame 0 is the unchecked look and frame 1 the checked one, drawn only when the
            // strip holds that frame.
            const int cell = m_check ? 1 : 0;
            if (m_image && m_imageFrames > cell) {
                MRender::DrawImage(cr, m_image.get(), m_rect, cell * m_frameWidth, 0, m_frameWidth,
                                   m_frameHeight);
            }
            // The level's colour as a bar along the top, its value below.
            constexpr int kBar = 4;
            MRender::DrawColor(cr, {m_rect.left, m_rect.top, m_rect.right, m_rect.top + kBar},
                               DeviceDraw::Opaque(m_colour));
            MRender::DrawTextW(cr, {m_rect.left, m_rect.top + kBar, m_rect.right, m_rect.bottom},
                               std::to_wstring(m_value), m_enabled ? m_textColour : kDisabledText,
                               MFont{L"", m_fontPixels, m_fontStyle},
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (m_check) {
                DeviceDraw::KeyOutline(cr, m_rect.Inflate(-1, -1), DeviceDraw::Opaque(m_colour));
            }
        }
    }
    DrawMemDC(dc);
}

} // namespace VellumUI

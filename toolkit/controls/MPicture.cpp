/*
 * Loads pictures and paints them in several ways. MPicture holds one image strip and draws its
 * first frame in one of six layouts; every mode except the natural-size one renders into a memory
 * surface that is then copied out. CGifPicture decodes an animated file into a horizontal strip of
 * frames and steps a frame index from the timer or from the mouse entering and leaving.
 * CPhotoFrame paints its picture once per state cell and lays the matching cell of a four-cell
 * frame strip over it. CSliderPicture moves an offset one pixel per tick and draws two shifted
 * copies. MImageList keeps a mutex-guarded list of frame strips looked up by index or id.
 */
#include "toolkit/controls/MPicture.h"

#include "common/Utf.h"
#include "toolkit/core/PaintManager.h"

#include <algorithm>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace VellumUI {

namespace {

// Past this many frames an animation is cut (a broken or hostile file).
constexpr int kMaxAnimationFrames = 512;
// The frame count of the picture strips of CPhotoFrame.
constexpr int kPhotoFrameCells = 4;

// A null image measures 0, so frame-width arithmetic yields 0 and the draw paths that test for a
// positive size skip it.
int ImageWidth(const ImagePtr& image) {
    return image ? GetImageSize(image.get()).cx : 0;
}
int ImageHeight(const ImagePtr& image) {
    return image ? GetImageSize(image.get()).cy : 0;
}

// One decoded frame as a surface, through PNG so that the toolkit's one
// decoder makes every surface.
ImagePtr FrameSurface(GdkPixbuf* pixbuf) {
    // Returns null for a null pixbuf or a failed PNG encode; the encoded buffer is freed with
    // g_free after the load, whether or not the load succeeded.
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!pixbuf || !gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
        return nullptr;
    }
    ImagePtr image =
        MRender::LoadImageFromMemory({reinterpret_cast<const std::uint8_t*>(buffer), size});
    g_free(buffer);
    return image;
}

} // namespace

ImagePtr LoadAnimationStrip(const std::wstring& path, int& frames) {
    // Zeroed first so that every early return reports no frames; it is set only on full success.
    frames = 0;
    GError* error = nullptr;
    const std::string file = Common::WideToUtf8(path);
    GdkPixbufAnimation* animation = gdk_pixbuf_animation_new_from_file(file.c_str(), &error);
    // Only a null animation counts as failure, so a reported error is freed and otherwise ignored.
    if (error) {
        g_error_free(error);
    }
    if (!animation) {
        return nullptr;
    }
    std::vector<ImagePtr> cells;
    // A still image skips the walk and leaves cells empty, so the size check below returns null.
    if (!gdk_pixbuf_animation_is_static_image(animation)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GTimeVal time{0, 0};
        // The iterator starts at time zero, and the loop advances that time itself, so the frames
        // come out independent of the real clock.
        GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &time);
        // Walk one loop: frame after frame by each frame's own delay until
        // the first frame comes round again.
        GdkPixbuf* first = nullptr;
        // The walk ends at the frame cap, on a frame that fails to convert, on a negative delay,
        // or when the first frame's pixbuf comes round again.
        while (iter && static_cast<int>(cells.size()) < kMaxAnimationFrames) {
            GdkPixbuf* pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(iter);
            const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
            ImagePtr cell = FrameSurface(pixbuf);
            if (!cell) {
                break;
            }
            cells.push_back(std::move(cell));
            if (!first) {
                first = pixbuf;
            }
            // A negative delay means this frame never ends, so the frames gathered so far are kept
            // and the walk stops.
            if (delay < 0) {
                break;
            }
            // Delays are in milliseconds and g_time_val_add takes microseconds, so a 100 ms delay
            // adds 100000. A zero delay is raised to 1 ms so the time always moves forward.
            g_time_val_add(&time, static_cast<glong>(std::max(delay, 1)) * 1000);
            gdk_pixbuf_animation_iter_advance(iter, &time);
            // The decoder restarts its loop with the frame time wrapping to
            // the start; a frame time of zero means the loop is done.
            if (gdk_pixbuf_animation_iter_get_pixbuf(iter) == first && cells.size() > 1) {
                // The wrap is detected by pixbuf pointer identity with the first frame, not by
                // comparing pixels.
                break;
            }
        }
        if (iter) {
            g_object_unref(iter);
        }
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    g_object_unref(animation);
    // Fewer than two frames is treated like a still image: null is returned and frames stays 0.
    if (cells.size() < 2) {
        return nullptr;
    }
    // Every cell uses the first frame's size. For example, three 40×30 frames give a 120×30 strip,
    // with frame 2 drawn at x = 80.
    const int w = ImageWidth(cells[0]);
    const int h = ImageHeight(cells[0]);
    Surface strip = Surface::CreateARGB32(w * static_cast<int>(cells.size()), h);
    if (!strip) {
        return nullptr;
    }
    {
        // The braces end the context's lifetime before the strip surface is released into the
        // returned image.
        Context cr(strip.Get());
        for (size_t i = 0; i < cells.size(); ++i) {
            cairo_set_source_surface(cr.Get(), cells[i].get(), static_cast<double>(i) * w, 0);
            cairo_rectangle(cr.Get(), static_cast<double>(i) * w, 0, w, h);
            // Each frame fills only its own cell rectangle, with the source placed at that cell's
            // x offset.
            cairo_fill(cr.Get());
        }
    }
    frames = static_cast<int>(cells.size());
    return MakeImage(strip.Release());
}

// MPicture.

MPicture::MPicture() {
    m_imageFrames = 1;
}

// A null image still repaints and returns false. Frames is raised to at least 1 and splits the
// width evenly, so a 120-pixel strip with 3 frames gives 40-pixel frames.
bool MPicture::TakeLoaded(ImagePtr image, int frames) {
    if (!image) {
        UpdateControl(true);
        return false;
    }
    frames = std::max(1, frames);
    m_image = std::move(image);
    m_imageFrames = frames;
    m_frameWidth = ImageWidth(m_image) / frames;
    m_frameHeight = ImageHeight(m_image);
    UpdateControl(true);
    return true;
}

// The old image and size are cleared, and the path is stored, before the manager check. Without a
// manager the picture is left empty and false is returned.
bool MPicture::SetImage(const std::wstring& file, int frames) {
    m_image.reset();
    m_frameWidth = m_frameHeight = 0;
    m_imagePath = file;
    if (!m_manager) {
        return false;
    }
    return TakeLoaded(MRender::LoadImageFromFile(Manager::GetSkinPath(file)), frames);
}

// Same as the file overload, except that no path is recorded.
bool MPicture::SetImage(unsigned resourceId, const std::wstring& type, int frames) {
    m_image.reset();
    m_frameWidth = m_frameHeight = 0;
    if (!m_manager) {
        return false;
    }
    return TakeLoaded(MRender::LoadImageFromIDResource(resourceId, type, true), frames);
}

int MPicture::SetShowMode(int mode, int frameSize) {
    // The frame size counts only in SHOW_MODE_FRAME. In any other mode, a call with the same mode
    // and a new size returns 0 and does not store that size.
    if (mode == m_mode && (mode != SHOW_MODE_FRAME || frameSize == m_modeFrame)) {
        return 0;
    }
    m_mode = mode;
    m_modeFrame = frameSize;
    UpdateControl(true);
    return 1;
}

// Always switches to SHOW_MODE_MID and repaints, even when the margins are unchanged.
void MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
    m_midLeft = left;
    m_midTop = top;
    m_midRight = right;
    m_midBottom = bottom;
    m_mode = SHOW_MODE_MID;
    UpdateControl(true);
}

// Every mode except SHOW_MODE_CUSTOM takes its source from the first frame at (0, 0, fw, fh).
// Nothing is drawn without an image or with a zero frame size.
void MPicture::DrawPicture(cairo_t* cr, const Rect& at) {
    cairo_surface_t* image = m_image.get();
    const int fw = m_frameWidth, fh = m_frameHeight;
    if (!image || fw <= 0 || fh <= 0) {
        return;
    }
    switch (m_mode) {
    case SHOW_MODE_NORMAL: {
        const Point o =
            MRender::GetOriginPoint(at.Width(), at.Height(), fw, fh, m_hAlign, m_vAlign);
        MRender::DrawImage(cr, image,
                           {at.left + o.x, at.top + o.y, at.left + o.x + fw, at.top + o.y + fh}, 0,
                           0, fw, fh);
        break;
    }
    case SHOW_MODE_TILE:
        // The clip cuts the tiles that run past the right and bottom edges. For example, a
        // 100-wide area with 30-wide tiles draws at x offsets 0, 30, 60 and 90, and the last tile
        // shows only 10 pixels.
        cairo_save(cr);
        cairo_rectangle(cr, at.left, at.top, at.Width(), at.Height());
        cairo_clip(cr);
        for (int y = at.top; y < at.bottom; y += fh) {
            for (int x = at.left; x < at.right; x += fw) {
                MRender::DrawImage(cr, image, {x, y, x + fw, y + fh}, 0, 0, fw, fh);
            }
        }
        cairo_restore(cr);
        break;
    case SHOW_MODE_STRETCH:
        MRender::DrawImage(cr, image, at, 0, 0, fw, fh);
        break;
    case SHOW_MODE_FRAME:
        MRender::DrawImageFrame(cr, image, at, 0, 0, fw, fh, m_modeFrame);
        break;
    case SHOW_MODE_MID:
        MRender::DrawImageFrameMID(cr, image, at, 0, 0, fw, fh, m_midLeft, m_midTop, m_midRight,
                                   m_midBottom);
        break;
    case SHOW_MODE_CUSTOM:
        // The source is m_custom rather than the frame. The frame size still gates drawing through
        // the early return above.
        MRender::DrawImage(cr, image, at, m_custom.left, m_custom.top, m_custom.Width(),
                           m_custom.Height());
        break;
    default:
        break;
    }
}

void MPicture::DrawControl(cairo_t* dc, const Rect&) {
    // Natural-size mode draws straight to the target, clipped to the control, on every paint.
    // Every other mode goes through the memory surface.
    if (m_mode == SHOW_MODE_NORMAL) {
        // An image at its own size: drawing it again costs what copying a
        // cache of it would, so it keeps none (the window-sized background
        // picture would otherwise be held twice).
        cairo_save(dc);
        cairo_rectangle(dc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
        cairo_clip(dc);
        DrawPicture(dc, m_rect);
        cairo_restore(dc);
        return;
    }
    // The memory surface is redrawn only when GetUpdate() reports false; DrawMemDC copies it out
    // in both cases.
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            DrawPicture(cr, m_rect);
        }
    }
    DrawMemDC(dc);
}

// CGifPicture.

CGifPicture::CGifPicture() {
    m_runTimer = true;
}

// For an animated file, the caller's frames value is ignored and the decoded frame count is used
// instead. The frame index restarts at 0.
bool CGifPicture::SetImage(const std::wstring& file, int frames) {
    if (!m_manager) {
        return false;
    }
    int animationFrames = 0;
    ImagePtr strip = LoadAnimationStrip(Manager::GetSkinPath(file), animationFrames);
    if (!strip) {
        // A still image goes through the window's cache like any skin.
        m_animationFrames = 0;
        return MControlFont::SetImage(file, frames);
    }
    m_image = std::move(strip);
    m_animationFrames = animationFrames;
    m_imageFrames = animationFrames;
    // For example, an 8-frame strip 320 pixels wide gives 40-pixel frames.
    m_frameWidth = ImageWidth(m_image) / animationFrames;
    m_frameHeight = ImageHeight(m_image);
    m_imagePath = file;
    m_frame = 0;
    UpdateControl(true);
    return true;
}

int CGifPicture::SetRunState(bool run, int frame) {
    if (m_animationFrames <= 1) {
        return 0;
    }
    // The frame is kept within range, so frame 12 of an 8-frame image becomes 7. Zeroing m_ticks
    // makes the next advance a full kTicksPerFrame away.
    m_frame = std::clamp(frame, 0, m_animationFrames - 1);
    m_run = run;
    m_running = run;
    m_ticks = 0;
    UpdateControl(true);
    return 1;
}

void CGifPicture::OnControlTimer() {
    if (!m_run || !m_visible || m_animationFrames <= 1) {
        return;
    }
    // The first kTicksPerFrame − 1 ticks only count. The fifth tick moves one frame, and the
    // modulo wraps frame 7 back to 0 in an 8-frame image.
    if (++m_ticks < kTicksPerFrame) {
        return;
    }
    m_ticks = 0;
    m_frame = (m_frame + 1) % m_animationFrames;
    UpdateControl(true);
}

// When mouse activity is enabled, entering the control starts playback from frame 0 and leaving
// stops it at frame 0. This is skipped while the button is held.
bool CGifPicture::OnControlMouseMove(WPARAM, Point p) {
    if (!m_mouseActive || !m_enabled || m_pressed || m_animationFrames <= 1) {
        return false;
    }
    const bool inside = m_rect.Contains(p);
    // A move that doesn't cross the edge changes nothing and causes no repaint.
    if (inside == m_run.load()) {
        return inside;
    }
    m_frame = 0;
    m_run = inside;
    m_running = inside;
    m_ticks = 0;
    UpdateControl(false);
    return inside;
}

bool CGifPicture::OnControlLButtonDown(WPARAM, Point) {
    // Only the pressed flag is tracked, which pauses hover toggling; returning false leaves the
    // click unconsumed.
    m_pressed = true;
    return false;
}

bool CGifPicture::OnControlLButtonUp(WPARAM, Point) {
    m_pressed = false;
    return false;
}

void CGifPicture::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            // The index is read once, because the tick handler writes it. Still images always use
            // frame 0.
            const int frame = m_animationFrames > 1 ? m_frame.load() : 0;
            if (m_image && m_frameWidth > 0) {
                // The source x is frame × frame width, so frame 3 of 40-pixel frames starts at x =
                // 120.
                MRender::DrawImage(cr, m_image.get(), m_rect, frame * m_frameWidth, 0, m_frameWidth,
                                   m_frameHeight);
            }
        }
    }
    DrawMemDC(dc);
}

// CPhotoFrame.

bool CPhotoFrame::SetPhotoFrame(const std::wstring& file) {
    // Loaded straight from the skin folder. The control repaints even when loading fails, and in
    // that case it draws no overlay.
    m_frameImage = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    UpdateControl(true);
    return m_frameImage != nullptr;
}

void CPhotoFrame::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        // The memory surface holds one control-sized cell per state; DrawMemDC below picks the
        // cell for the current state, or the disabled cell when the control is disabled.
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width() * kStateCount, m_rect.Height())) {
            // The overlay strip always splits into kPhotoFrameCells cells. With a 200-pixel strip,
            // each cell is 50 pixels wide, and cell 2 reads from x = 100.
            const int fw = ImageWidth(m_frameImage) / kPhotoFrameCells;
            for (int cell = 0; cell < kStateCount; ++cell) {
                const Rect at = CellRect(m_rect, cell);
                DrawPicture(cr, at);
                if (m_frameImage && fw > 0) {
                    MRender::DrawImage(cr, m_frameImage.get(), at, cell * fw, 0, fw,
                                       ImageHeight(m_frameImage));
                }
            }
        }
    }
    DrawMemDC(dc, m_enabled ? m_state : kStateDisabled);
}

bool CPhotoFrame::OnControlMouseMove(WPARAM, Point p) {
    // While pressed, moves are ignored until the button comes up. The return is true only while
    // hovering.
    if (!m_enabled || m_state == kStatePressed) {
        return false;
    }
    const int state = m_rect.Contains(p) ? kStateHover : kStateNormal;
    if (state != m_state) {
        m_state = state;
        UpdateControl(false);
    }
    return state == kStateHover;
}

bool CPhotoFrame::OnControlLButtonDown(WPARAM, Point p) {
    if (!m_enabled || !m_rect.Contains(p)) {
        return false;
    }
    // The button-down notification goes out before the repaint request.
    m_state = kStatePressed;
    SendMessageW(kNotifyButtonDown, 0, 0);
    UpdateControl(false);
    return true;
}

bool CPhotoFrame::OnControlLButtonUp(WPARAM, Point p) {
    if (!m_enabled) {
        return false;
    }
    // A click needs both the press and the release inside the control. The state then falls back
    // to hover or normal according to where the pointer is.
    const bool click = m_state == kStatePressed && m_rect.Contains(p);
    m_state = m_rect.Contains(p) ? kStateHover : kStateNormal;
    UpdateControl(false);
    if (click) {
        SendMessageW(kNotifyClick, 0, 0);
    }
    return click;
}

// CSliderPicture.

CSliderPicture::CSliderPicture() {
    m_runTimer = true;
}

void CSliderPicture::SetRun(bool on, int mode) {
    // The offset restarts at 0 on every call, whether starting or stopping.
    m_slideMode = mode;
    m_offset = 0;
    m_slide = on;
    m_running = on;
    UpdateControl(true);
}

void CSliderPicture::OnControlTimer() {
    if (!m_slide || !m_visible) {
        return;
    }
    // LEFT and RIGHT wrap the offset at the image frame's width, UP and DOWN at its height. For
    // example, a 100-pixel frame cycles the offset through 0 to 99.
    const bool horizontal = m_slideMode == SLIDER_LEFT || m_slideMode == SLIDER_RIGHT;
    const int span = horizontal ? m_frameWidth : m_frameHeight;
    if (span <= 0) {
        return;
    }
    m_offset = (m_offset + 1) % span;
    UpdateControl(true);
}

void CSliderPicture::DrawControl(cairo_t* dc, const Rect&) {
    if (!GetUpdate()) {
        if (cairo_t* cr = UpdateMemDC(dc, m_rect.Width(), m_rect.Height())) {
            const int offset = m_offset.load();
            // LEFT and UP move the image toward negative coordinates.
            const int sign = (m_slideMode == SLIDER_LEFT || m_slideMode == SLIDER_UP) ? -1 : 1;
            const bool horizontal = m_slideMode == SLIDER_LEFT || m_slideMode == SLIDER_RIGHT;
            const int span = horizontal ? m_rect.Width() : m_rect.Height();
            cairo_save(cr);
            cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
            cairo_clip(cr);
            // The image and its copy one span behind it, so the slide wraps.
            for (int copy : {0, -1}) {
                // For example, LEFT with offset 30 and a rect width of 200 gives d = −30 for the
                // image and +170 for its copy. RIGHT gives +30 and −170.
                const int d = sign * offset + copy * sign * span;
                const Rect at =
                    horizontal ? Rect{m_rect.left + d, m_rect.top, m_rect.right + d, m_rect.bottom}
                               : Rect{m_rect.left, m_rect.top + d, m_rect.right, m_rect.bottom + d};
                DrawPicture(cr, at);
            }
            cairo_restore(cr);
        }
    }
    DrawMemDC(dc);
}

// MImageList.

int MImageList::AddImage(const std::wstring& path, int id, int frames) {
    // An index of −1 appends.
    return InsertImage(-1, path, id, frames);
}

// The index must be −1 or an existing slot 0 … count−1, so inserting at count itself is rejected.
// The path is loaded as given, not resolved through the skin folder, and the lock is held during
// the load.
int MImageList::InsertImage(int index, const std::wstring& path, int id, int frames) {
    if (path.empty()) {
        return -1;
    }
    std::lock_guard guard(m_lock);
    const int count = static_cast<int>(m_entries.size());
    if (index < -1 || index > count - 1) {
        return -1;
    }
    _M_IAMGELIST entry;
    entry.image = MRender::LoadImageFromFile(path);
    if (!entry.image) {
        return -1;
    }
    // For example, frames 4 on a 160-pixel image gives 40-pixel cells.
    entry.frames = std::max(1, frames);
    entry.frameWidth = ImageWidth(entry.image) / entry.frames;
    entry.frameHeight = ImageHeight(entry.image);
    entry.id = id;
    entry.path = path;
    if (index == -1) {
        m_entries.push_back(std::move(entry));
        // Count was taken before the push, so it is the new entry's index.
        return count;
    }
    m_entries.insert(m_entries.begin() + index, std::move(entry));
    return index;
}

void MImageList::DrawItemIcon(cairo_t* cr, const Rect& rect, int index) const {
    DrawItemIcon(cr, rect, index, 0);
}

void MImageList::DrawItemIcon(cairo_t* cr, const Rect& rect, int index, int frame) const {
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return;
    }
    const _M_IAMGELIST& e = m_entries[static_cast<size_t>(index)];
    // The frame is kept within the entry, so frame 9 of a 4-frame entry draws frame 3.
    frame = std::clamp(frame, 0, e.frames - 1);
    MRender::DrawImage(cr, e.image.get(), rect, frame * e.frameWidth, 0, e.frameWidth,
                       e.frameHeight);
}

void MImageList::SetDrawImgSize(int width, int height) {
    std::lock_guard guard(m_lock);
    // Only stored and returned by GetIconSize; DrawItemIcon draws into the rect it is given.
    m_drawSize = {width, height};
}

Size MImageList::GetIconSize() const {
    std::lock_guard guard(m_lock);
    return m_drawSize;
}

std::optional<_M_IAMGELIST> MImageList::GetItemImageData(int index) const {
    std::lock_guard guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return std::nullopt;
    }
    // The entry is returned as a copy made under the lock.
    return m_entries[static_cast<size_t>(index)];
}

// When several entries share an id, the earliest one wins.
std::optional<_M_IAMGELIST> MImageList::GetImageDataByID(int id) const {
    std::lock_guard guard(m_lock);
    for (const auto& e : m_entries) {
        if (e.id == id) {
            return e;
        }
    }
    return std::nullopt;
}

std::wstring MImageList::GetImagePath(int index) const {
    // The lock is taken inside GetItemImageData only; std::mutex isn't recursive, so locking here
    // as well would deadlock.
    auto entry = GetItemImageData(index);
    return entry ? entry->path : std::wstring{};
}

std::wstring MImageList::GetImagePathByID(int id) const {
    auto entry = GetImageDataByID(id);
    return entry ? entry->path : std::wstring{};
}

int MImageList::GetImageCount() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_entries.size());
}

void MImageList::DelAllImages() {
    std::lock_guard guard(m_lock);
    m_entries.clear();
}

} // namespace VellumUI

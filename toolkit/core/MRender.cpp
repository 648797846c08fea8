/*
 * Draws with cairo and Pango, and loads skin pictures through gdk-pixbuf into premultiplied ARGB32
 * cairo surfaces. Two caches sit behind the drawing calls. Stretched pieces of an image are stored
 * as user data on that image and die with it. Shaped text layouts are kept per thread in a
 * least-recently-used list, so repeated cache rebuilds of the same control skip stretching and
 * shaping. Decoded files are shared through a process-wide table of weak references keyed by path,
 * size and write time. Colours are straight ARGB words.
 */
#include "toolkit/core/MRender.h"

#include "common/Utf.h"
#include "toolkit/core/ArtScale.h"
#include "toolkit/core/IconFile.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/Resources.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <pango/pangocairo.h>
#include <tuple>
#include <unordered_map>

namespace VellumUI {

namespace {

// Stretched pieces of a skin image, kept with the image: a control's cache
// is rebuilt with the same pieces at the same sizes over and over, and
// stretching is the dearest step of drawing. Bounded in count and size;
// freed with the image.
struct StretchedPieces {
    // Source rect, destination size and scale.
    using Key = std::tuple<int, int, int, int, int, int, int>;
    // Every caller drawing this image shares the map, so lookups and inserts go through this lock.
    std::mutex lock;
    std::map<Key, Surface> pieces;
};
// Only the address of this object matters: cairo tells user-data entries apart by key address, so
// this one static key names the piece cache on every image.
const cairo_user_data_key_t kStretchedPiecesKey{};
// When a 65th distinct piece is needed, the whole map is cleared rather than one entry evicted, so
// an image never holds more than 64 pieces.
constexpr size_t kMaxStretchedPieces = 64;
// Destinations larger than 512 × 512 (262144 pixels) are stretched on every draw instead, which
// bounds each cached surface.
constexpr int kMaxStretchedPieceArea = 512 * 512;

// Leaves `cr` clipped to dest, moved to its corner and scaled by dest/src, with the part as a
// padded source. It paints nothing, so the caller paints and must wrap the call in save/restore.
// Example: src 10×20 to dest 300×20 scales x by 30 and y by 1.
void StretchInto(cairo_t* cr, cairo_surface_t* part, const Rect& dest, const Rect& src) {
    cairo_rectangle(cr, dest.left, dest.top, dest.Width(), dest.Height());
    cairo_clip(cr);
    cairo_translate(cr, dest.left, dest.top);
    cairo_scale(cr, static_cast<double>(dest.Width()) / src.Width(),
                static_cast<double>(dest.Height()) / src.Height());
    cairo_set_source_surface(cr, part, 0, 0);
    // Stretched edges must not fade into transparency outside the cell.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
}

// Only a whole-pixel move keeps a piece drawn elsewhere the same.
bool IsWholePixelMove(cairo_t* cr) {
    // Any scale, rotation or fractional offset would put a cached piece on different device pixels
    // than a fresh stretch, so such contexts bypass the cache. Example: x0 = 12.5 returns false.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.xx == 1.0 && m.yy == 1.0 && m.xy == 0.0 && m.yx == 0.0 && m.x0 == std::floor(m.x0) &&
           m.y0 == std::floor(m.y0);
}

// `src` of `image` stretched to width × height, made on first use.
// The piece holds the pixels of a target at `scale`.
cairo_surface_t* StretchedPiece(cairo_surface_t* image, cairo_surface_t* part, const Rect& src,
                                int width, int height, int scale) {
    // The cache is made lazily, on the first cached stretch of this image.
    auto* cache =
        static_cast<StretchedPieces*>(cairo_surface_get_user_data(image, &kStretchedPiecesKey));
    if (!cache) {
        auto owned = std::make_unique<StretchedPieces>();
        // The image owns it from here and deletes it when it is freed.
        if (cairo_surface_set_user_data(image, &kStretchedPiecesKey, owned.get(), [](void* p) {
                delete static_cast<StretchedPieces*>(p);
            }) != CAIRO_STATUS_SUCCESS) {
            // If cairo refuses the user data, `owned` still holds the cache and frees it here; the
            // caller then stretches directly.
            return nullptr;
        }
        cache = owned.release();
    }
    std::lock_guard guard(cache->lock);
    // The key holds the source's width and height rather than its right and bottom. The target
    // scale is part of the key because the piece stores device pixels.
    const StretchedPieces::Key key{src.left, src.top, src.Width(), src.Height(),
                                   width,    height,  scale};
    if (auto it = cache->pieces.find(key); it != cache->pieces.end()) {
        return it->second.Get();
    }
    if (cache->pieces.size() >= kMaxStretchedPieces) {
        cache->pieces.clear();
    }
    // Made at `scale`, so on a 2× target the piece has twice the pixels of its logical size and is
    // not enlarged again when painted.
    Surface piece = Surface::CreateARGB32(width, height, scale);
    if (!piece) {
        return nullptr;
    }
    {
        // The inner scope ends the context before the flush, so all drawing into the piece is
        // finished when it is stored.
        Context c(piece.Get());
        StretchInto(c.Get(), part, {0, 0, width, height}, src);
        cairo_paint(c.Get());
    }
    cairo_surface_flush(piece.Get());
    // The map takes ownership. The returned pointer stays valid until the map is cleared or the
    // image is freed.
    return (cache->pieces[key] = std::move(piece)).Get();
}

// Turns decoded pixels (RGB or RGBA, straight alpha) into a premultiplied
// ARGB32 surface.
ImagePtr SurfaceFromPixbuf(GdkPixbuf* pixbuf) {
    // A null pixbuf, as from a failed decode, gives null, so callers pass decoder results straight
    // in.
    if (!pixbuf) {
        return nullptr;
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // Only 8-bit samples with 3 or 4 channels are converted; the loop reads one byte per channel
    // and takes s[3] as alpha.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4)) {
        return nullptr;
    }
    Surface surface = Surface::CreateARGB32(width, height);
    if (!surface) {
        return nullptr;
    }
    // Flushed before the pixel memory is written directly and marked dirty afterwards, as cairo
    // requires for writes from outside.
    cairo_surface_flush(surface.Get());
    const int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    unsigned char* dst = cairo_image_surface_get_data(surface.Get());
    const int dstStride = cairo_image_surface_get_stride(surface.Get());
    for (int y = 0; y < height; ++y) {
        // Rows are addressed by each buffer's own stride, since either may be padded beyond width
        // × channels or width × 4.
        const guchar* s = src + static_cast<size_t>(y) * srcStride;
        auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
        for (int x = 0; x < width; ++x, s += channels) {
            const unsigned a = alpha ? s[3] : 255;
            // Each colour is premultiplied with rounding: red 200 at alpha 128 gives (200·128 +
            // 127) / 255 = 100. Without alpha, every pixel is opaque and the colours pass
            // unchanged.
            const unsigned r = (s[0] * a + 127) / 255;
            const unsigned g = (s[1] * a + 127) / 255;
            const unsigned b = (s[2] * a + 127) / 255;
            // ARGB32 is a native-endian 32-bit word, so writing whole words puts the channels
            // where cairo expects them on any byte order.
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface.Get());
    return MakeImage(surface.Release());
}

// Returns a new layout that the caller must unref. An empty face falls back to Sans, and the size
// is in absolute pixels, never below 1.
PangoLayout* MakeLayout(cairo_t* cr, const MFont& font, const std::wstring& text, unsigned format,
                        int width) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    const std::string face =
        font.face.empty() ? std::string("Sans") : Common::WideToUtf8(font.face);
    pango_font_description_set_family(desc, face.c_str());
    pango_font_description_set_absolute_size(desc, std::max(1, font.pixels) * PANGO_SCALE);
    pango_font_description_set_weight(desc, (font.style & FontStyleBold) ? PANGO_WEIGHT_BOLD
                                                                         : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, (font.style & FontStyleItalic) ? PANGO_STYLE_ITALIC
                                                                          : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    // Underline is the only style applied as an attribute; bold and italic go through the font
    // description.
    if (font.style & FontStyleUnderline) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    const std::string utf8 = Common::WideToUtf8(text);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    // Word wrap wins when both wrap and ellipsis are asked for. With single-line, no width or
    // neither flag, the layout gets no width and keeps its natural size.
    if (width > 0 && (format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else if (width > 0 && (format & DT_END_ELLIPSIS)) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    // Single-paragraph mode keeps line breaks in the text from starting new lines.
    if (format & DT_SINGLELINE) {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
    return layout;
}

// Laid-out text kept between paints: a control's cache is rebuilt with the
// same captions over and over (a button draws its caption once for each of
// its state cells) and shaping is the dearest step of drawing text. Each
// thread keeps the layouts it drew last, keyed by what shapes them: font,
// text, format, width and the linear part of the transformation (a
// translation does not change the shapes).
struct LayoutKey {
    std::wstring face;
    int pixels = 0;
    int style = 0;
    std::wstring text;
    unsigned format = 0;
    int width = 0;
    // Only xx, yx, xy and yy are kept, so two draws that differ only by translation hit the same
    // entry.
    std::array<double, 4> matrix{};
    // A change of antialiasing or hinting on the target or the context gives a different hash, and
    // so a new layout.
    unsigned long fontOptions = 0;
    bool operator==(const LayoutKey&) const = default;
};

// The font options Pango lays text out with on `cr`: the target's, with
// those set on `cr` merged in.
unsigned long GetFontOptionsHash(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_t* set = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    cairo_get_font_options(cr, set);
    cairo_font_options_merge(options, set);
    const unsigned long hash = cairo_font_options_hash(options);
    cairo_font_options_destroy(set);
    cairo_font_options_destroy(options);
    return hash;
}

struct LayoutKeyHash {
    size_t operator()(const LayoutKey& k) const {
        // Combines every field that operator== compares, so equal keys always hash alike.
        size_t h = std::hash<std::wstring>()(k.text);
        const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        mix(std::hash<std::wstring>()(k.face));
        mix(static_cast<size_t>(k.pixels));
        mix(static_cast<size_t>(k.style));
        mix(k.format);
        mix(static_cast<size_t>(k.width));
        mix(k.fontOptions);
        for (double m : k.matrix) {
            mix(std::hash<double>()(m));
        }
        return h;
    }
};

struct LayoutRelease {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

// A layout with its logical extents, measured before the alignment was set.
struct ShapedText {
    std::unique_ptr<PangoLayout, LayoutRelease> layout;
    PangoRectangle logical{};
};

// Enough for every caption of a page and the key legends of a keyboard view.
constexpr size_t kMaxLayouts = 256;

// A least-recently-used list with a hash index into it. The list owns the entries, most recent
// first, and the map holds list iterators, which splice and push never invalidate.
class LayoutCache {
public:
    // The entry for `key`, or null; a hit becomes the most recent entry.
    ShapedText* Find(const LayoutKey& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            return nullptr;
        }
        // Moving the hit to the front keeps it from being the next one evicted.
        m_order.splice(m_order.begin(), m_order, it->second);
        return &it->second->second;
    }
    ShapedText& Add(LayoutKey key, ShapedText shaped) {
        // At 256 entries, the oldest is dropped from both the index and the list before inserting,
        // so the size never exceeds 256. Add expects `key` to be absent, which GetShapedText
        // ensures by calling Find first.
        if (m_order.size() >= kMaxLayouts) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
        m_order.emplace_front(std::move(key), std::move(shaped));
        // The index stores a copy of the key held in the new list entry.
        m_index.emplace(m_order.front().first, m_order.begin());
        return m_order.front().second;
    }
    size_t Size() const { return m_order.size(); }

private:
    using Entry = std::pair<LayoutKey, ShapedText>;
    std::list<Entry> m_order;
    std::unordered_map<LayoutKey, std::list<Entry>::iterator, LayoutKeyHash> m_index;
};

LayoutCache& ThreadLayouts() {
    // Each thread has its own cache, so no lock is needed, and a layout made on one thread is
    // never used on another.
    thread_local LayoutCache cache;
    return cache;
}

// The layout DrawTextW draws `text` with on `cr`, made once and kept.
const ShapedText& GetShapedText(cairo_t* cr, const MFont& font, const std::wstring& text,
                                unsigned format, int width) {
    // The context's current matrix feeds the key, so a layout is reused only under the same scale
    // and rotation.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The width shapes only wrapped or shortened text.
    const bool widthUsed =
        (format & DT_WORDBREAK && !(format & DT_SINGLELINE)) || (format & DT_END_ELLIPSIS);
    // Example: a plain label drawn in rects 80 and 120 wide stores width 0 both times and shares
    // one entry; with DT_END_ELLIPSIS the two widths get two entries.
    LayoutKey key{font.face,
                  font.pixels,
                  font.style,
                  text,
                  format,
                  width > 0 && widthUsed ? width : 0,
                  {m.xx, m.yx, m.xy, m.yy},
                  GetFontOptionsHash(cr)};
    LayoutCache& cache = ThreadLayouts();
    if (ShapedText* found = cache.Find(key)) {
        // Nothing that shapes it has changed (pango_cairo_update_layout
        // would lay it out again all the same). A change of the fonts
        // fontconfig knows reaches the layout through its font map.
        return *found;
    }
    ShapedText shaped;
    shaped.layout.reset(MakeLayout(cr, font, text, format, width));
    PangoLayout* layout = shaped.layout.get();
    // Measured before the alignment is set, because aligning within the layout width moves the
    // logical x. DrawTextW places the text from these extents.
    pango_layout_get_pixel_extents(layout, nullptr, &shaped.logical);
    // Alignment matters only when the layout has a width; without one, DrawTextW positions the
    // text itself.
    if (pango_layout_get_width(layout) > 0) {
        const bool right = format & DT_RIGHT;
        const bool centre = format & DT_CENTER;
        pango_layout_set_alignment(layout, right    ? PANGO_ALIGN_RIGHT
                                           : centre ? PANGO_ALIGN_CENTER
                                                    : PANGO_ALIGN_LEFT);
    }
    // The reference stays valid until this thread evicts the entry, which takes 256 newer adds, so
    // callers use it at once.
    return cache.Add(std::move(key), std::move(shaped));
}

} // namespace

size_t MRender::GetCachedLayoutCount() {
    // Counts only the calling thread's cache.
    return ThreadLayouts().Size();
}

namespace {

// Decoded skin files still in use somewhere, so that controls showing the
// same file (the keyboard picture of both keyboard views, a mode icon in
// each row) share one copy of its pixels. Loaded images are never drawn
// into. A file changed on disk since is decoded again.
class DecodedFiles {
public:
    using Stamp = std::pair<std::uintmax_t, std::filesystem::file_time_type>;

    // Null when the path is unknown, when its size or write time has changed, or when every holder
    // has released the image.
    ImagePtr Find(const std::string& path, const Stamp& stamp) {
        std::lock_guard guard(m_lock);
        auto it = m_images.find(path);
        if (it == m_images.end() || it->second.stamp != stamp) {
            return nullptr;
        }
        // lock() yields the image only while some holder still keeps it alive.
        return it->second.image.lock();
    }
    void Add(const std::string& path, const Stamp& stamp, const ImagePtr& image) {
        std::lock_guard guard(m_lock);
        // Expired entries are swept on every add, so the table does not keep paths of images
        // nobody uses.
        std::erase_if(m_images, [](const auto& entry) { return entry.second.image.expired(); });
        // A newer decode of the same path replaces the older entry.
        m_images[path] = {stamp, image};
    }

private:
    struct Entry {
        Stamp stamp;
        // Weak, so the table never keeps pixels alive by itself.
        std::weak_ptr<cairo_surface_t> image;
    };
    std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_images;
};

DecodedFiles& GetDecodedFiles() {
    // A function-local static, built on first use; its own mutex serialises all access.
    static DecodedFiles files;
    return files;
}

} // namespace

namespace {

// An icon file made of PNG pictures, which GdkPixbuf refuses: its widest
// picture. Null for anything else.
ImagePtr LoadPngIcon(const std::string& file, std::uintmax_t size) {
    // Program icons are a few hundred kilobytes at most.
    constexpr std::uintmax_t kMaxIconFile = 4 * 1024 * 1024;
    // Zero-length files and files over 4 MiB are rejected before the buffer is allocated.
    if (size == 0 || size > kMaxIconFile) {
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // A short or failed read gives null.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return nullptr;
    }
    // An empty span means no PNG picture was found in the icon.
    const std::span<const std::uint8_t> png = LargestPngInIcon(bytes);
    return png.empty() ? nullptr : MRender::LoadImageFromMemory(png);
}

} // namespace

ImagePtr MRender::LoadImageFromFile(const std::wstring& path) {
    // The 2× picture beside it on a screen at 200 %, when the skin has one.
    const ArtFile art = ChooseArtFile(Common::WideToUtf8(path), GetArtScale());
    const std::string& file = art.path;
    // Both stat calls report through error codes, so a missing file throws nothing; it is just
    // left unstamped.
    std::error_code error1, error2;
    const std::filesystem::path fsPath(file);
    const DecodedFiles::Stamp stamp{std::filesystem::file_size(fsPath, error1),
                                    std::filesystem::last_write_time(fsPath, error2)};
    // Unstamped files are decoded every time, never shared, and get no icon fallback, since that
    // fallback needs the file size.
    const bool stamped = !error1 && !error2;
    if (stamped) {
        if (ImagePtr shared = GetDecodedFiles().Find(file, stamp)) {
            return shared;
        }
    }
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), &error);
    // The error is only released; failure shows up as a null pixbuf.
    if (error) {
        g_error_free(error);
    }
    ImagePtr image = SurfaceFromPixbuf(pixbuf);
    // SurfaceFromPixbuf has copied the pixels, so the pixbuf can be released at once.
    if (pixbuf) {
        g_object_unref(pixbuf);
    }
    if (!image && stamped) {
        image = LoadPngIcon(file, stamp.first);
    }
    // Example: a 64×64 file chosen at scale 2 gets device scale 2, so drawing treats it as 32×32
    // user units while keeping all 64 device pixels.
    if (image && art.scale > 1) {
        // Measured and drawn at its 1× size, with all its pixels.
        cairo_surface_set_device_scale(image.get(), art.scale, art.scale);
    }
    // Stored after the device scale is set, so a shared copy already carries it.
    if (image && stamped) {
        GetDecodedFiles().Add(file, stamp, image);
    }
    return image;
}

std::vector<MRender::AnimationFrame> MRender::LoadAnimationFromFile(const std::wstring& path) {
    // Bounds for files that never come back to their first frame.
    constexpr size_t kMaxFrames = 256;
    constexpr int kLastFrameMs = 100;
    std::vector<AnimationFrame> frames;
    GError* error = nullptr;
    GdkPixbufAnimation* animation =
        gdk_pixbuf_animation_new_from_file(Common::WideToUtf8(path).c_str(), &error);
    if (error) {
        g_error_free(error);
    }
    if (!animation) {
        // An unreadable file gives an empty vector.
        return frames;
    }
    // A still image becomes a single frame with delay 0.
    if (gdk_pixbuf_animation_is_static_image(animation)) {
        if (ImagePtr image = SurfaceFromPixbuf(gdk_pixbuf_animation_get_static_image(animation))) {
            frames.push_back({std::move(image), 0});
        }
        g_object_unref(animation);
        return frames;
    }
    // The frame iterator of gdk-pixbuf still takes its times as GTimeVal.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal time{0, 0};
    // Iteration starts at time 0, and the clock is advanced by hand below, so frames are read in
    // sequence without waiting.
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &time);
    std::vector<guint8> first;
    // At most 256 frames are kept, for files that never return to their first picture.
    while (frames.size() < kMaxFrames) {
        GdkPixbuf* pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(iter);
        const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
        const gsize bytes = gdk_pixbuf_get_byte_length(pixbuf);
        // The first frame's bytes are kept, and each later frame is compared with them; a match
        // means the animation has looped. Example: delays 50, 50 and 80, then the first picture
        // again, give three frames.
        if (!frames.empty() && bytes == first.size() &&
            std::memcmp(pixels, first.data(), bytes) == 0) {
            break; // round to the start
        }
        if (frames.empty()) {
            first.assign(pixels, pixels + bytes);
        }
        const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
        ImagePtr image = SurfaceFromPixbuf(pixbuf);
        if (!image) {
            break;
        }
        // A non-positive delay means the frame stays for good, so it gets 100 ms and the loop
        // stops after it.
        frames.push_back({std::move(image), delay > 0 ? delay : kLastFrameMs});
        if (delay <= 0) {
            break; // a frame that stays for good ends the animation
        }
        // Delays are in milliseconds and GTimeVal counts microseconds, hence the factor 1000: 80
        // ms moves the clock by 80000 µs.
        g_time_val_add(&time, static_cast<glong>(delay) * 1000);
        gdk_pixbuf_animation_iter_advance(iter, &time);
    }
    g_object_unref(iter);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(animation);
    return frames;
}

ImagePtr MRender::LoadImageFromMemory(std::span<const std::uint8_t> bytes) {
    // Empty input returns null without creating a loader.
    if (bytes.empty()) {
        return nullptr;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    ImagePtr image;
    // The pixbuf is complete only after close succeeds. It belongs to the loader and is copied by
    // SurfaceFromPixbuf before the loader is released.
    if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
        image = SurfaceFromPixbuf(gdk_pixbuf_loader_get_pixbuf(loader));
    } else {
        // A failed write still needs close to finish the loader; the error from that close is
        // ignored.
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    if (error) {
        g_error_free(error);
    }
    g_object_unref(loader);
    return image;
}

ImagePtr MRender::LoadImageFromIDResource(unsigned id, const std::wstring& type, bool fromProgram) {
    // A resource that is not found gives an empty span, and so null.
    return LoadImageFromMemory(Resources::Find(fromProgram, id, type));
}

ImagePtr MRender::LoadIconFromFile(const std::wstring& path) {
    // The size of a large shell icon.
    constexpr int kIconSize = 32;
    const IconPixels icon = Manager::GetPlatform()->GetFileIcon(path, kIconSize);
    // Rejects a missing icon (zero size) and a pixel vector that does not hold exactly width ×
    // height words.
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.argb.size() != static_cast<size_t>(icon.width) * icon.height) {
        return nullptr;
    }
    Surface surface = Surface::CreateARGB32(icon.width, icon.height);
    if (!surface) {
        return nullptr;
    }
    cairo_surface_flush(surface.Get());
    unsigned char* data = cairo_image_surface_get_data(surface.Get());
    const int stride = cairo_image_surface_get_stride(surface.Get());
    // Copied row by row because the surface stride may exceed width × 4.
    for (int y = 0; y < icon.height; ++y) {
        std::memcpy(data + static_cast<size_t>(y) * stride,
                    &icon.argb[static_cast<size_t>(y) * icon.width],
                    static_cast<size_t>(icon.width) * 4);
    }
    cairo_surface_mark_dirty(surface.Get());
    return MakeImage(surface.Release());
}

void MRender::DrawImage(cairo_t* cr, cairo_surface_t* image, const Rect& dest, int srcX, int srcY,
                        int srcW, int srcH, double alpha) {
    // Nothing is drawn for a null context or image, an empty destination or an empty source size.
    if (!cr || !image || dest.IsEmpty() || srcW <= 0 || srcH <= 0) {
        return;
    }
    const Size imageSize = GetImageSize(image);
    // The source is clipped to the image's bounds; a source lying wholly outside the image draws
    // nothing.
    const Rect src =
        Rect{srcX, srcY, srcX + srcW, srcY + srcH}.Intersect({0, 0, imageSize.cx, imageSize.cy});
    if (src.IsEmpty()) {
        return;
    }
    // The sub-surface views the source rect without copying, so stretching and padding see only
    // these pixels.
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(image, src.left, src.top, src.Width(), src.Height());
    // Stretching is judged after clipping, so a clipped source can turn a 1:1 draw into a
    // stretched one.
    const bool stretched = dest.Width() != src.Width() || dest.Height() != src.Height();
    cairo_surface_t* piece = nullptr;
    // The piece cache serves only opaque draws (alpha is applied while painting, not stored),
    // destinations of up to 262144 pixels, and whole-pixel transforms. Example: a 10×20 source
    // stretched to 300×20 covers 6000 pixels and is cached.
    if (stretched && alpha >= 1.0 && dest.Width() * dest.Height() <= kMaxStretchedPieceArea &&
        IsWholePixelMove(cr)) {
        piece = StretchedPiece(image, part, src, dest.Width(), dest.Height(),
                               GetSurfaceScale(cairo_get_target(cr)));
    }
    cairo_save(cr);
    if (piece) {
        cairo_rectangle(cr, dest.left, dest.top, dest.Width(), dest.Height());
        // The piece already has dest's size, so it is placed at dest's corner and filled without
        // scaling.
        cairo_set_source_surface(cr, piece, dest.left, dest.top);
        cairo_fill(cr);
    } else {
        StretchInto(cr, part, dest, src);
        if (!stretched) {
            // At 1:1, nearest filtering copies pixels exactly instead of blending neighbours.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        }
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    // The sub-surface is only a view; destroying it leaves the image and any cached piece
    // untouched.
    cairo_surface_destroy(part);
}

void MRender::DrawImageFrame(cairo_t* cr, cairo_surface_t* image, const Rect& dest, int srcX,
                             int srcY, int srcW, int srcH, int corner) {
    DrawImageFrameMID(cr, image, dest, srcX, srcY, srcW, srcH, corner, corner, corner, corner);
}

void MRender::DrawImageFrameMID(cairo_t* cr, cairo_surface_t* image, const Rect& dest, int srcX,
                                int srcY, int srcW, int srcH, int left, int top, int right,
                                int bottom) {
    if (dest.IsEmpty() || srcW <= 0 || srcH <= 0) {
        return;
    }
    // Margins never exceed the source or the destination.
    left = std::clamp(left, 0, std::min(srcW, dest.Width()) / 2);
    right = std::clamp(right, 0, std::min(srcW, dest.Width()) / 2);
    top = std::clamp(top, 0, std::min(srcH, dest.Height()) / 2);
    bottom = std::clamp(bottom, 0, std::min(srcH, dest.Height()) / 2);
    // The four column and row edges in source and destination: corners keep their size, edge cells
    // stretch along one axis and the centre along both.
    const int sx[4] = {srcX, srcX + left, srcX + srcW - right, srcX + srcW};
    const int sy[4] = {srcY, srcY + top, srcY + srcH - bottom, srcY + srcH};
    const int dx[4] = {dest.left, dest.left + left, dest.right - right, dest.right};
    const int dy[4] = {dest.top, dest.top + top, dest.bottom - bottom, dest.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // A zero-width or zero-height cell is skipped by DrawImage's own checks.
            DrawImage(cr, image, {dx[col], dy[row], dx[col + 1], dy[row + 1]}, sx[col], sy[row],
                      sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
        }
    }
}

int MRender::TransitionAlpha(int index, int count, int startPct, int endPct) {
    // The percentages are transparency: 0 % gives alpha 255 and 100 % gives 0. Example: count 10
    // from 0 % to 100 %: first 255, last 0, step −28.33; index 1 gives 226 and index 9 gives 0.
    const int first = 255 * (100 - startPct) / 100;
    const int last = 255 * (100 - endPct) / 100;
    // With a count of 1, the single step stays at the start value.
    const double step = count > 1 ? static_cast<double>(last - first) / (count - 1) : 0.0;
    const int alpha = static_cast<int>(first + step * index);
    // The modulo folds the result into 0..255.
    return ((alpha % 256) + 256) % 256;
}

void MRender::DrawVerticalTransition(cairo_surface_t* dest, cairo_surface_t* src,
                                     const Rect& destRect, const Rect& srcRect, int startPct,
                                     int endPct) {
    if (!dest || !src || destRect.IsEmpty()) {
        return;
    }
    Context cr(dest);
    const int rows = destRect.Height();
    // One-pixel rows, each painted with its own constant alpha, fade from startPct at the top to
    // endPct at the bottom.
    for (int i = 0; i < rows; ++i) {
        cairo_save(cr.Get());
        cairo_rectangle(cr.Get(), destRect.left, destRect.top + i, destRect.Width(), 1);
        cairo_clip(cr.Get());
        // The source is offset so that srcRect's corner lands on destRect's corner.
        cairo_set_source_surface(cr.Get(), src, destRect.left - srcRect.left,
                                 destRect.top - srcRect.top);
        cairo_paint_with_alpha(cr.Get(), TransitionAlpha(i, rows, startPct, endPct) / 255.0);
        cairo_restore(cr.Get());
    }
}

void MRender::DrawHorizontalTransition(cairo_surface_t* dest, cairo_surface_t* src,
                                       const Rect& destRect, const Rect& srcRect, int startPct,
                                       int endPct) {
    if (!dest || !src || destRect.IsEmpty()) {
        return;
    }
    Context cr(dest);
    const int cols = destRect.Width();
    // Works like the vertical fade, with one-pixel columns running from left to right.
    for (int i = 0; i < cols; ++i) {
        cairo_save(cr.Get());
        cairo_rectangle(cr.Get(), destRect.left + i, destRect.top, 1, destRect.Height());
        cairo_clip(cr.Get());
        cairo_set_source_surface(cr.Get(), src, destRect.left - srcRect.left,
                                 destRect.top - srcRect.top);
        cairo_paint_with_alpha(cr.Get(), TransitionAlpha(i, cols, startPct, endPct) / 255.0);
        cairo_restore(cr.Get());
    }
}

void MRender::DrawRightBottomTransition(cairo_surface_t* surface, const Rect& rect, int size) {
    // Works on image surfaces only, because it edits their memory directly.
    if (!surface || size <= 0 || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Only the size × size square at the rect's bottom-right, clipped to the surface, is touched.
    const Rect corner =
        Rect{rect.right - size, rect.bottom - size, rect.right, rect.bottom}.Intersect(
            {0, 0, width, height});
    for (int y = corner.top; y < corner.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = corner.left; x < corner.right; ++x) {
            // The distance from the rect's last pixel sets the factor: 255 at that pixel, falling
            // to 0 at distance size and beyond. Example: size 10 and distance 5 give 255 − 127 =
            // 128.
            const double d = std::hypot(rect.right - 1 - x, rect.bottom - 1 - y);
            const unsigned alpha =
                255 - static_cast<unsigned>(255 * std::min(d, double(size)) / size);
            std::uint32_t p = row[x];
            std::uint32_t out = 0;
            // All four channels, alpha included, are scaled by the same factor, so premultiplied
            // pixels stay valid.
            for (int shift = 0; shift < 32; shift += 8) {
                out |= ((((p >> shift) & 0xFF) * alpha / 255) & 0xFF) << shift;
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

Point MRender::GetOriginPoint(int width, int height, int contentW, int contentH, int hAlign,
                              int vAlign) {
    Point p;
    // hAlign 1 centres and 2 right-aligns; vAlign 4 centres and 8 bottom-aligns; any other value
    // leaves 0. Content larger than the box gives a negative offset. Example: width 100 with
    // content 40, centred, gives x 30.
    if (hAlign == 1) {
        p.x = (width - contentW) / 2;
    } else if (hAlign == 2) {
        p.x = width - contentW;
    }
    if (vAlign == 4) {
        p.y = (height - contentH) / 2;
    } else if (vAlign == 8) {
        p.y = height - contentH;
    }
    return p;
}

Point MRender::GetOriginPoint(const Rect& rect, int contentW, int contentH, int hAlign,
                              int vAlign) {
    Point p = GetOriginPoint(rect.Width(), rect.Height(), contentW, contentH, hAlign, vAlign);
    return {p.x + rect.left, p.y + rect.top + 2};
}

Size MRender::GetTextBounds(const MFont& font, unsigned format, const std::wstring& text,
                            int maxWidth) {
    // The 1×1 scratch surface only supplies a context to lay the text out on.
    Surface scratch = Surface::CreateARGB32(1, 1);
    Context cr(scratch.Get());
    PangoLayout* layout = MakeLayout(cr.Get(), font, text, format, maxWidth);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // At least one line, so the division below stays defined for empty text.
    const int lines = std::max(1, pango_layout_get_line_count(layout));
    g_object_unref(layout);
    // The width is rounded up to whole pixels.
    const int width = (logical.width + PANGO_SCALE - 1) / PANGO_SCALE;
    const int lineHeight = logical.height / lines;
    const int whole = lineHeight / PANGO_SCALE;
    const int height = (lineHeight % PANGO_SCALE == 0) ? whole + 1 : whole + 4;
    return {width, height * lines};
}

void MRender::SetSourceArgb(cairo_t* cr, std::uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

std::uint32_t MRender::ArgbFromColorref(std::uint32_t colorref, std::uint8_t alpha) {
    // A COLORREF keeps red in the low byte and blue in the third, and the result swaps them into
    // ARGB order. Example: 0x0000FF with alpha 0xFF gives 0xFFFF0000.
    const std::uint32_t r = colorref & 0xFF;
    const std::uint32_t g = (colorref >> 8) & 0xFF;
    const std::uint32_t b = (colorref >> 16) & 0xFF;
    return (std::uint32_t(alpha) << 24) | (r << 16) | (g << 8) | b;
}

void MRender::FillSolidRect(cairo_t* cr, const Rect& rect, std::uint32_t colorref) {
    DrawColor(cr, rect, ArgbFromColorref(colorref, 0xFF));
}

void MRender::DrawColor(cairo_t* cr, const Rect& rect, std::uint32_t argb) {
    // A fully transparent colour draws nothing.
    if (!cr || (argb >> 24) == 0 || rect.IsEmpty()) {
        return;
    }
    cairo_save(cr);
    SetSourceArgb(cr, argb);
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_fill(cr);
    cairo_restore(cr);
}

void MRender::DrawLine(cairo_t* cr, Point from, Point to, std::uint32_t argb, double width) {
    if (!cr) {
        return;
    }
    cairo_save(cr);
    SetSourceArgb(cr, argb);
    cairo_set_line_width(cr, width);
    // Centre the line on the pixel row or column.
    cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr, to.x + 0.5, to.y + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void MRender::DrawTextW(cairo_t* cr, const Rect& rect, const std::wstring& text, std::uint32_t argb,
                        const MFont& font, unsigned format) {
    if (!cr || text.empty() || rect.IsEmpty()) {
        return;
    }
    // Shaped once per key and reused; the rect width counts only when wrapping or ellipsis is
    // asked for.
    const ShapedText& shaped = GetShapedText(cr, font, text, format, rect.Width());
    PangoLayout* layout = shaped.layout.get();
    const PangoRectangle& logical = shaped.logical;
    const int hAlign = (format & DT_RIGHT) ? 2 : (format & DT_CENTER) ? 1 : 0;
    const int vAlign = (format & DT_BOTTOM) ? 8 : (format & DT_VCENTER) ? 4 : 0;
    // With a layout width, Pango already aligns inside it, so the whole rect width counts as the
    // content; otherwise the measured width is aligned here.
    const int contentW = pango_layout_get_width(layout) > 0 ? rect.Width() : logical.width;
    const Point origin =
        GetOriginPoint(rect.Width(), rect.Height(), contentW, logical.height, hAlign, vAlign);
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    // Clipping keeps overflowing text inside the rect.
    cairo_clip(cr);
    SetSourceArgb(cr, argb);
    // Subtracting the logical origin puts the logical box, rather than the layout origin, at the
    // computed point.
    cairo_move_to(cr, rect.left + origin.x - logical.x, rect.top + origin.y - logical.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

void MRender::DrawRoundRectange(cairo_t* cr, const Rect& rect, int radius, std::uint32_t line,
                                std::uint32_t fill) {
    if (!cr || rect.IsEmpty()) {
        return;
    }
    // The radius never exceeds half the width or half the height.
    const double r = std::min({double(radius), rect.Width() / 2.0, rect.Height() / 2.0});
    // The half-pixel inset and the one-pixel-smaller size put the 1-pixel stroke on whole pixels
    // inside the rect.
    const double x = rect.left + 0.5, y = rect.top + 0.5;
    const double w = rect.Width() - 1.0, h = rect.Height() - 1.0;
    cairo_save(cr);
    cairo_new_path(cr);
    // The corners are traced clockwise, starting at the top right.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    // A colour with alpha 0 skips its pass; fill_preserve keeps the path for the stroke.
    if (fill >> 24) {
        SetSourceArgb(cr, fill);
        cairo_fill_preserve(cr);
    }
    if (line >> 24) {
        SetSourceArgb(cr, line);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // Clears the path so that nothing is left behind on the context.
    cairo_new_path(cr);
    cairo_restore(cr);
}

void MRender::DrawGradient(cairo_t* cr, const Rect& rect, std::uint32_t fromArgb,
                           std::uint32_t toArgb, bool vertical) {
    if (!cr || rect.IsEmpty()) {
        return;
    }
    // The gradient runs across the rect in user coordinates, top to bottom or left to right.
    cairo_pattern_t* pattern = vertical ? cairo_pattern_create_linear(0, rect.top, 0, rect.bottom)
                                        : cairo_pattern_create_linear(rect.left, 0, rect.right, 0);
    auto stop = [&](double at, std::uint32_t c) {
        cairo_pattern_add_color_stop_rgba(pattern, at, ((c >> 16) & 0xFF) / 255.0,
                                          ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                          ((c >> 24) & 0xFF) / 255.0);
    };
    stop(0, fromArgb);
    stop(1, toArgb);
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

bool MRender::SaveBitmapToFile(cairo_surface_t* surface, const std::wstring& path) {
    // Always writes PNG, whatever the extension; false for a null surface or a failed write.
    return surface && cairo_surface_write_to_png(surface, Common::WideToUtf8(path).c_str()) ==
                          CAIRO_STATUS_SUCCESS;
}

void MRender::BitBlt(cairo_t* dest, const Rect& rect, cairo_surface_t* src, int srcX, int srcY) {
    if (!dest || !src || rect.IsEmpty()) {
        return;
    }
    cairo_save(dest);
    // The SOURCE operator replaces destination pixels inside the rect, alpha included, instead of
    // blending with them.
    cairo_set_operator(dest, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(dest, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(dest);
    // Places the source so that its point (srcX, srcY) lands on the rect's corner.
    cairo_set_source_surface(dest, src, rect.left - srcX, rect.top - srcY);
    cairo_paint(dest);
    cairo_restore(dest);
}

} // namespace VellumUI

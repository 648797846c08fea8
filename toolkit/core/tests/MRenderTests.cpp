// Drawing helpers, text measurement and the toolkit's fonts.
#include "common/Utf.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Resources.h"
#include "toolkit/core/tests/TestControls.h"
#include "tools/testing/TestEnvironment.h"

#include <cairo.h>
#include <cstring>
#include <filesystem>
#include <fontconfig/fontconfig.h>

namespace VellumUI::Testing {
namespace {

std::uint32_t Pixel(cairo_surface_t* s, int x, int y) {
    // Flushing makes pending cairo drawing visible in the data. The pixel is then read from row
    // y×stride at byte x×4, in native order.
    cairo_surface_flush(s);
    std::uint32_t p;
    std::memcpy(&p, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4,
                4);
    return p;
}

void Fill(cairo_surface_t* s, const Rect& r, std::uint32_t argb) {
    // The Context lives only for this call, so the fill is complete when Fill returns.
    Context cr(s);
    MRender::DrawColor(cr.Get(), r, argb);
}

// Horizontal values 0/1/2 and vertical values 0/4/8 are DT_LEFT/DT_CENTER/DT_RIGHT and
// DT_TOP/DT_VCENTER/DT_BOTTOM. A 20×10 box in 100×40 gives x of 0, (100−20)/2 = 40 or 80, and y of
// 0, (40−10)/2 = 15 or 30.
TEST(MRender, OriginPointByAlignment) {
    struct Case {
        int h, v;
        Point expected;
    } cases[] = {
        {0, 0, {0, 0}}, {1, 4, {40, 15}}, {2, 8, {80, 30}}, {1, 0, {40, 0}}, {0, 8, {0, 30}}};
    for (const auto& c : cases) {
        EXPECT_EQ(MRender::GetOriginPoint(100, 40, 20, 10, c.h, c.v), c.expected)
            << c.h << "/" << c.v;
    }
    // The rect form adds the rect's corner and 2 more down.
    EXPECT_EQ(MRender::GetOriginPoint(Rect{10, 20, 110, 60}, 20, 10, 1, 4), (Point{50, 37}));
}

TEST(MRender, NineGridKeepsCornersAndStretchesTheRest) {
    // A 12 × 12 source: 4-pixel corners red, green, blue, white; edges grey.
    Surface source = Surface::CreateARGB32(12, 12);
    Fill(source.Get(), {0, 0, 12, 12}, 0xFF808080);
    Fill(source.Get(), {0, 0, 4, 4}, 0xFFFF0000);
    Fill(source.Get(), {8, 0, 12, 4}, 0xFF00FF00);
    Fill(source.Get(), {0, 8, 4, 12}, 0xFF0000FF);
    Fill(source.Get(), {8, 8, 12, 12}, 0xFFFFFFFF);
    Surface target = Surface::CreateARGB32(40, 30);
    Context cr(target.Get());
    // The last argument is the corner size, 4. Corners are copied unscaled to the target's
    // corners, and the rest is stretched over 40×30.
    MRender::DrawImageFrame(cr.Get(), source.Get(), {0, 0, 40, 30}, 0, 0, 12, 12, 4);
    EXPECT_EQ(Pixel(target.Get(), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(target.Get(), 3, 3), 0xFFFF0000u);
    EXPECT_EQ(Pixel(target.Get(), 4, 4), 0xFF808080u); // corners stay 4 pixels
    EXPECT_EQ(Pixel(target.Get(), 36, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(target.Get(), 0, 26), 0xFF0000FFu);
    EXPECT_EQ(Pixel(target.Get(), 39, 29), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(target.Get(), 20, 15), 0xFF808080u);
}

TEST(MRender, StretchedPiecesMatchADirectStretchWhereverTheyAreDrawn) {
    // A small image of distinct half-transparent pixels, so that filtering
    // and blending both show.
    Surface image = Surface::CreateARGB32(6, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const std::uint32_t c = 0x80u + static_cast<std::uint32_t>(x * 20 + y * 7);
            Fill(image.Get(), {x, y, x + 1, y + 1},
                 (c << 24) | (c << 16) | (x * 40u << 8) | y * 50u);
        }
    }
    const Rect src{1, 1, 5, 4};
    // The reference draws the source sub-rect with plain cairo: clip to dest, scale by the size
    // ratios, and use pad extension. DrawImage must match it pixel for pixel.
    auto reference = [&](cairo_surface_t* target, const Rect& dest) {
        Context cr(target);
        cairo_surface_t* part = cairo_surface_create_for_rectangle(image.Get(), src.left, src.top,
                                                                   src.Width(), src.Height());
        cairo_rectangle(cr.Get(), dest.left, dest.top, dest.Width(), dest.Height());
        cairo_clip(cr.Get());
        cairo_translate(cr.Get(), dest.left, dest.top);
        cairo_scale(cr.Get(), double(dest.Width()) / src.Width(),
                    double(dest.Height()) / src.Height());
        cairo_set_source_surface(cr.Get(), part, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr.Get()), CAIRO_EXTEND_PAD);
        cairo_paint(cr.Get());
        cairo_surface_destroy(part);
    };
    // These include a shrink, a tall thin stretch of 4×3 into 2×28, and a wide flat one of 4×3
    // into 38×2.
    const Rect dests[] = {{3, 2, 16, 9}, {20, 11, 33, 18}, {3, 2, 5, 30}, {2, 2, 40, 4}};
    for (const Rect& dest : dests) {
        // Labels failures by place: {3,2,...} shows as 302.
        SCOPED_TRACE(dest.left * 100 + dest.top);
        Surface drawn = Surface::CreateARGB32(48, 32);
        Surface want = Surface::CreateARGB32(48, 32);
        for (auto* s : {drawn.Get(), want.Get()}) {
            // A half-transparent background, so the test also catches differences in how the image
            // is blended over what is already there.
            Fill(s, {0, 0, 48, 32}, 0xC0306090);
        }
        {
            Context cr(drawn.Get());
            MRender::DrawImage(cr.Get(), image.Get(), dest, src.left, src.top, src.Width(),
                               src.Height());
        }
        reference(want.Get(), dest);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 48; ++x) {
                // ASSERT stops at the first differing pixel instead of reporting thousands.
                ASSERT_EQ(Pixel(drawn.Get(), x, y), Pixel(want.Get(), x, y)) << x << "," << y;
            }
        }
    }
}

TEST(MRender, TransitionAlphaRunsLinearlyBetweenTheEnds) {
    // With 11 rows the percentage runs 0→100. Alpha is 255×(100−pct)/100, truncated: row 5 is pct
    // 50, giving 127. A single row takes the start value, 50, which also gives 127.
    EXPECT_EQ(MRender::TransitionAlpha(0, 11, 0, 100), 255);
    EXPECT_EQ(MRender::TransitionAlpha(10, 11, 0, 100), 0);
    EXPECT_EQ(MRender::TransitionAlpha(5, 11, 0, 100), 127);
    EXPECT_EQ(MRender::TransitionAlpha(0, 1, 50, 100), 127); // one row: the start
    // Blending whole rows: the first row takes the source, the last keeps
    // the destination.
    Surface dest = Surface::CreateARGB32(4, 11);
    Surface src = Surface::CreateARGB32(4, 11);
    Fill(src.Get(), {0, 0, 4, 11}, 0xFFFFFFFF);
    // The destination starts fully transparent and the source is white, so row 0 comes out white
    // and row 10 stays 0.
    MRender::DrawVerticalTransition(dest.Get(), src.Get(), {0, 0, 4, 11}, {0, 0, 4, 11}, 0, 100);
    EXPECT_EQ(Pixel(dest.Get(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(dest.Get(), 0, 10), 0u);
}

TEST(MRender, BlackIsNeverTakenForTransparent) {
    // Pure opaque black is nudged to 0xFF000001. Any other colour, such as 0xFF000100, is left as
    // it is.
    EXPECT_EQ(MRender::CheckAlphaColor(0xFF000000), 0xFF000001u);
    EXPECT_EQ(MRender::CheckAlphaColor(0xFF000100), 0xFF000100u);
    Surface target = Surface::CreateARGB32(2, 2);
    Context cr(target.Get());
    // A colour with alpha 0 leaves the target untouched.
    MRender::DrawColor(cr.Get(), {0, 0, 2, 2}, 0x00FFFFFF); // alpha 0: nothing
    EXPECT_EQ(Pixel(target.Get(), 0, 0), 0u);
}

TEST(MRender, TextBoundsGrowWithTheText) {
    MFont font{L"DejaVu Sans", 14, 0};
    const Size one = MRender::GetTextBounds(font, DT_SINGLELINE, L"W");
    const Size three = MRender::GetTextBounds(font, DT_SINGLELINE, L"WWW");
    EXPECT_GT(one.cx, 0);
    // Three W's measure more than twice one W; the lines are equally tall; the height exceeds the
    // 14-pixel size.
    EXPECT_GT(three.cx, 2 * one.cx);
    EXPECT_EQ(one.cy, three.cy);
    EXPECT_GT(one.cy, 14);
    const Size bold =
        MRender::GetTextBounds({L"DejaVu Sans", 14, FontStyleBold}, DT_SINGLELINE, L"WWW");
    EXPECT_GT(bold.cx, three.cx);
    // Bold is wider, and empty text has width 0.
    EXPECT_EQ(MRender::GetTextBounds(font, DT_SINGLELINE, L"").cx, 0);
}

TEST(MRender, TextIsDrawnInsideItsRectInItsColour) {
    Surface target = Surface::CreateARGB32(100, 30);
    Context cr(target.Get());
    // Twelve M's run well past the 50-pixel rect, so clipping is exercised.
    MRender::DrawTextW(cr.Get(), {10, 5, 60, 25}, L"MMMMMMMMMMMM", 0xFFFF0000,
                       {L"DejaVu Sans", 14, 0}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            const std::uint32_t p = Pixel(target.Get(), x, y);
            if (p == 0) {
                continue;
            }
            // The low 16 bits hold green and blue, which must stay zero even in antialiased
            // pixels.
            EXPECT_EQ(p & 0x0000FFFF, 0u); // red only
            (Rect{10, 5, 60, 25}.Contains({x, y}) ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0); // clipped
}

// The box of the pixels drawn in `s` (empty when none).
Rect InkBounds(cairo_surface_t* s) {
    // Every non-zero pixel's 1×1 box is merged into the union.
    Rect ink;
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
            if (Pixel(s, x, y) != 0) {
                ink = ink.Union({x, y, x + 1, y + 1});
            }
        }
    }
    return ink;
}

// Text drawn onto a fresh surface through `setup` (a transformation, say).
Surface DrawnText(const std::wstring& text, const Rect& rect, unsigned format,
                  const MFont& font = {L"DejaVu Sans", 14, 0}, void (*setup)(cairo_t*) = nullptr) {
    Surface target = Surface::CreateARGB32(240, 90);
    Context cr(target.Get());
    // Applied before drawing, so the transformation affects the text.
    if (setup) {
        setup(cr.Get());
    }
    MRender::DrawTextW(cr.Get(), rect, text, 0xFF000000, font, format);
    cairo_surface_flush(target.Get());
    return target;
}

bool SamePixels(cairo_surface_t* a, cairo_surface_t* b) {
    // Both surfaces come from DrawnText, so their stride and height agree and the whole buffers
    // can be compared.
    const size_t bytes =
        static_cast<size_t>(cairo_image_surface_get_stride(a)) * cairo_image_surface_get_height(a);
    return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes) ==
           0;
}

TEST(MRender, TextIsAlignedTheSameWhenDrawnAgainFromItsKeptLayout) {
    // Each text is new on its first draw; the second reuses the layout.
    enum Align { kLeft, kCentre, kRight };
    struct Case {
        const wchar_t* text;
        unsigned format;
        Align align;
    } cases[] = {
        {L"kept left", DT_LEFT | DT_VCENTER | DT_SINGLELINE, kLeft},
        {L"kept centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE, kCentre},
        {L"kept right", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, kRight},
        {L"kept centred, wrapped", DT_CENTER | DT_WORDBREAK, kCentre},
        {L"kept right, wrapped", DT_RIGHT | DT_WORDBREAK, kRight},
        {L"kept and shortened with an ellipsis", DT_CENTER | DT_END_ELLIPSIS | DT_SINGLELINE,
         kCentre},
    };
    // The horizontal centre is (10+130)/2; centred ink must have left + right within twice the
    // slack of 140.
    const Rect rect{10, 5, 130, 85};
    // Glyphs have side bearings of a pixel or two.
    constexpr int kSlack = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(Common::WideToUtf8(c.text));
        Surface first = DrawnText(c.text, rect, c.format);
        Surface again = DrawnText(c.text, rect, c.format);
        const Rect ink = InkBounds(first.Get());
        ASSERT_FALSE(ink.IsEmpty());
        // The second draw reuses the layout kept from the first and must produce identical bytes.
        EXPECT_TRUE(SamePixels(first.Get(), again.Get()));
        switch (c.align) {
        case kLeft:
            EXPECT_NEAR(ink.left, rect.left, kSlack);
            break;
        case kCentre:
            EXPECT_NEAR(ink.left + ink.right, rect.left + rect.right, 2 * kSlack);
            break;
        case kRight:
            EXPECT_NEAR(ink.right, rect.right, kSlack);
            break;
        }
    }
}

TEST(MRender, KeptLayoutFollowsWidthAndScale) {
    const std::wstring text = L"one two three four five";
    const unsigned wrap = DT_LEFT | DT_WORDBREAK;
    const Rect wide = InkBounds(DrawnText(text, {0, 0, 240, 90}, wrap).Get());
    const Rect narrow = InkBounds(DrawnText(text, {0, 0, 60, 90}, wrap).Get());
    // At 60 pixels the words wrap onto enough lines to more than double the height, and no ink
    // passes the rect's right edge.
    EXPECT_GT(narrow.Height(), 2 * wide.Height()); // wrapped onto more lines
    EXPECT_LE(narrow.right, 60);
    const std::wstring shortened = L"a caption far too long for its key";
    const unsigned ellipsis = DT_LEFT | DT_END_ELLIPSIS | DT_SINGLELINE;
    EXPECT_GT(InkBounds(DrawnText(shortened, {0, 0, 240, 90}, ellipsis).Get()).right, 150);
    // Ellipsis shortening follows the rect: at 240 the ink reaches past 150, at 100 it stays under
    // 100.
    EXPECT_LT(InkBounds(DrawnText(shortened, {0, 0, 100, 90}, ellipsis).Get()).right, 100);
    // Twice the scale, twice the size; a translation alone changes nothing
    // but the place.
    const unsigned line = DT_LEFT | DT_SINGLELINE;
    const Rect plain = InkBounds(DrawnText(L"WWW", {0, 0, 100, 40}, line).Get());
    const Rect scaled = InkBounds(
        DrawnText(L"WWW", {0, 0, 100, 40}, line, {L"DejaVu Sans", 14, 0}, [](cairo_t* cr) {
            cairo_scale(cr, 2, 2);
        }).Get());
    // Scaled by 2, the width doubles within 3 pixels of rounding.
    EXPECT_NEAR(scaled.Width(), 2 * plain.Width(), 3);
    const Rect moved = InkBounds(
        DrawnText(L"WWW", {0, 0, 100, 40}, line, {L"DejaVu Sans", 14, 0}, [](cairo_t* cr) {
            cairo_translate(cr, 30, 20);
        }).Get());
    // A pure translation must move the ink exactly and change nothing else.
    EXPECT_EQ(moved, plain.Offset(30, 20));
}

TEST(MRender, KeptLayoutsAreBounded) {
    // 600 distinct captions, each a new layout to keep.
    for (int i = 0; i < 600; ++i) {
        DrawnText(L"caption " + std::to_wstring(i), {0, 0, 100, 40}, DT_LEFT | DT_SINGLELINE);
    }
    EXPECT_GT(MRender::GetCachedLayoutCount(), 0u);
    // The kept layouts are capped at 256, whatever the number drawn.
    EXPECT_LE(MRender::GetCachedLayoutCount(), 256u);
}

TEST(MRender, KeptLayoutTakesUpAFaceRegisteredLater) {
    // Drawn first with a fallback face, then with the monospaced face the
    // name comes to stand for.
    const MFont font{L"Quillon Layout Later", 14, 0};
    const unsigned line = DT_LEFT | DT_SINGLELINE;
    auto inkWidth = [&](const wchar_t* text) {
        return InkBounds(DrawnText(text, {0, 0, 230, 40}, line, font).Get()).Width();
    };
    // Before registration the name falls back to a proportional face, where eight i's are under
    // half as wide as eight W's.
    const int narrowBefore = inkWidth(L"iiiiiiii");
    ASSERT_LT(narrowBefore, inkWidth(L"WWWWWWWW") / 2);
    ASSERT_TRUE(Fonts::AddFile(font.face, L"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    // After the name is mapped to a monospaced file, the i's must more than double in width. A
    // layout that still held the old face would fail this.
    EXPECT_GT(inkWidth(L"iiiiiiii"), narrowBefore * 2);
}

TEST(MRender, AFileInUseIsDecodedOnceAndAgainWhenItChanges) {
    QuillonTesting::TempDir folder;
    const std::filesystem::path file = folder.Path() / "skin.png";
    auto write = [&](int width, std::uint32_t argb) {
        Surface s = Surface::CreateARGB32(width, 4);
        Fill(s.Get(), {0, 0, width, 4}, argb);
        ASSERT_EQ(cairo_surface_write_to_png(s.Get(), file.c_str()), CAIRO_STATUS_SUCCESS);
    };
    write(8, 0xFFFF0000);
    const std::wstring path = Common::Utf8ToWide(file.string());
    ImagePtr first = MRender::LoadImageFromFile(path);
    ASSERT_TRUE(first);
    // While the first image is held, a second load returns the same shared pointer.
    EXPECT_EQ(MRender::LoadImageFromFile(path), first); // shared while in use
    // Rewritten with other pixels: decoded anew; the old copy stays as it was.
    write(12, 0xFF00FF00);
    // The modification time is moved 2 s forward, so the rewrite shows even when both writes fall
    // within the same timestamp tick.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                               std::chrono::seconds(2));
    ImagePtr changed = MRender::LoadImageFromFile(path);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, first);
    EXPECT_EQ(cairo_image_surface_get_width(changed.get()), 12);
    EXPECT_EQ(Pixel(changed.get(), 0, 0), 0xFF00FF00u);
    // The earlier image keeps its red pixels after the file changes.
    EXPECT_EQ(Pixel(first.get(), 0, 0), 0xFFFF0000u);
    // A missing file gives a null image.
    EXPECT_FALSE(
        MRender::LoadImageFromFile(Common::Utf8ToWide((folder.Path() / "none.png").string())));
}

using FontTest = HeadlessTest;

TEST_F(FontTest, ArialFromTheFontFolderIsUsedAsTheToolkitFace) {
    QuillonTesting::TempDir folder;
    std::filesystem::create_directories(folder.Path() / "font");
    // A monospaced font is copied in as font/Arial.ttf under the program folder. Creating a dialog
    // then registers it.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                               folder.Path() / "font/Arial.ttf");
    Manager::SetProgramFolder(Common::Utf8ToWide(folder.Path().string()));
    TestDialog other;
    ASSERT_NE(other.Create(kNoWindow, L"Fonts", 0, 0, {0, 0, 100, 100}), kNoWindow);
    EXPECT_TRUE(Fonts::HasFamily(L"Arial"));
    // An unknown face name resolves to Arial.
    EXPECT_EQ(other.GetManager().FindTempFont(L"Whatever"), L"Arial");
    // Drawn with the registered face: a monospaced one.
    MFont arial{L"Arial", 14, 0};
    // Equal widths for i's and W's prove the monospaced file was used, not some other Arial.
    EXPECT_EQ(MRender::GetTextBounds(arial, DT_SINGLELINE, L"iiii").cx,
              MRender::GetTextBounds(arial, DT_SINGLELINE, L"WWWW").cx);
    // Further windows find the face registered already.
    auto applicationFonts = [] {
        // fontconfig's application set lists the faces registered by this process; the count must
        // not grow when the third dialog is created.
        FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
        return set ? set->nfont : 0;
    };
    const int fonts = applicationFonts();
    TestDialog third;
    ASSERT_NE(third.Create(kNoWindow, L"Fonts", 0, 0, {0, 0, 100, 100}), kNoWindow);
    EXPECT_EQ(applicationFonts(), fonts);
    Manager::SetProgramFolder(L"");
}

TEST(Fonts, EmbeddedFaceIsCompiledInAndRegisters) {
    // The first argument is false here, where the icon test registers with true. At least 1000
    // bytes must be found.
    const auto bytes = Resources::Find(false, 106, L"ttf");
    ASSERT_GT(bytes.size(), 1000u);
    // Registering from memory returns the family name. Empty bytes give an empty name.
    EXPECT_EQ(Fonts::AddMemory(bytes), L"Open Sans");
    EXPECT_TRUE(Fonts::AddMemory({}).empty());
    // A missing file is refused.
    EXPECT_FALSE(Fonts::AddFile(L"Nothing", L"/nonexistent/font.ttf"));
}

} // namespace
} // namespace VellumUI::Testing

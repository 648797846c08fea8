// Drawing at the window's scale: the picture and control caches at twice the
// pixels when the window is on a screen at 200 %, input staying logical, and
// the skin loader's choice between "name.png" and "name@2x.png".
#include "toolkit/core/ArtScale.h"
#include "toolkit/core/tests/TestControls.h"

#include "common/Utf.h"
#include "tools/testing/TestEnvironment.h"

#include <cstring>
#include <filesystem>

namespace VellumUI::Testing {
namespace {

using ScaleTest = HeadlessTest;

// The stored pixel at device (not logical) coordinates.
std::uint32_t DevicePixel(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    std::uint32_t pixel;
    std::memcpy(&pixel,
                cairo_image_surface_get_data(surface) +
                    static_cast<size_t>(y) * cairo_image_surface_get_stride(surface) + x * 4,
                sizeof pixel);
    return pixel;
}

TEST_F(ScaleTest, AWindowMovedToScaleTwoRedrawsItsControlsSharpAndTakesClicksLogically) {
    TestBlock* block = AddBlock(1, {10, 10, 60, 60});
    Frame();
    ASSERT_EQ(block->draws, 1);
    headless->SetScaleFactor(2);
    Frame();
    // The control's cache was made again at the new scale.
    EXPECT_EQ(block->draws, 2);
    EXPECT_EQ(GetArtScale(), 2);
    cairo_surface_t* shown = headless->GetPicture(hwnd);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(shown), 800);
    EXPECT_EQ(cairo_image_surface_get_height(shown), 600);
    EXPECT_EQ(GetSurfaceScale(dialog->GetManager().GetPicture()), 2);
    // The block's edge lies between two device pixels: nothing blurred.
    EXPECT_EQ(DevicePixel(shown, 20, 20), 0xFF3070C0u);
    EXPECT_EQ(DevicePixel(shown, 119, 119), 0xFF3070C0u);
    EXPECT_NE(DevicePixel(shown, 19, 19) & 0xFFFFFF, 0x3070C0u);
    EXPECT_NE(DevicePixel(shown, 120, 120) & 0xFFFFFF, 0x3070C0u);
    // Mouse positions stay in the layout's units.
    headless->Click(hwnd, 59, 59);
    headless->Click(hwnd, 61, 61);
    Pump();
    EXPECT_EQ(block->presses, 1);
    // Back on a 1× screen.
    headless->SetScaleFactor(1);
    Frame();
    EXPECT_EQ(cairo_image_surface_get_width(headless->GetPicture(hwnd)), 400);
    EXPECT_EQ(headless->PixelAt(hwnd, 10, 10), 0xFF3070C0u);
    SetArtScale(1);
}

class ArtScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // a.png: 4 × 2 red. a@2x.png: 8 × 4, left half blue, right half
        // green. b.png: red, no 2× file.
        WritePng("a.png", 4, 2, [](cairo_t* cr) { cairo_set_source_rgb(cr, 1, 0, 0); });
        WritePng("a@2x.png", 8, 4, [](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0, 0, 1);
            cairo_rectangle(cr, 0, 0, 4, 4);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 1, 0);
            cairo_rectangle(cr, 4, 0, 4, 4);
            cairo_clip(cr); // the paint that follows fills the right half
        });
        WritePng("b.png", 4, 2, [](cairo_t* cr) { cairo_set_source_rgb(cr, 1, 0, 0); });
    }
    void TearDown() override { SetArtScale(1); }
    template <typename Paint> void WritePng(const std::string& name, int w, int h, Paint paint) {
        Surface s = Surface::CreateARGB32(w, h);
        {
            Context cr(s.Get());
            paint(cr.Get());
            cairo_paint(cr.Get());
        }
        ASSERT_EQ(cairo_surface_write_to_png(s.Get(), Path(name).c_str()), CAIRO_STATUS_SUCCESS);
    }
    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }
    ImagePtr Load(const std::string& name) const {
        return MRender::LoadImageFromFile(Common::Utf8ToWide(Path(name)));
    }
    QuillonTesting::TempDir folder;
};

TEST_F(ArtScaleTest, TheTwiceFileIsChosenOnlyFromScaleTwoAndWhereItExists) {
    struct Case {
        const char* file;
        int scale;
        const char* chosen;
        int fileScale;
    };
    for (const Case& c : {Case{"a.png", 1, "a.png", 1}, Case{"a.png", 2, "a@2x.png", 2},
                          Case{"a.png", 3, "a@2x.png", 2}, Case{"b.png", 2, "b.png", 1},
                          Case{"a@2x.png", 1, "a@2x.png", 2}, Case{"none.png", 2, "none.png", 1}}) {
        const ArtFile art = ChooseArtFile(Path(c.file), c.scale);
        EXPECT_EQ(art.path, Path(c.chosen)) << c.file << " at " << c.scale;
        EXPECT_EQ(art.scale, c.fileScale) << c.file << " at " << c.scale;
    }
}

TEST_F(ArtScaleTest, TwiceArtKeepsItsSingleSizeAndDrawsWithAllItsPixels) {
    SetArtScale(2);
    const ImagePtr twice = Load("a.png");
    ASSERT_TRUE(twice);
    EXPECT_EQ(GetImageSize(twice.get()), (Size{4, 2}));
    EXPECT_EQ(GetSurfaceScale(twice.get()), 2);
    Surface target = Surface::CreateARGB32(10, 6, 2);
    Context cr(target.Get());
    // The right half of the image, in 1× units, is the 2× file's green.
    MRender::DrawImage(cr.Get(), twice.get(), {0, 0, 2, 2}, 2, 0, 2, 2);
    for (int x : {0, 3}) {
        EXPECT_EQ(DevicePixel(target.Get(), x, x), 0xFF00FF00u) << x;
    }
    // Nine-grid margins are 1× units: a 1-unit corner is 2 device pixels.
    MRender::DrawImageFrame(cr.Get(), twice.get(), {0, 0, 10, 6}, 0, 0, 4, 2, 1);
    EXPECT_EQ(DevicePixel(target.Get(), 1, 1), 0xFF0000FFu);
    EXPECT_EQ(DevicePixel(target.Get(), 18, 1), 0xFF00FF00u);
    EXPECT_EQ(DevicePixel(target.Get(), 19, 11), 0xFF00FF00u);
}

TEST_F(ArtScaleTest, ASkinWithoutTwiceFilesStillDrawsAtScaleTwo) {
    SetArtScale(2);
    const ImagePtr single = Load("b.png");
    ASSERT_TRUE(single);
    EXPECT_EQ(GetSurfaceScale(single.get()), 1);
    Surface target = Surface::CreateARGB32(4, 2, 2);
    {
        Context cr(target.Get());
        MRender::DrawImage(cr.Get(), single.get(), {0, 0, 4, 2}, 0, 0, 4, 2);
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(DevicePixel(target.Get(), x, y), 0xFFFF0000u) << x << "," << y;
        }
    }
    // At scale 1 the same name gives the 1× file of a skin that has both.
    SetArtScale(1);
    EXPECT_EQ(GetSurfaceScale(Load("a.png").get()), 1);
}

} // namespace
} // namespace VellumUI::Testing

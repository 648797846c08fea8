// The gallery program: its headless screenshot, every standard class on
// its window, a bad command line, and under a private X server a clean
// timed run and a screen that matches the headless picture.
#include "toolkit/controls/tests/XServer.h"
#include "toolkit/gallery/Gallery.h"

#include "toolkit/controls/StandardControls.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"
#include "tools/testing/TestEnvironment.h"

#include <cairo.h>
#include <cstring>
#include <set>
#include <typeindex>

namespace VellumUI::Testing {
namespace {

const std::string kProgram = VELLUM_GALLERY_PROGRAM;

// The headless picture of the gallery, rendered in this process.
class HeadlessGallery {
public:
    HeadlessGallery() {
        auto owned = std::make_unique<HeadlessPlatform>();
        headless = owned.get();
        Platform::Install(std::move(owned));
        Gallery::RegisterControls();
        dialog = std::make_unique<Gallery::GalleryDialog>();
        ok = dialog->CreateGallery(0, 0);
        dialog->ShowWindow(SW_SHOW);
        headless->RunFor(50);
    }
    ~HeadlessGallery() {
        dialog.reset();
        Platform::Install(nullptr);
    }
    std::uint32_t Pixel(int x, int y) const {
        return headless->PixelAt(dialog->GetSafeHwnd(), x, y);
    }

    HeadlessPlatform* headless = nullptr;
    std::unique_ptr<Gallery::GalleryDialog> dialog;
    bool ok = false;
};

// Pixels of `file` (a PNG of the whole gallery) that differ from the
// headless render by more than `tolerance` in any channel, outside `skip`.
int DifferingPixels(const std::string& file, const HeadlessGallery& render, int tolerance,
                    const Rect& skip = {}) {
    cairo_surface_t* shot = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(shot) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(shot) != Gallery::kWidth ||
        cairo_image_surface_get_height(shot) != Gallery::kHeight) {
        cairo_surface_destroy(shot);
        return -1;
    }
    cairo_surface_flush(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    const unsigned char* data = cairo_image_surface_get_data(shot);
    int differing = 0;
    for (int y = 0; y < Gallery::kHeight; ++y) {
        for (int x = 0; x < Gallery::kWidth; ++x) {
            if (skip.Contains({x, y})) {
                continue;
            }
            std::uint32_t a;
            std::memcpy(&a, data + y * stride + x * 4, 4);
            const std::uint32_t b = render.Pixel(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    cairo_surface_destroy(shot);
    return differing;
}

TEST(Gallery, ScreenshotIsTheHeadlessRenderOfTheWholeWindow) {
    QuillonTesting::TempDir dir;
    const std::string file = (dir.Path() / "gallery.png").string();
    ASSERT_EQ(X::Run({kProgram, "--screenshot", file}), 0);
    HeadlessGallery render;
    ASSERT_TRUE(render.ok);
    // Byte for byte outside the device controls' area (theirs to check).
    EXPECT_EQ(DifferingPixels(file, render, 0, Gallery::kFreeArea), 0);
}

TEST(Gallery, ShowsEveryStandardControlClass) {
    HeadlessGallery render;
    ASSERT_TRUE(render.ok);
    std::set<std::type_index> shown;
    std::function<void(MControl*)> walk = [&](MControl* c) {
        shown.insert(typeid(*c));
        for (MControl* child : c->GetControls()) {
            walk(child);
        }
    };
    for (MControl* c : render.dialog->GetControls()) {
        walk(c);
    }
    const std::vector<std::pair<const char*, std::type_index>> classes = {
        {"MButton", typeid(MButton)},
        {"CImageButton", typeid(CImageButton)},
        {"CTextButton", typeid(CTextButton)},
        {"CCheckButton", typeid(CCheckButton)},
        {"CRadioButton", typeid(CRadioButton)},
        {"CColorButton", typeid(CColorButton)},
        {"CColorCombo", typeid(CColorCombo)},
        {"CSwitchButton", typeid(CSwitchButton)},
        {"CTimerButton", typeid(CTimerButton)},
        {"CHelpButton", typeid(CHelpButton)},
        {"MText", typeid(MText)},
        {"CArea", typeid(CArea)},
        {"CTextArea", typeid(CTextArea)},
        {"MPicture", typeid(MPicture)},
        {"CGifPicture", typeid(CGifPicture)},
        {"CPhotoFrame", typeid(CPhotoFrame)},
        {"CSliderPicture", typeid(CSliderPicture)},
        {"MEdit", typeid(MEdit)},
        {"MComboBox", typeid(MComboBox)},
        {"MSlider", typeid(MSlider)},
        {"MProgress", typeid(MProgress)},
        {"MLevelCtrl", typeid(MLevelCtrl)},
        {"MTabCtrl", typeid(MTabCtrl)},
        {"MTabLayout", typeid(MTabLayout)},
    };
    for (const auto& [name, type] : classes) {
        EXPECT_TRUE(shown.count(type)) << name << " is missing from the gallery";
    }
}

TEST(Gallery, RefusesABadCommandLine) {
    EXPECT_EQ(X::Run({kProgram, "--bogus"}), 2);
    EXPECT_EQ(X::Run({kProgram, "--quit-after", "soon"}), 2);
}

TEST(GalleryX, RunsUnderXClosesCleanlyAndMatchesTheHeadlessRender) {
    GtkPlatform* gtk = nullptr;
    ASSERT_NO_FATAL_FAILURE(X::StartGtk(gtk));
    // The program itself: shown, then closed by its own timer, exit 0.
    EXPECT_EQ(X::Run({kProgram, "--quit-after", "1500"}), 0);

    QuillonTesting::TempDir dir;
    const std::string file = (dir.Path() / "screen.png").string();
    Gallery::RegisterControls();
    {
        Gallery::GalleryDialog dialog;
        ASSERT_TRUE(dialog.CreateGallery(10, 10));
        dialog.ShowWindow(SW_SHOW);
        X::Loop(*gtk, dialog, 800);
        const Rect at = dialog.GetWindowRect();
        ASSERT_EQ(at.Width(), Gallery::kWidth);
        ASSERT_TRUE(gtk->CaptureScreen(at, file));
    }
    Platform::Install(nullptr);
    HeadlessGallery render;
    ASSERT_TRUE(render.ok);
    // The standard controls, pixel for pixel within rounding; the area of
    // the device controls is theirs to compare.
    EXPECT_EQ(DifferingPixels(file, render, 2, Gallery::kFreeArea), 0);
}

} // namespace
} // namespace VellumUI::Testing

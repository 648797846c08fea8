// The gallery program: its headless screenshot of each page, every
// standard class on its window, every device control on a page and drawn
// there, the page buttons, a bad command line, and under a private X
// server a clean timed run and a screen that matches the headless picture.
#include "toolkit/controls/tests/XServer.h"
#include "toolkit/gallery/Gallery.h"

#include "toolkit/controls/StandardControls.h"
#include "toolkit/core/ArtScale.h"
#include "toolkit/core/MAirBladder.h"
#include "toolkit/device/BatteryCtrl.h"
#include "toolkit/device/CColorPalette.h"
#include "toolkit/device/CDeviceCtrl.h"
#include "toolkit/device/CRecordList.h"
#include "toolkit/device/CirclePalette.h"
#include "toolkit/device/DListBox.h"
#include "toolkit/device/KeyFuncControl.h"
#include "toolkit/device/KeyboardCtrl.h"
#include "toolkit/device/Pickers.h"
#include "toolkit/device/UpgradeButton.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"
#include "tools/testing/GoldenPicture.h"
#include "tools/testing/TestEnvironment.h"

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <typeindex>

namespace VellumUI::Testing {
namespace {

const std::string kProgram = VELLUM_GALLERY_PROGRAM;
// Virtual time for a page to be painted.
constexpr int kFrameMs = 50;

// The headless picture of the gallery, rendered in this process.
class HeadlessGallery {
public:
    // At `scale`, as on a screen at 200 % for 2 (Pixel reads 1x pictures
    // only).
    explicit HeadlessGallery(int scale = 1) {
        auto owned = std::make_unique<HeadlessPlatform>();
        headless = owned.get();
        headless->SetScaleFactor(scale);
        Platform::Install(std::move(owned));
        Gallery::RegisterControls();
        dialog = std::make_unique<Gallery::GalleryDialog>();
        ok = dialog->CreateGallery(0, 0);
        dialog->ShowWindow(SW_SHOW);
        headless->RunFor(kFrameMs);
        Snap();
    }
    void ShowPage(int page) {
        dialog->SetPage(page);
        headless->RunFor(kFrameMs);
        Snap();
    }
    // Takes what the screen shows now (the window and its bubble), which
    // Pixel reads.
    void Snap() { shot = dialog->Screenshot(*headless); }
    // The pixels inside `r`, row by row, and how many of them changed.
    using Picture = std::vector<std::uint32_t>;
    Picture Take(const Rect& r = {0, 0, Gallery::kWidth, Gallery::kHeight}) {
        Snap();
        Picture out;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                out.push_back(Pixel(x, y));
            }
        }
        return out;
    }
    static int Differing(const Picture& a, const Picture& b) {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            n += a[i] != b[i] ? 1 : 0;
        }
        return n;
    }
    ~HeadlessGallery() {
        dialog.reset();
        Platform::Install(nullptr);
        SetArtScale(1);
    }
    std::uint32_t Pixel(int x, int y) const {
        if (!shot || x < 0 || y < 0 || x >= Gallery::kWidth || y >= Gallery::kHeight) {
            return 0;
        }
        std::uint32_t v;
        std::memcpy(&v,
                    cairo_image_surface_get_data(shot.get()) +
                        y * cairo_image_surface_get_stride(shot.get()) + x * 4,
                    4);
        return v;
    }

    HeadlessPlatform* headless = nullptr;
    ImagePtr shot;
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

TEST(Gallery, ScreenshotIsTheHeadlessRenderOfEachPage) {
    QuillonTesting::TempDir dir;
    const std::string file = (dir.Path() / "gallery.png").string();
    ASSERT_EQ(X::Run({kProgram, "--screenshot", file}), 0);
    HeadlessGallery render;
    ASSERT_TRUE(render.ok);
    // Byte for byte outside the animated device controls of the first
    // page; the other pages have nothing that moves.
    EXPECT_EQ(DifferingPixels(file, render, 0, Gallery::kFreeArea), 0);
    for (int page = 1; page < Gallery::kPageCount; ++page) {
        render.ShowPage(page);
        const auto pageFile = dir.Path() / ("gallery-" + std::to_string(page + 1) + ".png");
        EXPECT_EQ(DifferingPixels(pageFile.string(), render, 0), 0) << pageFile;
    }
}

// Each page drawn on a screen at 200 %, compared with the reviewed golden
// pictures in toolkit/gallery/tests/golden/ ("gallery-<page>@2x.png"). The
// animated device controls of the first page are blanked out.
TEST(Gallery, EveryPageAtScaleTwoLooksAsReviewed) {
    constexpr int kScale = 2;
    HeadlessGallery render(kScale);
    ASSERT_TRUE(render.ok);
    for (int page = 0; page < Gallery::kPageCount; ++page) {
        render.ShowPage(page);
        ASSERT_TRUE(render.shot);
        EXPECT_EQ(GetSurfaceScale(render.shot.get()), kScale);
        if (page == Gallery::kStandardPage) {
            Context cr(render.shot.get());
            const Rect& free = Gallery::kFreeArea;
            cairo_rectangle(cr.Get(), free.left, free.top, free.Width(), free.Height());
            cairo_set_source_rgb(cr.Get(), 0, 0, 0);
            cairo_fill(cr.Get());
        }
        const std::filesystem::path golden =
            std::filesystem::path("toolkit/gallery/tests/golden") /
            ("gallery-" + std::to_string(page + 1) + QuillonTesting::ScaleSuffix(kScale) + ".png");
        EXPECT_EQ(QuillonTesting::CompareWithGolden(render.shot.get(), golden), "");
    }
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

// Each device control class is on a page and draws there: hiding the
// control changes the picture inside its rect.
TEST(Gallery, EveryDeviceControlIsOnAPageAndDrawn) {
    HeadlessGallery render;
    ASSERT_TRUE(render.ok);
    const std::vector<std::pair<const char*, std::type_index>> classes = {
        {"KeyboardCtrl", typeid(KeyboardCtrl)},     {"KeyFuncControl", typeid(KeyFuncControl)},
        {"CRecordList", typeid(CRecordList)},       {"DListBox", typeid(DListBox)},
        {"CDeviceCtrl", typeid(CDeviceCtrl)},       {"BatteryCtrl", typeid(BatteryCtrl)},
        {"UpgradeButton", typeid(UpgradeButton)},   {"CirclePalette", typeid(CirclePalette)},
        {"CColorPalette", typeid(CColorPalette)},   {"MPalette", typeid(MPalette)},
        {"CColorSelect", typeid(CColorSelect)},     {"DPIControl", typeid(DPIControl)},
        {"DownloadButton", typeid(DownloadButton)},
    };
    std::set<std::string> found;
    for (int page = 0; page < Gallery::kPageCount; ++page) {
        render.ShowPage(page);
        for (MControl* c : render.dialog->GetPageControls(page)) {
            const auto kind = std::find_if(classes.begin(), classes.end(),
                                           [&](const auto& k) { return k.second == typeid(*c); });
            if (kind == classes.end()) {
                continue;
            }
            found.insert(kind->first);
            const Rect r = c->GetRect();
            const auto shown = render.Take(r);
            c->SetVisible(false);
            render.headless->RunFor(kFrameMs);
            const auto hidden = render.Take(r);
            c->SetVisible(true);
            render.headless->RunFor(kFrameMs);
            // A fiftieth of the rect at least: more than a stray outline.
            EXPECT_GT(HeadlessGallery::Differing(shown, hidden), r.Width() * r.Height() / 50)
                << kind->first << " on page " << page + 1 << " draws nothing";
        }
    }
    for (const auto& [name, type] : classes) {
        EXPECT_TRUE(found.count(name)) << name << " is missing from the gallery";
    }
}

// The page buttons show one page at a time: the other page's controls are
// hidden and stop drawing, so the keyboard preview of the first page moves
// only while that page shows.
TEST(Gallery, PageButtonsShowOnePageAtATime) {
    HeadlessGallery render;
    ASSERT_TRUE(render.ok);
    KeyboardCtrl* view = nullptr;
    for (MControl* c : render.dialog->GetPageControls(Gallery::kStandardPage)) {
        view = view ? view : dynamic_cast<KeyboardCtrl*>(c);
    }
    ASSERT_NE(view, nullptr);
    const Rect preview = view->GetRect();
    // The preview plays on the window's own tick thread, in real time.
    auto advancesWithin = [&](int ms) {
        const int from = view->GetCurrentFrame();
        for (int waited = 0; waited < ms; waited += 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (view->GetCurrentFrame() != from) {
                return true;
            }
        }
        return false;
    };
    auto repaints = [&](const Rect& r) {
        const auto before = render.Take(r);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        render.headless->RunFor(kFrameMs);
        return HeadlessGallery::Differing(before, render.Take(r)) > 0;
    };
    EXPECT_TRUE(advancesWithin(2000));
    EXPECT_TRUE(repaints(preview));

    auto press = [&](int page) {
        const MControl* button =
            render.dialog->GetControl(Gallery::GalleryDialog::kFirstPageButtonId + page);
        ASSERT_NE(button, nullptr);
        const Rect b = button->GetRect();
        render.headless->Click(render.dialog->GetSafeHwnd(), b.left + 8, (b.top + b.bottom) / 2);
        render.headless->RunFor(kFrameMs);
    };
    press(Gallery::kDevicePage);
    EXPECT_EQ(render.dialog->GetPage(), Gallery::kDevicePage);
    for (MControl* c : render.dialog->GetPageControls(Gallery::kStandardPage)) {
        EXPECT_FALSE(c->IsVisible());
    }
    for (MControl* c : render.dialog->GetPageControls(Gallery::kDevicePage)) {
        EXPECT_TRUE(c->IsVisible());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a tick under way ends
    EXPECT_FALSE(advancesWithin(100));
    EXPECT_FALSE(repaints(preview));

    press(Gallery::kStandardPage);
    EXPECT_EQ(render.dialog->GetPage(), Gallery::kStandardPage);
    EXPECT_TRUE(advancesWithin(2000));
    EXPECT_TRUE(repaints(preview));
    EXPECT_FALSE(render.dialog->SetPage(Gallery::kPageCount));
}

// The third page shows controls in action: an image button in its hovered
// look with its title in the window's bubble at its right edge, which the
// screenshot shows over the window, and a multi-line edit box. Other pages
// hide the bubble.
TEST(Gallery, TheThirdPageShowsABubbleButtonAndAMultiLineEditInAction) {
    HeadlessGallery render;
    ASSERT_TRUE(render.ok);
    render.ShowPage(Gallery::kPickerPage);
    CImageButton* button = nullptr;
    MEdit* edit = nullptr;
    for (MControl* c : render.dialog->GetPageControls(Gallery::kPickerPage)) {
        if (auto* b = dynamic_cast<CImageButton*>(c); b && b->GetAlrBladderMode() != 0) {
            button = b;
        }
        if (auto* e = dynamic_cast<MEdit*>(c); e && e->IsMultLineMode()) {
            edit = e;
        }
    }
    ASSERT_NE(button, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(edit->GetTitleEx().find(L'\n'), std::wstring::npos);
    EXPECT_EQ(button->GetState(), kStateHover);
    const MAirBladder* bubble = render.dialog->GetManager().GetAirBladder();
    ASSERT_NE(bubble, nullptr);
    const HWND own = bubble->GetSafeHwnd();
    ASSERT_TRUE(render.headless->IsWindowVisible(own));
    EXPECT_EQ(bubble->GetText(), button->GetTitle());
    const Rect at = render.headless->GetWindowRect(own);
    const Rect window = render.dialog->GetWindowRect();
    const Rect r = button->GetRect();
    EXPECT_EQ(at.left - window.left, r.right);
    EXPECT_EQ((at.top + at.bottom) / 2 - window.top, (r.top + r.bottom) / 2);
    // The screenshot shows the bubble over the window.
    const Point middle{(at.left + at.right) / 2 - window.left,
                       (at.top + at.bottom) / 2 - window.top};
    EXPECT_NE(render.Pixel(middle.x, middle.y),
              render.headless->PixelAt(render.dialog->GetSafeHwnd(), middle.x, middle.y));

    render.ShowPage(Gallery::kStandardPage);
    EXPECT_FALSE(render.headless->IsWindowVisible(own));
    EXPECT_EQ(button->GetState(), kStateNormal);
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
    auto pageFile = [&](int page) {
        return (dir.Path() / ("screen-" + std::to_string(page + 1) + ".png")).string();
    };
    Gallery::RegisterControls();
    {
        Gallery::GalleryDialog dialog;
        ASSERT_TRUE(dialog.CreateGallery(10, 10));
        dialog.ShowWindow(SW_SHOW);
        X::Loop(*gtk, dialog, 800);
        const Rect at = dialog.GetWindowRect();
        ASSERT_EQ(at.Width(), Gallery::kWidth);
        for (int page = 0; page < Gallery::kPageCount; ++page) {
            dialog.SetPage(page);
            X::Loop(*gtk, dialog, 400);
            ASSERT_TRUE(gtk->CaptureScreen(at, pageFile(page)));
        }
    }
    Platform::Install(nullptr);
    HeadlessGallery render;
    ASSERT_TRUE(render.ok);
    // Pixel for pixel within rounding; the moving device controls of the
    // first page are left out.
    EXPECT_EQ(DifferingPixels(pageFile(0), render, 2, Gallery::kFreeArea), 0);
    for (int page = 1; page < Gallery::kPageCount; ++page) {
        render.ShowPage(page);
        // A bubble shows without its window's alpha on a screen without a
        // compositor: left out.
        Rect bubble;
        if (const MAirBladder* b = render.dialog->GetManager().GetAirBladder();
            b && render.headless->IsWindowVisible(b->GetSafeHwnd())) {
            bubble = render.headless->GetWindowRect(b->GetSafeHwnd());
        }
        EXPECT_EQ(DifferingPixels(pageFile(page), render, 2, bubble), 0) << "page " << page + 1;
    }
}

} // namespace
} // namespace VellumUI::Testing

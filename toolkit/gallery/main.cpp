// vellum_gallery: shows every control of the toolkit on one window.
//   vellum_gallery                     the window, until it is closed
//   vellum_gallery --quit-after MS     closes itself after MS milliseconds
//   vellum_gallery --screenshot FILE   renders each page without a display
//                                      to a PNG as a screen shows it (the
//                                      window and its bubble): the first
//                                      page to FILE,
//                                      page n to FILE with "-n" before its
//                                      extension (gallery.png, gallery-2.png,
//                                      gallery-3.png)
// Exit code 0 on success, 1 when the window or the picture cannot be made,
// 2 for a bad command line.
#include "toolkit/gallery/Gallery.h"

#include "toolkit/core/Manager.h"
#include "toolkit/platform/Messages.h"
#include "toolkit/platform/headless/HeadlessPlatform.h"
#include "toolkit/platform/select/PlatformSelect.h"

#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace VellumUI;

// Virtual time for the first frame to be painted headless.
constexpr int kFirstFrameMs = 50;
// The stop timer of --quit-after.
constexpr WPARAM kQuitTimer = 4001;

// The file of page `page` (0 = first) for the screenshot file `file`.
std::string PageFile(const std::string& file, int page) {
    if (page == 0) {
        return file;
    }
    const size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1)) {
        dot = file.size();
    }
    return file.substr(0, dot) + "-" + std::to_string(page + 1) + file.substr(dot);
}

int Usage() {
    std::fprintf(stderr, "usage: vellum_gallery [--screenshot FILE | --quit-after MS]\n");
    return 2;
}

int Screenshot(const std::string& file) {
    auto owned = std::make_unique<HeadlessPlatform>();
    HeadlessPlatform* headless = owned.get();
    Platform::Install(std::move(owned));
    int code = 1;
    {
        Gallery::GalleryDialog dialog;
        if (dialog.CreateGallery(0, 0)) {
            dialog.ShowWindow(SW_SHOW);
            code = 0;
            for (int page = 0; page < Gallery::kPageCount && code == 0; ++page) {
                dialog.SetPage(page);
                headless->RunFor(kFirstFrameMs);
                const ImagePtr shot = dialog.Screenshot(*headless);
                if (!shot || cairo_surface_write_to_png(shot.get(), PageFile(file, page).c_str()) !=
                                 CAIRO_STATUS_SUCCESS) {
                    std::fprintf(stderr, "vellum_gallery: cannot write %s\n",
                                 PageFile(file, page).c_str());
                    code = 1;
                }
            }
        } else {
            std::fprintf(stderr, "vellum_gallery: cannot make the window\n");
        }
    }
    Platform::Install(nullptr);
    return code;
}

// Closes the gallery when its stop timer fires.
class TimedGallery : public Gallery::GalleryDialog {
public:
    LRESULT OnTimer(WPARAM id) override {
        if (id == kQuitTimer) {
            DoCancel();
        }
        return 0;
    }
};

int Show(unsigned quitAfterMs) {
    // The screen when there is one, else the headless back end.
    std::unique_ptr<Platform> created = CreatePlatform("");
    if (!created) {
        std::fprintf(stderr, "vellum_gallery: no window system\n");
        return 1;
    }
    Platform* platform = created.get();
    Platform::Install(std::move(created));
    TimedGallery dialog;
    if (!dialog.CreateGallery(40, 40)) {
        return 1;
    }
    if (quitAfterMs > 0) {
        platform->SetTimer(dialog.GetSafeHwnd(), kQuitTimer, quitAfterMs);
    }
    dialog.ShowModal(SW_SHOW);
    return 0;
}

int ShowAndUninstall(unsigned quitAfterMs) {
    const int code = Show(quitAfterMs);
    Platform::Install(nullptr);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    Gallery::RegisterControls();
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0) {
        return Screenshot(argv[2]);
    }
    unsigned quitAfter = 0;
    if (argc == 3 && std::strcmp(argv[1], "--quit-after") == 0) {
        char* end = nullptr;
        const unsigned long ms = std::strtoul(argv[2], &end, 10);
        if (!end || *end != '\0' || ms == 0 || ms > 3600000UL) {
            return Usage();
        }
        quitAfter = static_cast<unsigned>(ms);
    } else if (argc != 1) {
        return Usage();
    }
    return ShowAndUninstall(quitAfter);
}

/*
 * Runs the busy window's animation. Each load fills m_frames with timed frames and rewinds.
 * ShowWindow starts or stops the window timer, each timer message advances the frame by elapsed
 * time and redraws, and DrawPicture stacks the logo over the current frame. m_frame indexes
 * m_frames whenever it is non-empty, because every load resets it to 0 and Tick wraps it by the
 * frame count.
 */
#include "toolkit/core/LoadingWnd.h"

#include "toolkit/core/Manager.h"
#include "toolkit/core/Surface.h"
#include "toolkit/platform/Messages.h"

#include <cairo.h>

namespace VellumUI {

bool LoadingWnd::CreateDlg(HWND owner, const Rect& rect) {
    if (MWindow::Create(owner, L"Loading Window", WS_POPUP, WS_EX_LAYERED, rect) == kNoWindow) {
        return false;
    }
    // A picture that fails to load does not make creation fail; with no frames and no logo the
    // window draws nothing.
    LoadGifImage(L"loading\\loading.gif");
    m_logo = MRender::LoadImageFromFile(Manager::GetSkinPath(L"logo\\logo_loading.png"));
    return true;
}

bool LoadingWnd::LoadGifImage(const std::wstring& file) {
    auto frames = MRender::LoadAnimationFromFile(Manager::GetSkinPath(file));
    if (frames.empty()) {
        return false;
    }
    // The old frames are replaced only after a successful load, so a failed call keeps the current
    // picture.
    m_frames = std::move(frames);
    m_frame = 0;
    m_elapsedMs = 0;
    return true;
}

bool LoadingWnd::LoadAnimateImage(const std::wstring& file, int frames) {
    ImagePtr strip = MRender::LoadImageFromFile(Manager::GetSkinPath(file));
    if (!strip || frames < 1) {
        return false;
    }
    // Integer division: a 400-pixel strip of 6 frames gives 66-pixel cells, and the last 4 pixels
    // are never shown.
    const int width = GetImageSize(strip.get()).cx / frames;
    const int height = GetImageSize(strip.get()).cy;
    if (width < 1) {
        return false;
    }
    std::vector<MRender::AnimationFrame> cells;
    for (int i = 0; i < frames; ++i) {
        // Cut at the strip's own scale, so that a 2× strip stays sharp.
        ImagePtr cell =
            MakeImage(Surface::CreateARGB32(width, height, GetSurfaceScale(strip.get())).Release());
        if (!cell) {
            return false;
        }
        Context cr(cell.get());
        MRender::DrawImage(cr.Get(), strip.get(), {0, 0, width, height}, i * width, 0, width,
                           height);
        // Each cell lasts exactly one timer period, so Tick moves on one cell per tick.
        cells.push_back({std::move(cell), static_cast<int>(kAnimateMs)});
    }
    m_frames = std::move(cells);
    m_frame = 0;
    m_elapsedMs = 0;
    return true;
}

bool LoadingWnd::ShowWindow(int cmd) {
    const bool was = MWindow::ShowWindow(cmd);
    // Nothing ticks while nothing shows.
    if (cmd == SW_HIDE) {
        KillTimer(kAnimateTimerId);
    } else if (m_frames.size() > 1) {
        SetTimer(kAnimateTimerId, kAnimateMs);
    }
    return was;
}

void LoadingWnd::Tick() {
    if (m_frames.size() < 2) {
        return;
    }
    // Elapsed time carries over. With 100 ms frames, six 18 ms ticks reach 108 ms, which steps one
    // frame and keeps 8 ms toward the next.
    m_elapsedMs += static_cast<int>(kAnimateMs);
    const int before = m_frame;
    while (m_elapsedMs >= m_frames[static_cast<size_t>(m_frame)].delayMs) {
        m_elapsedMs -= m_frames[static_cast<size_t>(m_frame)].delayMs;
        m_frame = (m_frame + 1) % GetFrameCount();
    }
    if (m_frame != before) {
        Redraw();
    }
}

void LoadingWnd::DrawPicture(cairo_surface_t* picture, const Rect& client) {
    Context context(picture);
    cairo_t* cr = context.Get();
    // The logo centred above the animation, the pair centred in the window.
    auto sizeOf = [](const ImagePtr& image) {
        return image ? Size{GetImageSize(image.get()).cx, GetImageSize(image.get()).cy} : Size{};
    };
    const ImagePtr frame =
        m_frames.empty() ? nullptr : m_frames[static_cast<size_t>(m_frame)].image;
    const Size logo = sizeOf(m_logo);
    const Size anim = sizeOf(frame);
    // Example: a height of 200, a 40-pixel logo and a 32-pixel frame put the logo at y = 64 and
    // the frame at 104.
    int y = (client.Height() - logo.cy - anim.cy) / 2;
    for (const auto& [image, size] : {std::pair{m_logo, logo}, std::pair{frame, anim}}) {
        if (image) {
            const int x = (client.Width() - size.cx) / 2;
            MRender::DrawImage(cr, image.get(), {x, y, x + size.cx, y + size.cy}, 0, 0, size.cx,
                               size.cy);
        }
        // A missing image still advances y, by its zero size.
        y += size.cy;
    }
}

LRESULT LoadingWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Timers with other ids go to the base class.
    if (msg == WM_TIMER && wParam == kAnimateTimerId) {
        Tick();
        return 0;
    }
    return MPictureWnd::OnWindowMessage(msg, wParam, lParam);
}

} // namespace VellumUI

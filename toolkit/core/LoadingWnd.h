// The busy window: the skin's logo above an animated picture, on a layered
// window over a given rect. The picture is a GIF ("loading/loading.gif" of
// the skin folder by default) or a strip of frames; it moves on a window
// timer that runs only while the window is shown. The creator owns the
// object. UI thread only.
#pragma once

#include "toolkit/core/MPictureWnd.h"
#include "toolkit/core/MRender.h"

#include <vector>

namespace VellumUI {

class LoadingWnd : public MPictureWnd {
public:
    static constexpr WPARAM kAnimateTimerId = 100;
    static constexpr unsigned kAnimateMs = 18;

    LoadingWnd() = default;

    std::wstring GetWindowClassName() const override { return L"VellumLoading"; }

    // Creates the hidden window over `rect` (screen), owned by `owner`, with
    // the skin's animation and logo.
    bool CreateDlg(HWND owner, const Rect& rect);
    // A strip of `frames` equal cells, one cell a tick. False (and the
    // picture unchanged) when it cannot be loaded.
    bool LoadAnimateImage(const std::wstring& file, int frames);
    // A GIF, each frame for its own time.
    bool LoadGifImage(const std::wstring& file);

    bool ShowWindow(int cmd) override;
    int GetFrame() const { return m_frame; }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }

    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawPicture(cairo_surface_t* picture, const Rect& client) override;

private:
    void Tick();

    std::vector<MRender::AnimationFrame> m_frames;
    ImagePtr m_logo;
    int m_frame = 0;
    int m_elapsedMs = 0;
};

} // namespace VellumUI

// Pictures: MPicture shows an image from the skin folder or the program's
// resources in one of six modes; CGifPicture plays the frames of an
// animated image on the window's high-resolution tick; CPhotoFrame lays a
// frame image over its picture and reacts to hover and press; CSliderPicture
// slides its image on the tick. MImageList is a plain holder of images.
// UI thread only, except the tick handlers, which run on the tick thread and
// only move a frame index or an offset and ask for a repaint.
#pragma once

#include "toolkit/controls/ControlState.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace VellumUI {

enum enumShowMode {
    SHOW_MODE_NORMAL = 0,  // natural size, aligned
    SHOW_MODE_TILE = 1,    // tiled from the top-left corner
    SHOW_MODE_STRETCH = 2, // the first frame stretched
    SHOW_MODE_FRAME = 3,   // nine-grid with one corner size
    SHOW_MODE_MID = 4,     // nine-grid with four margins
    SHOW_MODE_CUSTOM = 5,  // a part of the image stretched
};

class MPicture : public MControlFont {
public:
    MPicture();

    // Straight from the skin folder (not the window's cache); the previous
    // image goes first, so a failed load leaves the picture empty.
    bool SetImage(const std::wstring& file, int frames) override;
    bool SetImage(unsigned resourceId, const std::wstring& type, int frames) override;
    // 0 when the mode (and for mode 3 the frame size) is unchanged, else
    // stores, repaints and returns 1.
    int SetShowMode(int mode, int frameSize = 4);
    void SetShowModeMID(int left, int top, int right, int bottom);
    void SetCustomRect(const Rect& source) { m_custom = source; }
    int GetShowMode() const { return m_mode; }

    void DescribeAccessible(AccessibleNode& node) const override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;

protected:
    bool TakeLoaded(ImagePtr image, int frames);
    void DrawPicture(cairo_t* cr, const Rect& at);

    int m_mode = SHOW_MODE_NORMAL;
    int m_modeFrame = 4;
    int m_midLeft = 0, m_midTop = 0, m_midRight = 0, m_midBottom = 0;
    Rect m_custom;
};

class CGifPicture : public MControlFont {
public:
    // Ticks per animation frame.
    static constexpr int kTicksPerFrame = 5;

    CGifPicture();

    // An animated GIF gives its frames; any other image is still.
    bool SetImage(const std::wstring& file, int frames) override;
    // Only for an animated image: sets the frame and the running flag and
    // repaints; 0 for a still image.
    int SetRunState(bool run, int frame);
    void SetMouseMoveActive(bool on) { m_mouseActive = on; }
    int GetAnimationFrames() const { return m_animationFrames; }
    int GetCurrentFrame() const { return m_frame.load(); }

    void OnControlTimer() override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;
    void DescribeAccessible(AccessibleNode& node) const override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;

private:
    int m_animationFrames = 0;
    std::atomic<int> m_frame{0};
    std::atomic<bool> m_run{false};
    int m_ticks = 0;
    bool m_mouseActive = false;
    bool m_pressed = false;
};

class CPhotoFrame : public MPicture {
public:
    // The frame image (a strip of 4: normal, hover, pressed, disabled) laid
    // over the picture; true when loaded.
    bool SetPhotoFrame(const std::wstring& file);
    int GetState() const { return m_state; }

    void DrawControl(cairo_t* dc, const Rect& rect) override;
    bool OnControlMouseMove(WPARAM flags, Point p) override;
    bool OnControlLButtonDown(WPARAM flags, Point p) override;
    bool OnControlLButtonUp(WPARAM flags, Point p) override;

private:
    ImagePtr m_frameImage;
    int m_state = kStateNormal;
};

// Which way CSliderPicture slides its image.
enum SLIDER_MODE { SLIDER_LEFT = 0, SLIDER_RIGHT = 1, SLIDER_UP = 2, SLIDER_DOWN = 3 };

class CSliderPicture : public MPicture {
public:
    CSliderPicture();
    void SetRun(bool on, int mode);
    int GetOffset() const { return m_offset.load(); }

    void OnControlTimer() override;
    void DrawControl(cairo_t* dc, const Rect& rect) override;

private:
    std::atomic<bool> m_slide{false};
    std::atomic<int> m_offset{0};
    int m_slideMode = SLIDER_LEFT;
};

struct _M_IAMGELIST {
    ImagePtr image;
    int frameWidth = 0;
    int frameHeight = 0;
    int id = 0;
    int frames = 1;
    std::wstring path;
};

class MImageList {
public:
    // InsertImage(-1, …).
    int AddImage(const std::wstring& path, int id, int frames);
    // The new index; -1 for an empty path, an unreadable image or an index
    // outside -1 … count-1.
    int InsertImage(int index, const std::wstring& path, int id, int frames);
    // The whole first frame stretched over `rect`; or frame `frame`, kept
    // within the entry's frames.
    void DrawItemIcon(cairo_t* cr, const Rect& rect, int index) const;
    void DrawItemIcon(cairo_t* cr, const Rect& rect, int index, int frame) const;
    void SetDrawImgSize(int width, int height);
    Size GetIconSize() const;
    // Copies, so that no caller holds an entry another thread may free.
    std::optional<_M_IAMGELIST> GetItemImageData(int index) const;
    std::optional<_M_IAMGELIST> GetImageDataByID(int id) const;
    std::wstring GetImagePath(int index) const;
    std::wstring GetImagePathByID(int id) const;
    int GetImageCount() const;
    void DelAllImages();

private:
    mutable std::mutex m_lock;
    std::vector<_M_IAMGELIST> m_entries;
    Size m_drawSize;
};

// The frames of an animated GIF file side by side in one strip; null and
// frames 0 for a still or unreadable image.
ImagePtr LoadAnimationStrip(const std::wstring& path, int& frames);

} // namespace VellumUI

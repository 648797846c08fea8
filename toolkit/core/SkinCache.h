// A window's skin images and fonts: every image is decoded once per window
// and name (or resource id) and shared by all the controls that name it;
// fonts are looked up once and kept by face. Both caches have their own
// lock, since the tick thread may load images for its controls.
#pragma once

#include "toolkit/core/Surface.h"

#include <map>
#include <mutex>
#include <string>

namespace VellumUI {

// One loaded skin image, shared by all controls of the window that name it.
// An image of N frames is a horizontal strip of N equal cells.
struct ImgResInfo {
    ImagePtr image;
    int frameWidth = 0;
    int frameHeight = 0;
    int frames = 1;
    std::wstring name;
    unsigned resourceId = 0;
};

class SkinCache {
public:
    // Null when the image cannot be loaded (nothing is cached then). The
    // frame count of the first request stays.
    const ImgResInfo* AddImage(const std::wstring& name, int frames);
    const ImgResInfo* AddImage(unsigned resourceId, const std::wstring& type, int frames,
                               bool fromProgram);
    void ClearImages();

    // The family for the toolkit's face, empty when there is none.
    std::wstring FindFont();
    bool AddFont(const std::wstring& face, const std::wstring& file);
    bool AddFont(const std::wstring& face, unsigned resourceId);
    void ClearFonts();

private:
    std::recursive_mutex m_imageLock;
    std::map<std::wstring, ImgResInfo> m_fileImages;
    std::map<unsigned, ImgResInfo> m_programImages;
    std::map<unsigned, ImgResInfo> m_toolkitImages;
    std::recursive_mutex m_fontLock;
    std::map<std::wstring, std::wstring> m_fonts;
};

} // namespace VellumUI

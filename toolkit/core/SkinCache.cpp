/*
 * Loads skin images through MRender and keeps them in three maps: one keyed by the normalized
 * path, and one each for program and toolkit resource ids. Callers get pointers into map nodes,
 * which stay in place when later entries are inserted, until a Clear call empties the maps. Fonts
 * map a requested face to the family that draws it.
 */
#include "toolkit/core/SkinCache.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/Resources.h"

#include <algorithm>
#include <cairo.h>

namespace VellumUI {

namespace {

ImgResInfo DescribeImage(ImagePtr image, int frames) {
    ImgResInfo info;
    // A frame count below 1 counts as 1. The width is divided as an integer: an image 100 wide
    // with 3 frames gives cells 33 wide, and the last column is left unused.
    info.frames = std::max(1, frames);
    info.frameWidth = GetImageSize(image.get()).cx / info.frames;
    info.frameHeight = GetImageSize(image.get()).cy;
    info.image = std::move(image);
    return info;
}

} // namespace

const ImgResInfo* SkinCache::AddImage(const std::wstring& name, int frames) {
    // Different spellings of the same path share one entry, and the normalized key is also the
    // path that gets loaded.
    const std::wstring key = Manager::NormalizePath(name);
    std::lock_guard guard(m_imageLock);
    // A cached entry is returned whatever `frames` this call asks for.
    if (auto it = m_fileImages.find(key); it != m_fileImages.end()) {
        return &it->second;
    }
    ImagePtr image = MRender::LoadImageFromFile(Manager::GetSkinPath(key));
    if (!image) {
        return nullptr;
    }
    ImgResInfo info = DescribeImage(std::move(image), frames);
    info.name = key;
    // The pointer stays valid until ClearImages removes the entry.
    return &(m_fileImages[key] = std::move(info));
}

const ImgResInfo* SkinCache::AddImage(unsigned resourceId, const std::wstring& type, int frames,
                                      bool fromProgram) {
    std::lock_guard guard(m_imageLock);
    // Program and toolkit images are kept apart, so the same id can stand for a different image in
    // each.
    auto& cache = fromProgram ? m_programImages : m_toolkitImages;
    if (auto it = cache.find(resourceId); it != cache.end()) {
        return &it->second;
    }
    ImagePtr image = MRender::LoadImageFromIDResource(resourceId, type, fromProgram);
    if (!image) {
        return nullptr;
    }
    ImgResInfo info = DescribeImage(std::move(image), frames);
    info.resourceId = resourceId;
    return &(cache[resourceId] = std::move(info));
}

void SkinCache::ClearImages() {
    std::lock_guard guard(m_imageLock);
    m_fileImages.clear();
    m_programImages.clear();
    m_toolkitImages.clear();
}

std::wstring SkinCache::FindFont() {
    // Every control draws with the toolkit's face, whatever it stores.
    const std::wstring face = Manager::GetFontName();
    std::lock_guard guard(m_fontLock);
    if (auto it = m_fonts.find(face); it != m_fonts.end()) {
        return it->second;
    }
    // A face that is not found is not cached, so the next call checks again.
    if (!Fonts::HasFamily(face)) {
        return {};
    }
    m_fonts[face] = face;
    return face;
}

bool SkinCache::AddFont(const std::wstring& face, const std::wstring& file) {
    // The file is registered before the lock is taken; on failure the map is left unchanged.
    if (!Fonts::AddFile(face, file)) {
        return false;
    }
    std::lock_guard guard(m_fontLock);
    m_fonts[face] = face;
    return true;
}

bool SkinCache::AddFont(const std::wstring& face, unsigned resourceId) {
    // The requested face is mapped to the family name that registration reports, which can differ
    // from `face`.
    const std::wstring family = Fonts::AddMemory(Resources::Find(false, resourceId, L"ttf"));
    if (family.empty()) {
        return false;
    }
    std::lock_guard guard(m_fontLock);
    m_fonts[face] = family;
    return true;
}

void SkinCache::ClearFonts() {
    std::lock_guard guard(m_fontLock);
    m_fonts.clear();
}

} // namespace VellumUI

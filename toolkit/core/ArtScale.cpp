/*
 * Holds the process-wide art scale and picks the picture file for a path. A stem already ending in
 * "@2x" is used as it is at scale 2. Otherwise, at scale 2 or more, the "@2x" sibling is used if
 * it is a regular file; else the path itself at scale 1.
 */
#include "toolkit/core/ArtScale.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace VellumUI {

namespace {

std::atomic<int> g_artScale{1};

// The largest scale a window reports (WindowSystem::kMaxScale).
constexpr int kMaxArtScale = 4;
constexpr const char* kTwiceSuffix = "@2x";

} // namespace

int GetArtScale() {
    return g_artScale.load(std::memory_order_relaxed);
}

void SetArtScale(int scale) {
    // Example: 0 is stored as 1, and 6 is stored as 4.
    g_artScale.store(std::clamp(scale, 1, kMaxArtScale), std::memory_order_relaxed);
}

ArtFile ChooseArtFile(const std::string& path, int scale) {
    const std::filesystem::path file(path);
    const std::string stem = file.stem().string();
    const std::string suffix(kTwiceSuffix);
    // The stem must be longer than the suffix, so a file named just "@2x.png" counts as a 1×
    // picture.
    if (stem.size() > suffix.size() && stem.ends_with(suffix)) {
        return {path, kLargestArtScale};
    }
    if (scale >= kLargestArtScale && !stem.empty()) {
        std::filesystem::path twice = file;
        twice.replace_filename(stem + suffix + file.extension().string());
        std::error_code error;
        // The error_code form makes a failed check count as a missing file instead of throwing.
        if (std::filesystem::is_regular_file(twice, error)) {
            return {twice.string(), kLargestArtScale};
        }
    }
    return {path, 1};
}

} // namespace VellumUI

// Golden pictures: a window or control drawn headless is compared with a
// reviewed PNG committed in the source tree. A pixel counts as changed when
// one of its channels differs by more than a small step (antialiasing and
// rounding stay within it); a picture matches while few enough pixels
// changed that no control can have moved, been resized or lost its text.
//
// QUILLON_UPDATE_GOLDEN=1 turns every comparison into a rewrite of the
// golden file (the `quillon_golden_pictures` target runs the tests so).
// On a mismatch the picture drawn and a map of the changed pixels are
// written to "golden-failures/" in the runtime folder, for review.
//
// Any thread; the picture is read, never changed.
#pragma once

#include <filesystem>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace QuillonTesting {

struct GoldenTolerance {
    int channel_step = 24;       // largest difference of one channel that still matches
    double changed_share = 1e-4; // share of the pixels that may differ
};

// The part of a golden file's name that says the scale its picture was made
// at: "@2x" for 2 (as in "1033_keys@2x.png"), nothing for 1.
std::string ScaleSuffix(int scale);

// QUILLON_UPDATE_GOLDEN=1: comparisons write the golden files instead.
bool IsUpdatingGoldens();

// Empty when `picture` (an ARGB32 or RGB24 image surface) matches the golden
// file `golden` (relative to the source tree); otherwise what differs. The
// golden file's name must carry the picture's device scale (ScaleSuffix).
std::string CompareWithGolden(cairo_surface_t* picture, const std::filesystem::path& golden,
                              const GoldenTolerance& tolerance = {});

// Pixels of two image surfaces of the same size that differ by more than
// `channel_step` in some channel; -1 when the sizes or formats differ.
long CountChangedPixels(cairo_surface_t* a, cairo_surface_t* b, int channel_step,
                        cairo_surface_t* changed_map = nullptr);

} // namespace QuillonTesting

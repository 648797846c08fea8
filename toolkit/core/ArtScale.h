// Which size of the skin's pictures the toolkit loads. Every picture of a
// skin exists at its own size ("name.png") and may exist at twice that size
// beside it ("name@2x.png", drawn for screens at 200 % and more). The art
// scale is the scale factor of the screen the program's windows are on;
// windows set it when they open and when they move to another screen.
// A picture loaded from a 2× file carries device scale 2, so that it keeps
// its 1× size in every measurement and drawing (nine-grid margins, frame
// strips and hit areas stay in 1× units).
//
// Threads: any; the scale is one process-wide atomic value.
#pragma once

#include <string>

namespace VellumUI {

// The largest factor of the art that ships: "@2x" files.
constexpr int kLargestArtScale = 2;

int GetArtScale();
// Clamped to 1..4; 1 for anything below.
void SetArtScale(int scale);

// The file to decode for `path` at `scale`, and the scale of its pixels:
// "<stem>@2x<extension>" beside it when the scale is 2 or more and that
// file exists, else `path` itself at 1 (skins without 2× files keep
// working). A path that names a 2× file already is taken as it is.
struct ArtFile {
    std::string path;
    int scale = 1;
};
ArtFile ChooseArtFile(const std::string& path, int scale);

} // namespace VellumUI

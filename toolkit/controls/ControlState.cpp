/*
 * Draws one frame cut from a horizontal image strip, either stretched as a nine-grid or at its own
 * size, and packs horizontal and vertical alignment values into one set of text format bits.
 */
#include "toolkit/controls/ControlState.h"

namespace VellumUI {

void DrawStripFrame(cairo_t* cr, cairo_surface_t* image, int frameWidth, int frameHeight, int frame,
                    const Rect& dest, int corner) {
    // Nothing is drawn without a context, an image or a positive frame size, so an unloaded skin
    // leaves the cell blank.
    if (!cr || !image || frameWidth <= 0 || frameHeight <= 0) {
        return;
    }
    // The source x is frame times frameWidth; frame 2 of 30-pixel frames starts at x 60.
    MRender::DrawImageFrame(cr, image, dest, frame * frameWidth, 0, frameWidth, frameHeight,
                            corner);
}

void DrawStripFrameAt(cairo_t* cr, cairo_surface_t* image, int frameWidth, int frameHeight,
                      int frame, Point at) {
    if (!cr || !image || frameWidth <= 0 || frameHeight <= 0) {
        return;
    }
    MRender::DrawImage(cr, image, {at.x, at.y, at.x + frameWidth, at.y + frameHeight},
                       frame * frameWidth, 0, frameWidth, frameHeight);
}

unsigned AlignmentFormat(int hAlign, int vAlign) {
    // Only the low two bits of hAlign and the next two bits of vAlign are kept, so stray bits in
    // either value cannot spill into the other.
    return static_cast<unsigned>(hAlign & 0x3) | static_cast<unsigned>(vAlign & 0xC);
}

} // namespace VellumUI

// The main window's controls as data: one table per page, each row a
// control's id, class name, list, skin strip, text, colour and anchored place,
// written with designated initialisers (fields left out keep their defaults).
// The ids come from the page's header of ids (FrameIds.h, KeyPageIds.h, ...).
// One builder creates a table's controls (empty rects), one placer evaluates
// the anchors for a client size and one text pass re-applies the texts, so
// building, placing and a language switch all walk the same rows.
//
// Controls of a page are created inside that page's container (an
// MTabLayout), so showing one container and hiding the others switches the
// page; the frame and caption controls belong to the window itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/ui/layout/FrameIds.h"
#include "toolkit/platform/Types.h"

namespace VellumUI {
class MControl;
class MDialog;
} // namespace VellumUI

namespace Quillon {

// One coordinate: `offset` plus `halves` half-extents of the client (0 left
// or top edge, 1 centre, 2 right or bottom edge).
struct Anchor {
    int offset = 0;
    std::uint8_t halves = 0;
    constexpr int Resolve(int extent) const { return offset + halves * extent / 2; }
};
constexpr Anchor Near(int offset) {
    return {offset, 0};
}
constexpr Anchor Mid(int offset) {
    return {offset, 1};
}
constexpr Anchor Far(int offset) {
    return {offset, 2};
}

// A control's rect for a client of width W and height H; an unplaced
// control keeps the empty rect it was created with.
struct Place {
    Anchor left, top, right, bottom;
    bool placed = false;
    VellumUI::Rect Resolve(int width, int height) const;
};
constexpr Place At(Anchor l, Anchor t, Anchor r, Anchor b) {
    return {l, t, r, b, true};
}
// A box of fixed size whose top-left corner is anchored.
constexpr Place Box(Anchor l, Anchor t, int width, int height) {
    return {l, t, {l.offset + width, l.halves}, {t.offset + height, t.halves}, true};
}
inline constexpr Place kUnplaced{};

// Whether a control takes part in the routing: interactive controls report
// notifications the controller must route; passive ones draw only.
enum class Role : std::uint8_t { Passive, Interactive };

// Colour column value for "no colour".
inline constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

struct ControlSpec {
    unsigned id = 0;
    const wchar_t* className = L"";
    Role role = Role::Passive;
    // The page container it lives in (0: the window itself).
    unsigned parent = 0;
    // Skin strip relative to the skin folder and its frame count (0: none).
    const wchar_t* skin = nullptr;
    int frames = 0;
    // Title from the language file, tooltip from the language file, or a
    // literal title (names the documents fix, such as "R").
    int textId = 0;
    int tipId = 0;
    const wchar_t* literal = nullptr;
    // Fill colour of an area or colour of a colour button (0x00BBGGRR).
    std::uint32_t colour = kNoColour;
    // Radio and colour button group.
    const wchar_t* group = nullptr;
    Place place = kUnplaced;
    bool visible = true;
    // Text centred in its rect.
    bool centred = false;
    // Transparency in percent of an area's fill, top and bottom alike.
    std::uint8_t transparency = 0;
    // What a screen reader calls a control that shows no text of its own
    // (a list, a slider, an icon button): a text id.
    int nameId = 0;
};

// A row with the name a screen reader gives it (text id `nameId`).
constexpr ControlSpec Named(ControlSpec row, int nameId) {
    row.nameId = nameId;
    return row;
}

// The tables, in creation order: the frame and caption (with the page
// containers and the home page), then the key assignment, light,
// configuration and macro pages.
std::span<const ControlSpec> FrameLayout();
std::span<const ControlSpec> KeyPageLayout();
std::span<const ControlSpec> LightPageLayout();
std::span<const ControlSpec> ConfigPageLayout();
std::span<const ControlSpec> MacroPageLayout();

struct LayoutTable {
    const wchar_t* name;
    std::span<const ControlSpec> (*rows)();
};
std::span<const LayoutTable> AllLayouts();

// The row of a control id across every table, or null.
const ControlSpec* FindControlSpec(unsigned id);

// Creates every control of `rows` in `dialog` (inside its page container
// when the row names one) with an empty rect, then applies skin, colour,
// group and texts. Rows whose class cannot be created are skipped. Returns
// the number of controls created.
int BuildControls(VellumUI::MDialog& dialog, std::span<const ControlSpec> rows);
// Gives every placed control of `rows` its rect for the client size.
void PlaceControls(VellumUI::MDialog& dialog, std::span<const ControlSpec> rows, int width,
                   int height);
// Re-applies the titles and tooltips the rows name in the current language.
void ApplyTexts(VellumUI::MDialog& dialog, std::span<const ControlSpec> rows);
// The same three for every table.
int BuildAllControls(VellumUI::MDialog& dialog);
void PlaceAllControls(VellumUI::MDialog& dialog, int width, int height);
void ApplyAllTexts(VellumUI::MDialog& dialog);

} // namespace Quillon

/*
 * Moves among rectangles by arrow key, comparing them by their integer centres and keeping no
 * state of its own. NearestInDirection scores every other non-empty item by its distance along the
 * arrow plus three times its sideways distance, and takes the lowest score. GridPositions sorts
 * items by centre height into rows and numbers them by left edge within each row.
 */
#include "toolkit/device/KeyNavigation.h"

#include "toolkit/platform/Messages.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace VellumUI {

namespace {

// Straying across the arrow's direction counts this many times more than
// going along it, so that Right stays in the row and Down in the column.
constexpr long kAcrossWeight = 3;

// Integer centre; the halving truncates toward zero.
Point Centre(const Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

int NearestInDirection(const std::vector<Rect>& rects, int from, UINT key) {
    // An index outside the list returns -1 before the key is looked at.
    if (from < 0 || from >= static_cast<int>(rects.size())) {
        return -1;
    }
    const Point origin = Centre(rects[static_cast<size_t>(from)]);
    int best = from;
    long bestScore = std::numeric_limits<long>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
        // Empty rects and the start item never count.
        if (static_cast<int>(i) == from || rects[i].IsEmpty()) {
            continue;
        }
        const Point c = Centre(rects[i]);
        const long dx = c.x - origin.x;
        const long dy = c.y - origin.y;
        long along = 0;
        long across = 0;
        switch (key) {
        case VK_LEFT:
            along = -dx;
            across = std::labs(dy);
            break;
        case VK_RIGHT:
            along = dx;
            across = std::labs(dy);
            break;
        case VK_UP:
            along = -dy;
            across = std::labs(dx);
            break;
        case VK_DOWN:
            along = dy;
            across = std::labs(dx);
            break;
        // Any other key returns the start item unchanged.
        default:
            return from;
        }
        // Items level with or behind the start along the arrow are out, so when none lie ahead the
        // start item is returned.
        if (along <= 0) {
            continue;
        }
        // For Right from centre (100, 50), an item at (140, 50) scores 40 and one at (120, 80)
        // scores 20 + 3 × 30 = 110, so the first wins. On equal scores the earlier item stays.
        const long score = along + kAcrossWeight * across;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void GridPositions(const std::vector<Rect>& rects, std::vector<int>& rows,
                   std::vector<int>& columns) {
    const size_t count = rects.size();
    rows.assign(count, 0);
    columns.assign(count, 0);
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted by centre height, stably, so equal heights keep list order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Centre(rects[a]).y < Centre(rects[b]).y; });
    int row = -1;
    int rowCentre = 0;
    int rowHeight = 0;
    std::vector<size_t> inRow;
    auto closeRow = [&] {
        std::stable_sort(inRow.begin(), inRow.end(),
                         [&](size_t a, size_t b) { return rects[a].left < rects[b].left; });
        for (size_t c = 0; c < inRow.size(); ++c) {
            columns[inRow[c]] = static_cast<int>(c);
        }
        inRow.clear();
    };
    for (size_t index : order) {
        const Rect& r = rects[index];
        const int centre = Centre(r).y;
        // A new row starts when an item's centre lies at least half the row's first item's height
        // below that item's centre, and at least 1 pixel below. A row started by a 40 high item
        // centred at 20 takes items centred up to 39.
        if (row < 0 || centre - rowCentre >= std::max(1, rowHeight / 2)) {
            closeRow();
            ++row;
            rowCentre = centre;
            rowHeight = r.Height();
        }
        rows[index] = row;
        inRow.push_back(index);
    }
    // Numbers the columns of the last row. The first closeRow call runs on an empty row and does
    // nothing.
    closeRow();
}

} // namespace VellumUI

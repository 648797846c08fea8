// Moving among items laid out like keys (the keyboard view, the key function
// picker) with the arrow keys: the nearest item in the arrow's direction.
// Plain geometry; any thread.
#pragma once

#include "toolkit/platform/Types.h"

#include <vector>

namespace VellumUI {

// The index of the item of `rects` nearest to item `from` in the direction of
// arrow key `key` (VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN); `from` itself when
// none lies that way, -1 when `from` is no item.
int NearestInDirection(const std::vector<Rect>& rects, int from, UINT key);

// Row and column of each item: rows by their tops (items whose centres lie
// within one row's height of each other share a row), columns by order of
// left edge within the row.
void GridPositions(const std::vector<Rect>& rects, std::vector<int>& rows,
                   std::vector<int>& columns);

} // namespace VellumUI

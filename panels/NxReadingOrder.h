#pragma once

#include <vector>

namespace mrk {

class NxGT;

// The regions of a page in the order they are read: order[i] is the index of
// the region read i-th. Rows run from top to bottom and each row from left
// to right. Where the page has text lines, the regions along a line make a
// row: a region belongs to the first line below its middle that runs
// along its lower edge (no further below the box than half its height). The
// other regions make rows by their middles: within half a row's height of
// the row's mean middle. Regions without an outline come last, in the order
// they had.
std::vector<int> readingOrder(const NxGT &page);

} // namespace mrk

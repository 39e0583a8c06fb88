#pragma once

#include "gttool/NxGtRegion.h"

#include <QRectF>
#include <QSizeF>

#include <vector>

namespace mrk {

// Finds the regions of a page near a point or a rectangle without looking at
// every region: a grid of cells over the page, each listing the regions whose
// reach touches it. A region's reach is its box with as much again above it,
// where its word is written. The index holds region indices; the document
// keeps it in step with every insert, removal, move and change of a region.
class NxRegionIndex
{
public:
    // Indexes regions anew on a grid sized for them and a page of pageSize
    // (image pixels; empty: as far as the regions reach).
    void rebuild(const std::vector<NxGtRegion> &regions, const QSizeF &pageSize = QSizeF());
    // region was inserted at index; the regions from index on moved one up.
    void insert(int index, const NxGtRegion &region);
    // The region at index was removed; the ones after it moved one down.
    void remove(int index);
    // The region at index changed its outline.
    void replace(int index, const NxGtRegion &region);
    // The region at from was taken out and put in at to.
    void move(int from, int to);

    // The regions whose reach may meet rect (image pixels), ascending, each
    // once: every region whose reach does is among them.
    std::vector<int> near(const QRectF &rect) const;
    int count() const { return int(reaches.size()); }

private:
    // The region's reach; invalid (not finite) boxes make it a region every
    // query returns.
    static QRectF reachOf(const NxGtRegion &region);
    // Cells covered by a reach: column and row ranges, inclusive; false for a
    // region every query returns (one left or above the page, where what is
    // drawn of it does not follow its box, or one over much of the page).
    bool cellsOf(const QRectF &reach, int *x0, int *y0, int *x1, int *y1) const;
    void add(int index);
    void drop(int index);
    // Moves every listed index from `from` on by delta.
    void shift(int from, int delta);

    std::vector<QRectF> reaches;
    // Row by row; edge cells also take what lies beyond the grid.
    std::vector<std::vector<int>> cells;
    // Regions every query returns.
    std::vector<int> everywhere;
    int columns = 0;
    int rows = 0;
    double cellWidth = 1;
    double cellHeight = 1;
};

} // namespace mrk

/*
 * Answers which regions may lie near a rectangle by sorting their reaches into a grid, so that a
 * small query reads only a few cells. The reaches are kept in page order; the cells and the
 * everywhere list hold ascending indices into them, and a region is either in the cells its reach
 * covers or in the everywhere list. Rebuilding fixes the grid's size, and later edits only change
 * the lists. An edit finds a region's old entries by working out its cells again from the stored
 * reach, so it must drop them before that reach changes.
 */
#include "document/NxRegionIndex.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace mrk {

namespace {

bool finite(const QRectF &r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}

} // namespace

QRectF NxRegionIndex::reachOf(const NxGtRegion &region)
{
    // An outline without points is drawn at the view's corner, wherever the
    // page lies: left of the page, it is among the regions every query returns.
    if (region.polygon.empty())
        return QRectF(-1, -1, 0, 0);
    float x0 = region.polygon[0].x, y0 = region.polygon[0].y, x1 = x0, y1 = y0;
    for (const NxVector &v : region.polygon) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    const QRectF box(QPointF(x0, y0), QPointF(x1, y1));
    // The top moves up by the box's height: a box from y 100 to 120 reaches from 80 to 120.
    return box.adjusted(0, -box.height(), 0, 0);
}

void NxRegionIndex::rebuild(const std::vector<NxGtRegion> &regions, const QSizeF &pageSize)
{
    reaches.clear();
    reaches.reserve(regions.size());
    double width = std::max(1.0, pageSize.width());
    double height = std::max(1.0, pageSize.height());
    for (const NxGtRegion &r : regions) {
        reaches.push_back(reachOf(r));
        const QRectF &reach = reaches.back();
        // An infinite edge would make the cells infinitely large, so such a reach has no say in
        // the grid's size.
        if (finite(reach)) {
            width = std::max(width, reach.right());
            height = std::max(height, reach.bottom());
        }
    }
    // About two regions a cell for a page of words; the grid's size is kept
    // within a few megabytes whatever the page.
    const double wanted = std::clamp(double(regions.size()) / 2, 1.0, 65536.0);
    // Cells come out roughly square: 200 regions on a page of 1000 by 2000 want 100 cells, which
    // gives 8 columns (root of 50, rounded up) and 13 rows.
    columns = std::clamp(int(std::ceil(std::sqrt(wanted * width / height))), 1, 1024);
    rows = std::clamp(int(std::ceil(wanted / columns)), 1, 1024);
    cellWidth = width / columns;
    cellHeight = height / rows;
    cells.assign(size_t(columns) * size_t(rows), std::vector<int>());
    everywhere.clear();
    for (int i = 0; i < int(reaches.size()); ++i)
        add(i);
}

// The answer depends only on the reach and the grid, so add and drop agree on where a region is
// listed.
bool NxRegionIndex::cellsOf(const QRectF &reach, int *x0, int *y0, int *x1, int *y1) const
{
    // Half the reach's height down is the top of the box itself: a box at y 5, 20 high, has its
    // reach start at -15 but still counts as on the page. Without a grid (no rebuild yet) every
    // region goes to the everywhere list.
    if (!finite(reach) || reach.left() < 0 || reach.top() + reach.height() / 2 < 0 || columns == 0)
        return false;
    const auto column = [this](double x) {
        // Clamped while still a double, as converting a number beyond int's range is undefined.
        return int(std::clamp(std::floor(x / cellWidth), 0.0, double(columns - 1)));
    };
    const auto row = [this](double y) { return int(std::clamp(std::floor(y / cellHeight), 0.0, double(rows - 1))); };
    *x0 = column(reach.left());
    *x1 = column(reach.right());
    *y0 = row(reach.top());
    *y1 = row(reach.bottom());
    // A region over much of the page would be listed in most cells.
    return qint64(*x1 - *x0 + 1) * (*y1 - *y0 + 1) <= std::max(16, columns * rows / 8);
}

void NxRegionIndex::add(int index)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!cellsOf(reaches[size_t(index)], &x0, &y0, &x1, &y1)) {
        // Inserted in order: drop searches the lists by halves, and near walks this one in step
        // with the regions.
        everywhere.insert(std::lower_bound(everywhere.begin(), everywhere.end(), index), index);
        return;
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            std::vector<int> &cell = cells[size_t(y) * size_t(columns) + size_t(x)];
            cell.insert(std::lower_bound(cell.begin(), cell.end(), index), index);
        }
    }
}

// Takes the index out of its lists without renumbering the others; the caller closes the gap with
// shift.
void NxRegionIndex::drop(int index)
{
    const auto erase = [index](std::vector<int> &list) {
        const auto it = std::lower_bound(list.begin(), list.end(), index);
        if (it != list.end() && *it == index)
            list.erase(it);
    };
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!cellsOf(reaches[size_t(index)], &x0, &y0, &x1, &y1)) {
        erase(everywhere);
        return;
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            erase(cells[size_t(y) * size_t(columns) + size_t(x)]);
    }
}

void NxRegionIndex::shift(int from, int delta)
{
    // Lists stay sorted: every index from `from` on moves by the same step,
    // and none lies between from + delta and from after a removal.
    for (std::vector<int> &cell : cells) {
        for (int &i : cell) {
            if (i >= from)
                i += delta;
        }
    }
    for (int &i : everywhere) {
        if (i >= from)
            i += delta;
    }
}

void NxRegionIndex::insert(int index, const NxGtRegion &region)
{
    index = std::clamp(index, 0, count());
    // The later regions make room first; were the new index listed before this, it would be
    // shifted along with them.
    if (index < count())
        shift(index, 1);
    reaches.insert(reaches.begin() + index, reachOf(region));
    add(index);
}

void NxRegionIndex::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    drop(index);
    reaches.erase(reaches.begin() + index);
    // The count is already one smaller here, so this holds only if a region followed the removed
    // one.
    if (index < count())
        shift(index + 1, -1);
}

void NxRegionIndex::replace(int index, const NxGtRegion &region)
{
    if (index < 0 || index >= count())
        return;
    const QRectF reach = reachOf(region);
    // A change that keeps the reach, such as one of the text alone, leaves the lists as they are.
    if (reach == reaches[size_t(index)])
        return;
    drop(index);
    reaches[size_t(index)] = reach;
    add(index);
}

// A removal and an insertion in one, with to meant as the place after the removal. Moving 1 to 3
// among five regions turns 2, 3, 4 into 1, 2, 3, then shifts 3 back to 4 and lists the moved
// region as 3.
void NxRegionIndex::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    const QRectF reach = reaches[size_t(from)];
    drop(from);
    reaches.erase(reaches.begin() + from);
    if (from < count())
        shift(from + 1, -1);
    if (to < count())
        shift(to, 1);
    reaches.insert(reaches.begin() + to, reach);
    add(to);
}

std::vector<int> NxRegionIndex::near(const QRectF &rect) const
{
    std::vector<int> found;
    // With no usable rectangle or no grid, all regions are returned, which keeps the promise to
    // miss none.
    if (!finite(rect) || columns == 0) {
        found.resize(reaches.size());
        for (size_t i = 0; i < found.size(); ++i)
            found[i] = int(i);
        return found;
    }
    const auto column = [this](double x) {
        return int(std::clamp(std::floor(x / cellWidth), 0.0, double(columns - 1)));
    };
    const auto row = [this](double y) { return int(std::clamp(std::floor(y / cellHeight), 0.0, double(rows - 1))); };
    const QRectF r = rect.normalized();
    const int x0 = column(r.left());
    const int x1 = column(r.right());
    const int y0 = row(r.top());
    const int y1 = row(r.bottom());
    // From a quarter of the cells on, the regions themselves are walked.
    if (qint64(x1 - x0 + 1) * (y1 - y0 + 1) * 4 >= qint64(columns) * rows) {
        // Over much of the grid, a walk over the regions gives them in order
        // at a fraction of the cost of sorting what the cells list.
        size_t e = 0;
        for (int i = 0; i < count(); ++i) {
            while (e < everywhere.size() && everywhere[e] < i)
                ++e;
            const QRectF &q = reaches[size_t(i)];
            // Touching edges count as meeting, so a rectangle without width or height, a point,
            // still finds regions.
            if ((e < everywhere.size() && everywhere[e] == i)
                || (q.left() <= r.right() && q.right() >= r.left() && q.top() <= r.bottom() && q.bottom() >= r.top()))
                found.push_back(i);
        }
        return found;
    }
    found = everywhere;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const std::vector<int> &cell = cells[size_t(y) * size_t(columns) + size_t(x)];
            found.insert(found.end(), cell.begin(), cell.end());
        }
    }
    // A region is listed in each cell it covers and can turn up several times. The cells' regions
    // are not tested against the rectangle, so some may only share a cell with it.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace mrk

/*
 * Converts a page region's outline between the stored float corners and Qt's polygon type, and
 * answers whether a point lies in it.
 */
#include "gttool/NxGtRegion.h"

#include <algorithm>

namespace mrk {

NxGtRegion::NxGtRegion(const std::vector<NxVector>& corners, int kind)
    : kind(kind)
    , polygon(corners)
{
}

NxGtRegion::NxGtRegion(const QPolygonF& outline, int kind)
    : kind(kind)
{
    // Qt's double coordinates are narrowed to float here, so outline() can differ slightly from
    // the polygon passed in.
    polygon.reserve(size_t(outline.size()));
    for (const QPointF& p : outline)
        polygon.emplace_back(float(p.x()), float(p.y()));
}

QPolygonF NxGtRegion::outline() const
{
    QPolygonF points;
    points.reserve(int(polygon.size()));
    for (const NxVector& v : polygon)
        points.append(QPointF(v.x, v.y));
    return points;
}

bool NxGtRegion::contains(const QPointF& p) const
{
    // Must come before the box is seeded from polygon[0].
    if (polygon.empty())
        return false;
    // A box test first: most regions are far from the point asked about.
    float x0 = polygon[0].x, y0 = polygon[0].y, x1 = x0, y1 = y0;
    for (const NxVector& v : polygon) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    // Points exactly on the box edge pass on to the polygon test.
    if (p.x() < x0 || p.x() > x1 || p.y() < y0 || p.y() > y1)
        return false;
    return outline().containsPoint(p, Qt::OddEvenFill);
}

} // namespace mrk

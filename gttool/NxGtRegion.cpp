/*
 * Builds a region's outline from a point list or a Qt polygon, whose coordinates are narrowed to
 * float.
 */
#include "gttool/NxGtRegion.h"

namespace mrk {

NxGtRegion::NxGtRegion(const std::vector<NxVector>& corners, int kind)
    : kind(kind)
    , polygon(corners)
{
}

NxGtRegion::NxGtRegion(const QPolygonF& outline, int kind)
    : kind(kind)
{
    polygon.reserve(size_t(outline.size()));
    for (const QPointF& p : outline)
        polygon.emplace_back(float(p.x()), float(p.y()));
}

} // namespace mrk

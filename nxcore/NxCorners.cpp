/*
 * Turns a box into its corners by adding and subtracting two half-side vectors around the centre.
 */
#include "nxcore/NxCorners.h"

#include "nxcore/NxBox.h"

#include <cmath>

NxCorners::NxCorners() = default;

NxCorners::NxCorners(const NxBox& box)
{
    const double w = box.size.x;
    const double h = box.size.y;
    // Upright boxes, most of a page, need no cosine: it is exactly 1.
    const bool upright = box.angle == 0;
    const double c = upright ? 1.0 : std::cos(box.angle);
    // The angle is zero here and keeps its sign, as sin would.
    const double s = upright ? double(box.angle) : std::sin(box.angle);
    // Size 4 by 2 around (2,1) at angle 0 gives a (2,0) and b (0,1), so the corners are (0,0),
    // (4,0), (4,2), (0,2).
    const NxVector a(float(w / 2 * c), float(w / 2 * s));
    const NxVector b(float(-h / 2 * s), float(h / 2 * c));
    corners[0] = box.center - a - b;
    corners[1] = box.center + a - b;
    corners[2] = box.center + a + b;
    corners[3] = box.center - a + b;
}

NxCorners::NxCorners(const NxVector& c0, const NxVector& c1, const NxVector& c2, const NxVector& c3)
    : corners{c0, c1, c2, c3}
{
}

NxVector& NxCorners::operator[](int index)
{
    // at() throws for an index outside 0 to 3; a negative one turns into a huge size_t.
    return corners.at(size_t(index));
}

const NxVector& NxCorners::operator[](int index) const
{
    return corners.at(size_t(index));
}

std::vector<NxVector> NxCorners::toVector() const
{
    return std::vector<NxVector>(corners.begin(), corners.end());
}
